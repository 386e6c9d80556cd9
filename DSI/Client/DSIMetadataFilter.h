#pragma once

#include "DSI/Client/DSIOutputMetadataColumnTag.h"

namespace Orlek
{
namespace Support
{
class ILogger;
class SqlData;
}  // namespace Support

namespace DSI
{

class DSIMetadataRestrictionGenerator;

// One catalog-function argument bound to the output column that it restricts.
// The metadata source writes the current row's value of that column into the
// filter's cell; Filter then says whether the row passes.
class DSIMetadataFilter
{
public:
    explicit DSIMetadataFilter(DSIOutputMetadataColumnTag in_tag) : m_tag(in_tag) {}
    virtual ~DSIMetadataFilter() {}

    // A new filter of the same kind and argument, owned by the caller. Every
    // concrete kind overrides it; the root's form fails.
    virtual DSIMetadataFilter* Clone() const;

    virtual bool Filter() const = 0;

    // The cell into which the metadata source writes the row's value.
    virtual Support::SqlData* GetSqlData() const = 0;

    virtual void LogFilter(Support::ILogger* in_log) const = 0;

    virtual void Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator) const = 0;

    DSIOutputMetadataColumnTag GetTag() const { return m_tag; }

private:
    DSIMetadataFilter(const DSIMetadataFilter&) = delete;
    DSIMetadataFilter& operator=(const DSIMetadataFilter&) = delete;

    DSIOutputMetadataColumnTag m_tag;
};

}  // namespace DSI
}  // namespace Orlek
