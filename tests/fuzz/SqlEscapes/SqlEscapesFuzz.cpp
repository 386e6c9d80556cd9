// Fuzzes the ODBC escape scanner: any text is split without crash or hang, and
// a text with nothing to rewrite comes back unchanged.
#include "fuzz/FuzzSupport.h"
#include "Support/ErrorException.h"
#include "Support/ODBCEscaper.h"

#include <algorithm>
#include <cctype>

using namespace Orlek::Support;
using Orlek::Fuzz::Shown;

namespace
{
std::string Utf8(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(ENC_UTF8);
}

// Renders each call as "<KIND:arg|arg>" and each parameter marker as "@".
class RenderingReplacer : public ODBCEscaper::IReplacer
{
public:
    orlek_wstring operator()(ODBCEscaper::ESC_TYPE in_type, std::vector<orlek_wstring>& io_args) override
    {
        FUZZ_CHECK(in_type >= ODBCEscaper::UNKNOWN && in_type <= ODBCEscaper::FN, "kind %d", in_type);
        if (ODBCEscaper::PARAM == in_type)
        {
            return orlek_wstring("@");
        }
        std::string answer = std::string("<") + ODBCEscaper::type_name[in_type] + ":";
        for (std::size_t i = 0; i < io_args.size(); ++i)
        {
            answer += (0 == i ? "" : "|") + Utf8(io_args[i]);
        }
        return orlek_wstring(answer + ">");
    }
};

bool HasNothingToRewrite(const std::string& in_text)
{
    std::string upper(in_text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return std::string::npos == upper.find_first_of("{}?") && std::string::npos == upper.find("LIKE") &&
           std::string::npos == upper.find("CONVERT") && std::string::npos == upper.find("ESCAPE");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    const orlek_wstring text(in_data, static_cast<std::int32_t>(in_size), ENC_UTF8);
    const std::string input = Utf8(text);
    RenderingReplacer replacer;
    ODBCEscaper escaper;
    try
    {
        const std::string output = Utf8(escaper.Apply(replacer, text));
        if (HasNothingToRewrite(input))
        {
            FUZZ_CHECK(output == input, "\"%s\" became \"%s\"", Shown(input).c_str(), Shown(output).c_str());
        }
    }
    catch (const ErrorException&)
    {
        // Too deep a nesting, or a scan given up: a diagnostic, not a crash.
    }
    return 0;
}
