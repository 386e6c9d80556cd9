// The process-wide use count of the security services.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{

// Counts the users of the process's security services: the ODBC driver adds
// one per driver object and releases it when that object goes. Nothing is
// loaded here yet; the count is what later security services hang off.
class OrlekSecurity
{
public:
    static void AddRefAPI();
    // A release without a matching AddRefAPI is a programming error.
    static void ReleaseRefAPI();
    static std::int32_t GetAPIRefCount();
};

}  // namespace Support
}  // namespace Orlek
