/*
 * Creates a setting as optional unless a status is given, and collects its values, dropping nulls
 * and keeping a processed setting that already has a value unchanged.
 */
#include "Support/ConnectionSetting.h"

namespace Orlek
{
namespace Support
{
ConnectionSetting::ConnectionSetting() : m_status(SETTING_STATUS_OPTIONAL), m_allowEmpty(true) {}

ConnectionSetting::ConnectionSetting(ConnectionSettingStatus in_status)
    : m_status(in_status), m_allowEmpty(true)
{
}

void ConnectionSetting::InsertValue(const Variant& in_value)
{
    if (VARIANT_NULL == in_value.GetValueType())
    {
        return;
    }
    if (IsProcessed() && !m_values.empty())
    {
        return;
    }
    m_values.push_back(in_value);
}
}  // namespace Support
}  // namespace Orlek
