#pragma once

#include "Support/Variant.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <vector>

namespace Orlek
{
namespace Support
{
enum ConnectionSettingStatus : std::int32_t
{
    SETTING_STATUS_OPTIONAL = 0,
    SETTING_STATUS_REQUIRED = 1,
    SETTING_STATUS_PROCESSED = 2
};

// One connection setting as a browse-connect answer describes it: its
// label, its value or the values to choose from, its status, and whether
// an empty value is acceptable.
class ConnectionSetting
{
public:
    ConnectionSetting();

    explicit ConnectionSetting(ConnectionSettingStatus in_status);

    bool IsOptional() const { return SETTING_STATUS_OPTIONAL == m_status; }
    bool IsRequired() const { return SETTING_STATUS_REQUIRED == m_status; }
    bool IsProcessed() const { return SETTING_STATUS_PROCESSED == m_status; }

    void SetAllowEmpty(bool in_allowEmpty) { m_allowEmpty = in_allowEmpty; }
    bool AllowsEmpty() const { return m_allowEmpty; }

    void SetLabel(const orlek_wstring& in_label) { m_label = in_label; }
    void GetLabel(orlek_wstring& out_label) const { out_label = m_label; }

    const std::vector<Variant>& GetValues() const { return m_values; }

    // A null value is ignored; a processed setting keeps its first value.
    void InsertValue(const Variant& in_value);

private:
    orlek_wstring m_label;
    std::vector<Variant> m_values;
    ConnectionSettingStatus m_status;
    bool m_allowEmpty;
};
}  // namespace Support
}  // namespace Orlek
