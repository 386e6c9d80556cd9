// Fuzzes the shared credentials and config file reader: it never throws, and
// every profile name, key and value it keeps is whole, trimmed and on one line.
#include "AwsCore/Auth/ProfileFileReader.h"
#include "fuzz/FuzzSupport.h"

using namespace Aws::Auth;
using Orlek::Fuzz::Shown;

namespace
{
bool IsTrimmedLine(const std::string& in_text)
{
    // The line feed matters here only as part of the set, since the search below already refuses
    // one anywhere. A carriage return inside the text passes, while one at either end does not.
    const char* const blanks = " \t\r\n\f\v";
    if (std::string::npos != in_text.find('\n'))
    {
        return false;
    }
    // Emptiness is tested first because front() and back() need at least one character. Empty text
    // therefore passes, and callers that need a name check for it themselves. Inner blanks are
    // fine: "a b" passes, "a " fails.
    return in_text.empty() || (std::string::npos == std::string(blanks).find(in_text.front()) &&
                               std::string::npos == std::string(blanks).find(in_text.back()));
}

void CheckProfiles(const std::string& in_text, ProfileFileKind in_kind)
{
    // No try surrounds the call, so an exception from the parser ends the run as a failure.
    const ProfileMap profiles = ParseProfileText(in_text, in_kind);
    for (const auto& profile : profiles)
    {
        FUZZ_CHECK(!profile.first.empty() && IsTrimmedLine(profile.first), "profile \"%s\"",
                   Shown(profile.first).c_str());
        FUZZ_CHECK(std::string::npos == profile.first.find(']'), "profile \"%s\"", Shown(profile.first).c_str());
        for (const auto& property : profile.second)
        {
            const std::string& key = property.first;
            // For a line such as "a=b=c" the key may not be "a=b". Values are not searched for
            // '=', so they may hold it.
            FUZZ_CHECK(!key.empty() && IsTrimmedLine(key) && std::string::npos == key.find('='), "key \"%s\"",
                       Shown(key).c_str());
            for (char c : key)
            {
                // Only ASCII capitals are refused; bytes of multi-byte characters pass.
                FUZZ_CHECK(c < 'A' || c > 'Z', "key \"%s\" is not lower case", Shown(key).c_str());
            }
            FUZZ_CHECK(IsTrimmedLine(property.second), "value \"%s\"", Shown(property.second).c_str());
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    const std::string text = Orlek::Fuzz::Text(in_data, in_size);
    CheckProfiles(text, ProfileFileKind::Credentials);
    CheckProfiles(text, ProfileFileKind::Config);
    return 0;
}
