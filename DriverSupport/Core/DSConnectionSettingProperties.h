// The reading policy a connection gives the setting readers: aliases and the sources to use.
#pragma once

#include "Support/orlek_wstring.h"

#include <map>
#include <vector>

namespace Orlek
{
namespace DriverSupport
{

// A key's other names, tried in list order; keys are found only as spelled here.
typedef std::map<Support::orlek_wstring, std::vector<Support::orlek_wstring>> DSSettingAliases;

struct DSConnectionSettingProperties
{
    DSConnectionSettingProperties(bool in_useDriverWideConfiguration, bool in_isDriverWideFirst,
                                  const DSSettingAliases& in_aliases, bool in_rethrowInvalidValues)
        : m_aliases(in_aliases),
          m_useDriverWideConfiguration(in_useDriverWideConfiguration),
          m_isDriverWideFirst(in_isDriverWideFirst),
          m_rethrowInvalidValues(in_rethrowInvalidValues)
    {
    }

    DSSettingAliases m_aliases;
    // The driver-wide section is a source even when the identity file does not enable it.
    bool m_useDriverWideConfiguration;
    // When the driver-wide section is a source, it is read before the connection settings.
    bool m_isDriverWideFirst;
    // The integer readers pass a conversion error on instead of warning.
    bool m_rethrowInvalidValues;
};

}  // namespace DriverSupport
}  // namespace Orlek
