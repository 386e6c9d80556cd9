// What the data engine reads of a statement's text without parsing it: where its first word starts and
// whether it closes with a semicolon, past string literals, quoted names and comments.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Orlek
{
namespace Divero
{
namespace AOSqlText
{
// Both read the text once from its start, one token at a time, and never look back: their cost is in
// proportion to the text whatever it holds (a comment of any length, any number of literals holding
// comment markers).

// The offset of the first unit that is neither blank nor part of a complete comment; the length when the
// text holds nothing else. An unclosed block comment is not skipped: the service refuses such a text, so
// nothing after it counts as the statement's first word.
std::size_t FirstWordOffset(std::u16string_view in_text);

// The text without the semicolon that ends its statement, and without what follows that semicolon (blanks
// and comments only); a text that does not end with a semicolon so followed comes back without its
// trailing blanks. A semicolon in a literal, a quoted name or a comment is no end.
std::string WithoutClosingSemicolon(const std::string& in_text);
}  // namespace AOSqlText
}  // namespace Divero
}  // namespace Orlek
