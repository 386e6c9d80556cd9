#pragma once

#include <string>

namespace Aws
{
namespace Utils
{
// A random (version 4) identifier, written as 36 upper-case characters in groups of 8-4-4-4-12.
class UUID
{
public:
    static UUID RandomUUID();

    const std::string& ToString() const { return m_text; }
    operator std::string() const { return m_text; }

private:
    explicit UUID(std::string in_text) : m_text(std::move(in_text)) {}

    std::string m_text;
};
}  // namespace Utils
}  // namespace Aws
