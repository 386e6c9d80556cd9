// Fuzzes URIs: a URI read from text writes text that reads back as the same
// URI, and any bytes put into a path, a query value or a form value through the
// encoders come back unchanged, NUL bytes included.
#include "AwsCore/Http/URI.h"
#include "AwsCore/Utils/StringUtils.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cctype>
#include <cstring>

using Aws::Http::URI;
using Aws::Utils::StringUtils;
using Orlek::Fuzz::Shown;

namespace
{
// No path and the root path are the same request.
bool SamePath(const std::string& in_a, const std::string& in_b)
{
    // Only the empty path and "/" are merged; "/a" and "/a/" still count as different paths.
    return in_a == in_b || (in_a.empty() && "/" == in_b) || ("/" == in_a && in_b.empty());
}

void CheckTextRoundTrip(const std::string& in_text)
{
    const URI uri(in_text);
    if (!uri.IsValid())
    {
        return;
    }
    // The written form may differ from the input, so the input is not compared with it. What must
    // hold is that writing is stable: reading the written text and writing it again gives the same
    // text.
    const std::string written = uri.GetURIString();
    const URI reread(written);
    FUZZ_CHECK(reread.IsValid(), "\"%s\" wrote \"%s\", which is refused", Shown(in_text).c_str(),
               Shown(written).c_str());
    // Equal text alone would not show that both objects split it into the same parts, so each part
    // is compared as well. The path goes through SamePath because one side may hold "" where the
    // other holds "/".
    FUZZ_CHECK(reread.GetURIString() == written && reread.GetScheme() == uri.GetScheme() &&
                   reread.GetAuthority() == uri.GetAuthority() && reread.GetPort() == uri.GetPort() &&
                   SamePath(reread.GetPath(), uri.GetPath()) && reread.GetQueryString() == uri.GetQueryString(),
               "\"%s\" wrote \"%s\", which reads as \"%s\"", Shown(in_text).c_str(), Shown(written).c_str(),
               Shown(reread.GetURIString()).c_str());
}

void CheckPath(const std::string& in_bytes)
{
    URI uri("https://divero.example.com");
    const std::string path = "/" + in_bytes;
    uri.SetPath(path);
    const URI reread(uri.GetURIString());
    // The comparison is exact, without SamePath: the path set here starts with "/", so even empty
    // input must come back as "/".
    FUZZ_CHECK(reread.GetPath() == path, "path \"%s\" came back as \"%s\" through \"%s\"", Shown(path).c_str(),
               Shown(reread.GetPath()).c_str(), Shown(uri.GetURIString()).c_str());
}

void CheckQueryValue(const std::string& in_bytes)
{
    URI uri("https://divero.example.com/");
    uri.AddQueryStringParameter("k", in_bytes);
    const URI reread(uri.GetURIString());
    const auto parameters = reread.GetQueryStringParameters();
    const auto found = parameters.find("k");
    // The count matters as much as the value: if the "&" in "a&b" were written raw, the query
    // would read back as two parameters.
    FUZZ_CHECK(1 == parameters.size() && found != parameters.end() && found->second == in_bytes,
               "query value \"%s\" did not come back through \"%s\"", Shown(in_bytes).c_str(),
               Shown(uri.GetURIString()).c_str());
}

void CheckFormValue(const std::string& in_bytes)
{
    const std::string encoded = StringUtils::URLEncode(in_bytes);
    // "%" is allowed because it opens an escape. "+" is not, so a space has to be written as an
    // escape. The cast keeps bytes above 0x7F from reaching isalnum as negative values, which is
    // undefined behaviour.
    const bool isUnreserved = std::all_of(encoded.begin(), encoded.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || nullptr != std::strchr("-_.~%", c);
    });
    FUZZ_CHECK(isUnreserved, "\"%s\" encoded as \"%s\"", Shown(in_bytes).c_str(), Shown(encoded).c_str());
    // The decoder is given a C string, so a NUL byte left raw by the encoder would end the text
    // early and fail the comparison below.
    const std::string decoded = StringUtils::URLDecode(encoded.c_str());
    FUZZ_CHECK(decoded == in_bytes, "\"%s\" encoded as \"%s\" decodes as \"%s\"", Shown(in_bytes).c_str(),
               Shown(encoded).c_str(), Shown(decoded).c_str());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    const std::string text = Orlek::Fuzz::Text(in_data, in_size);
    CheckTextRoundTrip(text);
    CheckPath(text);
    CheckQueryValue(text);
    CheckFormValue(text);
    return 0;
}
