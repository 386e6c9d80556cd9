#pragma once

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIOutputMetadataColumnTag.h"
#include "Support/AutoPtr.h"

namespace Orlek
{
namespace DSI
{

// One standard column of a catalog result: its tag names the value that the
// metadata source supplies, and its value source says whether the source is
// asked at all.
class DSIOutputMetadataColumn : public DSIColumn
{
public:
    // Takes ownership of both metadata objects; neither may be null.
    DSIOutputMetadataColumn(Support::SqlTypeMetadata* in_metadata, DSIColumnMetadata* in_columnMetadata,
                            DSIOutputMetadataColumnTag in_tag, DSIDerivedMetadataColumnID in_derivedColumnId);

    ~DSIOutputMetadataColumn() override;

    // A non-empty holder's object replaces the column's own of that kind; the
    // replaced object goes back into the holder.
    void ReplaceMetadata(Support::AutoPtr<Support::SqlTypeMetadata>& io_metadata,
                         Support::AutoPtr<DSIColumnMetadata>& io_columnMetadata);

    DSIOutputMetadataColumnTag m_tag;
    DSIDerivedMetadataColumnID m_derivedColumnId;
};

}  // namespace DSI
}  // namespace Orlek
