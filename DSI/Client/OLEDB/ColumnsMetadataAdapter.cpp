// The column list of a schema-rowset adapter: the wrapped list with some columns replaced.
#include "DSI/Client/OLEDB/ColumnsMetadataAdapter.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "Support/ILogger.h"
#include "Support/OrlekAbort.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

// The wrapped list is borrowed: this object keeps the bare pointer and does not delete it.
ColumnsMetadataAdapter::ColumnsMetadataAdapter(IColumns* in_wrapped) : m_wrapped(in_wrapped)
{
    ORLEK_ASSERT(nullptr != in_wrapped);
}

IColumn* ColumnsMetadataAdapter::GetColumn(std::uint16_t in_column)
{
    // Replacements are looked up under the wrapped list's own column numbers, so a number without
    // one goes through unchanged. The returned column stays owned by this adapter or by the
    // wrapped list.
    Support::AutoValueMap<std::uint16_t, IColumn>::iterator found = m_replacements.find(in_column);
    return (m_replacements.end() != found) ? found->second : m_wrapped->GetColumn(in_column);
}

std::uint16_t ColumnsMetadataAdapter::GetColumnCount()
{
    // Replacements do not affect the count, so one stored at or beyond it is missed by a caller
    // that loops up to the count.
    return m_wrapped->GetColumnCount();
}

void ColumnsMetadataAdapter::LogColumns(Support::ILogger* in_log)
{
    if (nullptr == in_log)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "in_log");
    }
    ORLEK_TRACE(4, "%s", "Entering function");
    ORLEK_LOG_FUNCTION_ENTRANCE(in_log, "Orlek::DSI", "ColumnsMetadataAdapter", "LogColumns");
    for (Support::AutoValueMap<std::uint16_t, IColumn>::iterator it = m_replacements.begin();
         it != m_replacements.end(); ++it)
    {
        it->second->LogColumn(in_log);
    }
}

void ColumnsMetadataAdapter::AddMappedColumn(std::uint16_t in_column,
                                             Support::AutoPtr<IColumn> in_replacement)
{
    // The map becomes the owner. A pointer that GetColumn gave out earlier for a replacement of
    // this number must not be used afterwards.
    m_replacements.TakeOwnership(in_column, std::move(in_replacement));
}

Support::AutoPtr<IColumn> MakeOLEDBColumn(const char* in_name, std::int16_t in_sqlType, bool in_isUnsigned,
                                          bool in_isNullable)
{
    // The type and the metadata are held by AutoPtr while the rest is built, so an exception on
    // the way frees them.
    Support::AutoPtr<Support::SqlTypeMetadata> type(
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_sqlType, in_isUnsigned, Support::TDW_BUFFER_OWNED));
    Support::AutoPtr<DSIColumnMetadata> metadata(
        new DSIColumnMetadata(DSIColumnMetadata::GetDefaultCollation()));
    // Label and name get the same text, so a reader of either sees the OLE DB name.
    metadata->m_label = Support::orlek_wstring(in_name);
    metadata->m_name = Support::orlek_wstring(in_name);
    metadata->m_autoUnique = false;
    metadata->m_caseSensitive = false;
    metadata->m_unnamed = false;
    metadata->m_nullable = in_isNullable ? DSI_NULLABLE : DSI_NO_NULLS;
    metadata->m_searchable = DSI_PRED_NONE;
    metadata->m_updatable = DSI_READ_ONLY;
    // Detach gives both objects up to the new column, so the local pointers no longer delete them.
    return Support::AutoPtr<IColumn>(new DSIResultSetColumn(type.Detach(), metadata.Detach()));
}

}  // namespace DSI
}  // namespace Orlek
