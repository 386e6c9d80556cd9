#pragma once

#include "DSI/Client/DSIOutputMetadataColumnTag.h"
#include "DSI/DSITypes.h"
#include "Support/AutoValueMap.h"

#include <cstdint>
#include <vector>

namespace Orlek
{
namespace Support
{
class SqlData;
class SqlTypeMetadata;
}  // namespace Support

namespace DSI
{

class DSIColumnMetadata;
class DSICustomMetadataColumn;
class DSIMetadataFilter;

typedef Support::AutoValueMap<DSIOutputMetadataColumnTag, Support::SqlTypeMetadata>
    DSIOverriddenTypeMetadataMap;
typedef Support::AutoValueMap<DSIOutputMetadataColumnTag, DSIColumnMetadata> DSIOverriddenColumnMetadataMap;

// The rows of one catalog function, walked one at a time. A data source
// derives its sources from it and writes any column of the current row, named
// by its tag, into a value cell.
class DSIMetadataSource
{
public:
    explicit DSIMetadataSource(const DSIMetadataRestrictions& in_restrictions);
    virtual ~DSIMetadataSource();

    // Ends the walk; the next Move starts again from the first row.
    virtual void CloseCursor() = 0;

    // Appends the source's own columns; the caller owns them.
    virtual void GetCustomColumns(std::vector<DSICustomMetadataColumn*>& io_columns);

    // Writes the current row's value of the tagged column from the byte
    // offset, at most in_maxSize bytes (RETRIEVE_ALL_DATA for all), or marks
    // the cell NULL. True when the value continues beyond the chunk.
    virtual bool GetMetadata(DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data,
                             std::int64_t in_offset, std::int64_t in_maxSize) = 0;

    // As GetMetadata, for a custom column; the base throws "FuncNotSupported".
    virtual bool GetCustomMetadata(std::uint16_t in_tag, Support::SqlData* io_data, std::int64_t in_offset,
                                   std::int64_t in_maxSize);

    // The number of rows, or -1 when unknown.
    virtual std::int64_t GetRowCount();

    // Lets the source replace the type or column metadata of standard output
    // columns, by tag; the maps own what is put in them.
    virtual void GetOverriddenColumnMetadata(DSIOverriddenTypeMetadataMap& io_typeMetadata,
                                             DSIOverriddenColumnMetadataMap& io_columnMetadata) const;

    // Called once before the first row when the rows are filtered. The
    // source may read the filters, and may take some out of the list to
    // apply them itself (it then owns them).
    virtual void PassdownFilters(std::vector<DSIMetadataFilter*>& io_filters);

    // Moves to the next row; false when there is none.
    virtual bool Move(DSIDirection in_direction, std::int64_t in_offset) = 0;

protected:
    const DSIMetadataRestrictions& GetRestrictions() const { return m_restrictions; }

    DSIMetadataRestrictions m_restrictions;

private:
    DSIMetadataSource(const DSIMetadataSource&) = delete;
    DSIMetadataSource& operator=(const DSIMetadataSource&) = delete;
};

}  // namespace DSI
}  // namespace Orlek
