// The type fields every descriptor record holds, under ODBC's type rules.
#include "ODBC/Descriptor/DescriptorRecord.h"

#include "DSI/IConnection.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/SqlCDataTypeUtilities.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"
#include "Support/TypeMetadata.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Keeps a record's type and interval code in step with its concise type and validates the set.
// SetType turns a type plus the stored code into a concise type for the derived record's
// SetConciseType, while SetTypeAndIntervalCode derives both members from a concise type.
// CheckConsistency then tests the finished combination and its metadata, and a violation leaves as
// an ErrorException.
[[noreturn]] void ThrowInconsistent(const char* in_key)
{
    ORLEK_THROW(Support::ErrorException(Support::DIAG_INCONSISTENT_DSCPTR_INFO, Support::ODBC_ERROR,
                                        Support::orlek_wstring(in_key)));
}

// Other types pass whatever the code holds, so a code left beside a general type is no error.
void CheckCode(std::int16_t in_type, std::int16_t in_code)
{
    if ((SQL_INTERVAL == in_type) && !DescriptorHelper::IsIntervalCode(in_code))
    {
        ThrowInconsistent(MSG_KEY("InvalidIntervalCode"));
    }
    if ((SQL_DATETIME == in_type) && !DescriptorHelper::IsDatetimeCode(in_code))
    {
        ThrowInconsistent(MSG_KEY("InvalidDatetimeCodeIdent"));
    }
}

}  // namespace

// The connection is held by reference and its two utility pointers are kept, so it must outlive
// the record.
DescriptorRecord::DescriptorRecord(DSI::IConnection& in_connection, std::int16_t in_type,
                                   std::int16_t in_intervalCode)
    : m_type(in_type),
      m_intervalCode(in_intervalCode),
      m_connection(in_connection),
      m_sqlTypeUtilities(in_connection.GetSqlDataTypeUtilities()),
      m_cTypeUtilities(in_connection.GetSqlCDataTypeUtilities())
{
}

DescriptorRecord::~DescriptorRecord() {}

bool DescriptorRecord::IsCustomType(std::int16_t in_type)
{
    return m_cTypeUtilities->IsSupportedCustomType(in_type) ||
           m_sqlTypeUtilities->IsSupportedCustomType(in_type);
}

bool DescriptorRecord::IsLegalConciseType(std::int16_t in_conciseType)
{
    return IsLegalGeneralType(in_conciseType) || m_sqlTypeUtilities->IsDatetimeType(in_conciseType) ||
           m_sqlTypeUtilities->IsIntervalType(in_conciseType) || IsCustomType(in_conciseType);
}

void DescriptorRecord::SetTypeAndIntervalCode(std::int16_t in_conciseType)
{
    // Writes both members directly without calling SetConciseType, so an override of
    // SetConciseType can use this without recursing.
    m_type = DescriptorHelper::GetDescTypeFromConciseType(in_conciseType);
    m_intervalCode = DescriptorHelper::GetIntervalCodeFromConciseType(in_conciseType);
}

bool DescriptorRecord::SetType(std::int16_t in_type)
{
    if (SQL_INTERVAL == in_type)
    {
        // The stored code is read here, so it has to be set before the type. The same holds for
        // SQL_DATETIME: with SQL_CODE_DATE stored, the concise type becomes SQL_TYPE_DATE.
        if (!DescriptorHelper::IsIntervalCode(m_intervalCode))
        {
            ThrowInconsistent(MSG_KEY("InvalidIntervalCode"));
        }
        return SetConciseType(DescriptorHelper::GetConciseTypeForIntervalSubcode(m_intervalCode));
    }
    if (SQL_DATETIME == in_type)
    {
        if (!DescriptorHelper::IsDatetimeCode(m_intervalCode))
        {
            ThrowInconsistent(MSG_KEY("InvalidDatetimeCodeIdent"));
        }
        return SetConciseType(DescriptorHelper::GetConciseTypeForDatetimeSubcode(m_intervalCode));
    }
    if (!IsLegalGeneralType(in_type))
    {
        ThrowInconsistent(MSG_KEY("IllegalDescType"));
    }
    // Only this branch stores m_type itself; the interval and datetime branches leave that to
    // SetConciseType.
    m_type = in_type;
    return SetConciseType(in_type);
}

void DescriptorRecord::CheckConsistency(std::int16_t in_conciseType, Support::TypeMetadata* in_metadata)
{
    // SQL_INTERVAL and SQL_DATETIME count here only beside a concise type of their own family, so
    // SQL_DATETIME with an interval concise type does not pass through these two clauses.
    const bool isTypeAcceptable =
        IsLegalGeneralType(m_type) || IsCustomType(m_type) ||
        ((SQL_INTERVAL == m_type) && m_sqlTypeUtilities->IsIntervalType(in_conciseType)) ||
        ((SQL_DATETIME == m_type) && m_sqlTypeUtilities->IsDatetimeType(in_conciseType));
    if (!isTypeAcceptable)
    {
        ThrowInconsistent(MSG_KEY("IllegalDescType"));
    }
    if (!IsLegalConciseType(in_conciseType))
    {
        ThrowInconsistent(MSG_KEY("IllegalDescConciseType"));
    }
    CheckCode(m_type, m_intervalCode);
    // Precision and scale failures get their own diagnostic, other metadata failures the
    // inconsistent-descriptor one. Component and message carry over.
    try
    {
        in_metadata->CheckValidity();
    }
    catch (Support::BadScaleException& e)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_PRECISION_OR_SCALE, e.GetComponentId(),
                                            e.GetMessageKeyOrText(), e.GetMessageParams()));
    }
    catch (Support::BadPrecisionException& e)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_PRECISION_OR_SCALE, e.GetComponentId(),
                                            e.GetMessageKeyOrText(), e.GetMessageParams()));
    }
    catch (Support::BadTypeMetadataException& e)
    {
        // The rethrow below passes on only the key or text, so message parameters would be lost.
        ORLEK_ASSERT(!e.HasMessageParams() && !e.HasPreformattedMessage());
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INCONSISTENT_DSCPTR_INFO, e.GetComponentId(),
                                            e.GetMessageKeyOrText()));
    }
}

}  // namespace ODBC
}  // namespace Orlek
