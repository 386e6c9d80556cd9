// Helpers on narrow (std::string) text: case-insensitive tests, trimming, replacing, upper-casing.
#pragma once

#include <cstddef>
#include <string>

namespace Orlek
{
namespace Support
{
// ASCII case-insensitive prefix test.
bool DoesStringBeginWithCI(const std::string& in_string, const std::string& in_prefix);

// ASCII case-insensitive equality.
bool IsEqualCI(const std::string& in_left, const std::string& in_right);

// Remove leading / trailing blanks, tabs, line feeds, vertical tabs, carriage returns and form feeds.
std::string& LTrim(std::string& io_string);
std::string& RTrim(std::string& io_string);

void RemoveAll(std::string& io_string, char in_char);

// Replace every occurrence of the search text, resuming after the inserted
// text. The search text must not be empty.
void ReplaceAll(std::string& io_string, const char* in_from, char in_to);
void ReplaceAll(std::string& io_string, const char* in_from, size_t in_fromLength, const char* in_to,
                size_t in_toLength);
void ReplaceAll(std::string& io_string, const char* in_from, const char* in_to);

void StrToUpper(std::string& io_string);

// The text with everything from after a leading "scheme://" (else from its start) to its last '@' shown as
// "***": "scheme://user:password@host" and a whole value "user:password@host" (a proxy host takes that
// form) keep only the scheme and what follows the last '@', whatever bytes the password holds and however
// many addresses the text holds. Without a scheme, a user name alone ("token@proxy:3128") is masked too,
// as is the local part of an e-mail address. A password or a user name written into an address is as
// secret as one under a secret key, whatever key holds it.
std::string MaskUrlUserInfo(const std::string& in_text);

// A setting's key as a log shows it. A key that holds ';' was glued from text after a stray ';' (which
// may be the tail of a secret written without braces) onto the key that follows: only the text after its
// last ';' is shown, after "***;". Any other key is shown as it is.
std::string MaskStrayKeyText(const std::string& in_key);

}  // namespace Support
}  // namespace Orlek
