/*
 * Keeps a column as two heap objects, the SQL type metadata and the descriptive attributes, which
 * the constructor takes over and the destructor deletes. The getters read from them at the time of
 * the call, so a change made through the pointers that GetMetadata or GetColumnMetadata hands out
 * shows up in later answers. Those pointers are lent: the caller must not delete them or use them
 * after the column is gone. The derived classes reuse all of this, and one of them adds a stored
 * tag.
 */
#include "DSI/Client/DSIColumn.h"

#include "DSI/Client/DSIHasherFactory.h"
#include "DSI/DSIException.h"
#include "Support/AutoPtr.h"
#include "Support/ComponentId.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SupportError.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

DSIColumn::DSIColumn(Support::SqlTypeMetadata* in_metadata, DSIColumnMetadata* in_columnMetadata)
    : m_metadata(in_metadata), m_dsiColumnMetadata(in_columnMetadata)
{
    // The null test has to come first, because the second operand dereferences the pointer.
    if ((nullptr == in_columnMetadata) || in_columnMetadata->m_collation.IsNull())
    {
        // The destructor does not run for an object whose constructor throws, so these two locals
        // delete the arguments while the exception unwinds. A caller must therefore not delete
        // them after a failed construction.
        Support::AutoPtr<Support::SqlTypeMetadata> metadata(in_metadata);
        Support::AutoPtr<DSIColumnMetadata> columnMetadata(in_columnMetadata);
        ORLEK_THROW(Support::InvalidArgumentException(
            Support::DIAG_GENERAL_ERROR, Support::DSI_ERROR,
            Support::SupportError(Support::SI_ERR_INVALID_ARG),
            {Support::orlek_wstring(__FILE__), Support::NumberConverter::ConvertInt32ToWString(__LINE__)}));
    }
}

DSIColumn::~DSIColumn()
{
    delete m_metadata;
    delete m_dsiColumnMetadata;
}

std::uint64_t DSIColumn::GetColumnSize() const
{
    // The stored size is handed over whatever the type is; the type metadata decides whether it
    // counts.
    return m_metadata->GetColumnSize(m_dsiColumnMetadata->m_charOrBinarySize);
}

DSISearchable DSIColumn::GetSearchable() const
{
    return m_dsiColumnMetadata->m_searchable;
}

void DSIColumn::GetLabel(Support::orlek_wstring& out_label) const
{
    out_label = m_dsiColumnMetadata->m_label;
}

void DSIColumn::GetName(Support::orlek_wstring& out_name) const
{
    out_name = m_dsiColumnMetadata->m_name;
}

void DSIColumn::GetTableName(Support::orlek_wstring& out_tableName) const
{
    out_tableName = m_dsiColumnMetadata->m_tableName;
}

void DSIColumn::GetCatalogName(Support::orlek_wstring& out_catalogName) const
{
    out_catalogName = m_dsiColumnMetadata->m_catalogName;
}

void DSIColumn::GetSchemaName(Support::orlek_wstring& out_schemaName) const
{
    out_schemaName = m_dsiColumnMetadata->m_schemaName;
}

Support::SqlTypeMetadata* DSIColumn::GetMetadata() const
{
    return m_metadata;
}

DSIColumnMetadata* DSIColumn::GetColumnMetadata() const
{
    return m_dsiColumnMetadata;
}

DSIUpdatable DSIColumn::GetUpdatable() const
{
    return m_dsiColumnMetadata->m_updatable;
}

void DSIColumn::LogColumn(Support::ILogger* in_log) const
{
    ORLEK_ASSERT(in_log);
    // Only the entrance line depends on this level test. The name and type lines below are built
    // and passed to the logger at any level.
    if (Support::LOG_TRACE == in_log->GetLogLevel())
    {
        in_log->LogFunctionEntrance("Orlek::DSI", "DSIColumn", "LogColumn");
    }
    // The encoded bytes are kept in a local so that the pointer from c_str() stays valid during
    // the log call. They go in as an argument to "%s", so a percent sign in a column name is not
    // read as a format.
    const std::string name = "\tName: " + m_dsiColumnMetadata->m_name.GetAsEncodedBytes(Support::ENC_UTF8);
    in_log->LogTrace("Orlek::DSI", "DSIColumn", "LogColumn", "%s", name.c_str());
    const std::string type = "\tType: " + m_metadata->GetTypeName().GetAsEncodedBytes(Support::ENC_UTF8);
    in_log->LogTrace("Orlek::DSI", "DSIColumn", "LogColumn", "%s", type.c_str());
}

bool DSIColumn::IsAutoUnique() const
{
    return m_dsiColumnMetadata->m_autoUnique;
}

bool DSIColumn::IsCaseSensitive() const
{
    return m_dsiColumnMetadata->m_caseSensitive;
}

DSINullable DSIColumn::IsNullable() const
{
    return m_dsiColumnMetadata->m_nullable;
}

bool DSIColumn::IsUnnamed() const
{
    return m_dsiColumnMetadata->m_unnamed;
}

bool DSIColumn::IsSortable() const
{
    return m_dsiColumnMetadata->m_sortable;
}

DSICollatingCoercibility DSIColumn::GetCollatingCoercibility() const
{
    return m_dsiColumnMetadata->m_collatingCoercibility;
}

ICollation* DSIColumn::GetCollation() const
{
    // The raw pointer adds no reference, so it is good only while the column metadata still holds
    // this collation.
    return m_dsiColumnMetadata->m_collation.Get();
}

Support::IHasher* DSIColumn::CreateHasher(std::uint32_t in_seed) const
{
    return DSIHasherFactory::CreateHasher(*this, in_seed);
}

DSIResultSetColumn::DSIResultSetColumn(Support::SqlTypeMetadata* in_metadata,
                                       DSIColumnMetadata* in_columnMetadata)
    : DSIColumn(in_metadata, in_columnMetadata)
{
}

DSIResultSetColumn::~DSIResultSetColumn() {}

// The tag lives in the column and not in its metadata, so a clone of the metadata does not carry
// it.
DSICustomMetadataColumn::DSICustomMetadataColumn(Support::SqlTypeMetadata* in_metadata,
                                                 DSIColumnMetadata* in_columnMetadata,
                                                 std::uint16_t in_customMetadataColumnTag)
    : DSIColumn(in_metadata, in_columnMetadata), m_customMetadataColumnTag(in_customMetadataColumnTag)
{
}

DSICustomMetadataColumn::~DSICustomMetadataColumn() {}

}  // namespace DSI
}  // namespace Orlek
