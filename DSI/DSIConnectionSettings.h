// The vocabulary of connecting: connection-string behaviours, prompt kinds, setting information and requests.
#pragma once

#include "DSI/DSITypes.h"
#include "Support/Variant.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Orlek
{
namespace DSI
{

// What GetDefaultConnStrBehaviour maps to a setting name.
enum DefaultConnStrBehaviour : std::int32_t
{
    // The setting that names the connection's locale.
    CONN_STR_BEHAVIOUR_LOCALE = 0,
    // The setting that holds the default query timeout.
    CONN_STR_BEHAVIOUR_QUERY_TIMEOUT = 1
};

// The kind of prompt the ODBC layer asks a connection for.
enum PromptType : std::int32_t
{
    PROMPT_TYPE_ALL = 0,
    PROMPT_TYPE_REQUIRED = 1
};

// A connection setting's name and the values it may take.
struct ConnectionSettingInfo
{
    Support::orlek_wstring m_name;
    std::vector<Support::Variant> m_values;
};

class DSIConnSettingInfoMap : public std::map<std::uint32_t, ConnectionSettingInfo>
{
};

// A connect request as the ODBC layer hands it to the data source.
class ConnectionSettingsRequest
{
public:
    virtual ~ConnectionSettingsRequest() {}

    virtual void AddOrUpdateConnectionSetting(const Support::orlek_wstring& in_name,
                                              const Support::Variant& in_value) = 0;

    virtual const DSIConnSettingRequestMap& GetSettings() const = 0;

    // The "ODBC" section of the driver manager's configuration.
    virtual const DSIConnSettingRequestMap& GetOdbcSectionSettings() const = 0;

    virtual bool HasOdbcSettings() const = 0;

    virtual bool IsUserInputSetting(const Support::orlek_wstring& in_name) const = 0;

    virtual void RemoveConnectionSetting(const Support::orlek_wstring& in_name) = 0;

    virtual bool AreSettingsModifiable() const = 0;
};

}  // namespace DSI
}  // namespace Orlek
