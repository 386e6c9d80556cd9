/*
 * Implements a catalog result column that owns a type description and a column description, and
 * lets both be exchanged after construction. Both pointers are checked before the base class
 * receives them, and the exchange relies on that: it swaps objects and never leaves the column
 * without one.
 */
#include "DSI/Client/DSIOutputMetadataColumn.h"

#include "Support/OrlekAbort.h"
#include "Support/SqlTypeMetadata.h"

namespace Orlek
{
namespace DSI
{

namespace
{
// Returns its argument so that the check can run inside the initializer list, ahead of the base
// constructor.
Support::SqlTypeMetadata* CheckedMetadata(Support::SqlTypeMetadata* in_metadata)
{
    if (nullptr == in_metadata)
    {
        orlek_abort(__func__, "Client/DSIOutputMetadataColumn", __LINE__, "Assertion Failed: %s",
                    "in_metadata");
    }
    return in_metadata;
}

DSIColumnMetadata* CheckedColumnMetadata(DSIColumnMetadata* in_columnMetadata)
{
    if (nullptr == in_columnMetadata)
    {
        orlek_abort(__func__, "Client/DSIOutputMetadataColumn", __LINE__, "Assertion Failed: %s",
                    "in_columnMetadata");
    }
    return in_columnMetadata;
}
}  // namespace

DSIOutputMetadataColumn::DSIOutputMetadataColumn(Support::SqlTypeMetadata* in_metadata,
                                                 DSIColumnMetadata* in_columnMetadata,
                                                 DSIOutputMetadataColumnTag in_tag,
                                                 DSIDerivedMetadataColumnID in_derivedColumnId)
    : DSIColumn(CheckedMetadata(in_metadata), CheckedColumnMetadata(in_columnMetadata)),
      m_tag(in_tag),
      m_derivedColumnId(in_derivedColumnId)
{
}

DSIOutputMetadataColumn::~DSIOutputMetadataColumn() {}

void DSIOutputMetadataColumn::ReplaceMetadata(Support::AutoPtr<Support::SqlTypeMetadata>& io_metadata,
                                              Support::AutoPtr<DSIColumnMetadata>& io_columnMetadata)
{
    // Guarantees that a swap below hands a real object back to the holder.
    if (nullptr == m_metadata || nullptr == m_dsiColumnMetadata)
    {
        orlek_abort(__func__, "Client/DSIOutputMetadataColumn", __LINE__, "Assertion Failed: %s",
                    "m_metadata && m_dsiColumnMetadata");
    }
    // The old pointer is saved first, then the holder is emptied, then it receives the old object.
    // With A in the column and B in the holder, the column ends with B and the holder with A, so
    // each object keeps exactly one owner.
    if (!io_metadata.IsNull())
    {
        Support::SqlTypeMetadata* replaced = m_metadata;
        m_metadata = io_metadata.Detach();
        io_metadata.Attach(replaced);
    }
    // Handled separately from the type, so a caller can replace one kind and keep the other by
    // passing an empty holder.
    if (!io_columnMetadata.IsNull())
    {
        DSIColumnMetadata* replaced = m_dsiColumnMetadata;
        m_dsiColumnMetadata = io_columnMetadata.Detach();
        io_columnMetadata.Attach(replaced);
    }
}

}  // namespace DSI
}  // namespace Orlek
