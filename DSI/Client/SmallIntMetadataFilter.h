#pragma once

#include "DSI/Client/DSIMetadataFilter.h"
#include "Support/AutoPtr.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
class SqlTypeMetadata;
}

namespace DSI
{

class IConnection;

// A 16-bit integer argument: the row's value must equal it; for the SCOPE
// column it must be at least the argument, and a NULL scope passes.
class SmallIntMetadataFilter : public DSIMetadataFilter
{
public:
    SmallIntMetadataFilter(IConnection& in_connection, DSIOutputMetadataColumnTag in_tag,
                           std::int16_t in_filterValue);
    ~SmallIntMetadataFilter() override;

    DSIMetadataFilter* Clone() const override;
    bool Filter() const override;
    Support::SqlData* GetSqlData() const override;
    void LogFilter(Support::ILogger* in_log) const override;
    void Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator) const override;

    virtual std::int16_t GetInt16FilterValue() const { return m_filterValue; }

private:
    std::int16_t m_filterValue;
    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
    Support::AutoPtr<Support::SqlData> m_data;
    IConnection& m_connection;
};

}  // namespace DSI
}  // namespace Orlek
