// The {fn ...} scalar functions of ODBC and their Divero forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Orlek
{
namespace Divero
{
// One {fn name(a1, ...)} clause: the name as written and the arguments, UTF-8.
struct AOScalarCall
{
    std::string m_name;
    std::vector<std::string> m_args;
};

// "name(a1,a2,...)": the text of a call passed through, and the parameter of
// a wrong-count diagnostic.
std::string FormatCall(const AOScalarCall& in_call);

// The characters of a UTF-8 text.
std::int64_t CharacterCount(const std::string& in_text);

// "AOEscapeTextTooLong": a clause would rewrite into more than the longest statement the service accepts.
[[noreturn]] void ThrowEscapeTextTooLong();

// The Divero text of a scalar function; a function the table does not know
// passes through unchanged. Throws the refusals of the table.
std::string RewriteScalarFunction(const AOScalarCall& in_call);
}  // namespace Divero
}  // namespace Orlek
