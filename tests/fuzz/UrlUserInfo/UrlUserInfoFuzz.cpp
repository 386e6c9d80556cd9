// Fuzzes the masking of user information in setting values: masking twice
// changes nothing more, and a password placed in an address never survives.
#include "Support/NarrowStringUtilities.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>

using Orlek::Fuzz::Shown;
using Orlek::Support::MaskUrlUserInfo;

namespace
{
// The bytes of in_text that may stand inside an authority's user, password or host.
std::string AuthorityPart(const std::string& in_text, const char* in_excluded)
{
    std::string kept;
    for (char c : in_text)
    {
        if ((nullptr == std::strchr(in_excluded, c)) && (nullptr == std::strchr("/?#@ \t\r\n\v\f", c)) && ('\0' != c))
        {
            kept.push_back(c);
        }
    }
    return kept;
}

void CheckIdempotent(const std::string& in_text)
{
    const std::string once = MaskUrlUserInfo(in_text);
    const std::string twice = MaskUrlUserInfo(once);
    FUZZ_CHECK(once == twice, "\"%s\" masked as \"%s\", then as \"%s\"", Shown(in_text).c_str(), Shown(once).c_str(),
               Shown(twice).c_str());
}

void CheckPasswordMasked(const std::string& in_text)
{
    const size_t third = in_text.size() / 3;
    const std::string user = AuthorityPart(in_text.substr(0, third), ":");
    const std::string password = AuthorityPart(in_text.substr(third, third), "");
    const std::string host = AuthorityPart(in_text.substr(2 * third), "");
    if (password.empty())
    {
        return;
    }
    for (const char* scheme : {"http://", "", "before http://"})
    {
        const std::string address = std::string(scheme) + user + ":" + password + "@" + host;
        const std::string masked = MaskUrlUserInfo(address);
        const std::string expected = std::string(scheme) + "***@" + host;
        FUZZ_CHECK(masked == expected, "\"%s\" masked as \"%s\"", Shown(address).c_str(), Shown(masked).c_str());
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    const std::string text = Orlek::Fuzz::Text(in_data, in_size);
    CheckIdempotent(text);
    CheckPasswordMasked(text);
    return 0;
}
