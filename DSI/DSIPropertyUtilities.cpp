/*
 * Writes groups of connection properties whose values must agree, and tests schema support by
 * reading two of them back. The setters wrap their values in new attribute data and pass them to
 * the connection's SetProperty, one call after another, so an exception leaves the earlier
 * properties of a group changed. HasSchemaSupport relies on the term and usage that
 * SetSchemaSupport writes.
 */
#include "DSI/DSIPropertyUtilities.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "Support/AttributeData.h"
#include "Support/ErrorException.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

namespace
{

void SetText(IConnection* in_connection, DSIConnPropertyKey in_key, const char* in_text)
{
    in_connection->SetProperty(
        in_key, Support::AttributeData::MakeNewWStringAttributeData(Support::orlek_wstring(in_text)));
}

}  // namespace

void DSIPropertyUtilities::SetCatalogSupport(IConnection* in_connection, bool in_isSupported)
{
    ORLEK_ASSERT(NULL != in_connection);
    SetText(in_connection, DSI_CONN_CATALOG_NAME, in_isSupported ? "Y" : "N");
    SetText(in_connection, DSI_CONN_CATALOG_TERM, in_isSupported ? "catalog" : "");
    // 31 has the five lowest bits set (1 + 2 + 4 + 8 + 16); 0 has none.
    in_connection->SetProperty(DSI_CONN_CATALOG_USAGE,
                               Support::AttributeData::MakeNewUInt32AttributeData(in_isSupported ? 31 : 0));
}

void DSIPropertyUtilities::SetReadOnly(IConnection* in_connection, bool in_isReadOnly)
{
    ORLEK_ASSERT(NULL != in_connection);
    // Written whatever the argument is, so a different mode set earlier is overwritten.
    in_connection->SetProperty(DSI_CONN_ACCESS_MODE, Support::AttributeData::MakeNewUInt32AttributeData(0));
    SetText(in_connection, DSI_CONN_DATA_SOURCE_READ_ONLY, in_isReadOnly ? "Y" : "N");
}

void DSIPropertyUtilities::SetSchemaSupport(IConnection* in_connection, bool in_isSupported)
{
    ORLEK_ASSERT(NULL != in_connection);
    SetText(in_connection, DSI_CONN_SCHEMA_TERM, in_isSupported ? "schema" : "");
    // The usage has to stay a 32-bit unsigned value, because HasSchemaSupport reads it with
    // GetUInt32Value.
    in_connection->SetProperty(DSI_CONN_SCHEMA_USAGE,
                               Support::AttributeData::MakeNewUInt32AttributeData(in_isSupported ? 31 : 0));
    in_connection->SetProperty(DSI_CONN_MAX_SCHEMA_NAME_LEN,
                               Support::AttributeData::MakeNewUInt16AttributeData(in_isSupported ? 256 : 0));
}

void DSIPropertyUtilities::SetStoredProcedureSupport(IConnection* in_connection, bool in_isSupported)
{
    ORLEK_ASSERT(NULL != in_connection);
    SetText(in_connection, DSI_CONN_PROCEDURE_TERM, in_isSupported ? "procedure" : "");
    SetText(in_connection, DSI_CONN_PROCEDURES, in_isSupported ? "Y" : "N");
}

void DSIPropertyUtilities::SetTransactionSupport(IConnection* in_connection,
                                                 DSITransactionCapability in_level)
{
    ORLEK_ASSERT(NULL != in_connection);
    ORLEK_ASSERT((DSI_TC_NONE == in_level) || (DSI_TC_DML == in_level) || (DSI_TC_DDL_COMMIT == in_level) ||
                 (DSI_TC_DDL_IGNORE == in_level) || (DSI_TC_ALL == in_level));
    // The enumeration's number itself is stored, so DSI_TC_DDL_COMMIT becomes 3. The cast loses
    // nothing, since the enumeration is based on the same 16-bit type.
    in_connection->SetProperty(DSI_CONN_TXN_CAPABLE, Support::AttributeData::MakeNewUInt16AttributeData(
                                                         static_cast<std::uint16_t>(in_level)));
}

// Support needs both a term that is not empty and a usage other than 0. After SetSchemaSupport
// with false the term is empty, so the first test already answers and the usage is not read.
bool DSIPropertyUtilities::HasSchemaSupport(IConnection* in_connection)
{
    ORLEK_ASSERT(NULL != in_connection);
    try
    {
        const Support::AttributeValue term = in_connection->GetProperty(DSI_CONN_SCHEMA_TERM);
        const Support::orlek_wstring* text = term->GetWStringValue();
        if ((nullptr == text) || text->IsEmpty())
        {
            return false;
        }
        return 0 != in_connection->GetProperty(DSI_CONN_SCHEMA_USAGE)->GetUInt32Value();
    }
    catch (...)
    {
        // Fetching the log or converting the message can throw too; the inner try keeps that from
        // the caller, who gets false either way.
        try
        {
            Support::ILogger* log = in_connection->GetLog();
            if (nullptr != log)
            {
                Support::ErrorException::LogCurrentException(log, "Orlek::DSI", "DSIPropertyUtilities",
                                                             "HasSchemaSupport");
            }
            ORLEK_TRACE(1, "HasSchemaSupport: %s",
                        Support::ErrorException::GetCurrentExceptionMessage()
                            .GetAsEncodedBytes(Support::ENC_UTF8)
                            .c_str());
        }
        catch (...)
        {
        }
        return false;
    }
}

}  // namespace DSI
}  // namespace Orlek
