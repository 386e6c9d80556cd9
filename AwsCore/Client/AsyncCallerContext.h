#pragma once

#include <string>

namespace Aws
{
namespace Client
{
// What a caller hands to an asynchronous call to recognise its completion; passed through untouched.
class AsyncCallerContext
{
public:
    AsyncCallerContext();
    explicit AsyncCallerContext(const std::string& in_uuid) : m_uuid(in_uuid) {}
    virtual ~AsyncCallerContext() = default;

    const std::string& GetUUID() const { return m_uuid; }
    void SetUUID(const std::string& in_uuid) { m_uuid = in_uuid; }

private:
    std::string m_uuid;
};
}  // namespace Client
}  // namespace Aws
