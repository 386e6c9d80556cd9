// Fuzzes the exact numeric text reader: a value it accepts keeps a scale that
// fits its type, writes text that reads back as the same value, and writes its
// key within the documented buffer.
#include "fuzz/FuzzSupport.h"
#include "Support/ErrorException.h"
#include "Support/TDWExactNumericType.h"

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace Orlek::Support;
using Orlek::Fuzz::Shown;

namespace
{
void CheckKeyBuffer(const TDWExactNumericType& in_value, const std::string& in_text)
{
    // Exactly the documented size, so that a write past it is caught.
    std::unique_ptr<char[]> key(new char[TDWExactNumericType::MAX_KEY_LENGTH]);
    const std::int32_t length = in_value.ToCharKey(key.get());
    FUZZ_CHECK(length >= 0 && length <= TDWExactNumericType::MAX_KEY_LENGTH, "key of %d bytes for \"%s\"",
               length, Shown(in_text).c_str());
}

void CheckRoundTrip(const TDWExactNumericType& in_value, const std::string& in_text)
{
    std::int32_t length = 0;
    std::unique_ptr<char[]> written(in_value.ToCharArray(length, true));
    FUZZ_CHECK(length >= 0 && static_cast<std::size_t>(length) == std::strlen(written.get()),
               "length %d for \"%s\"", length, Shown(in_text).c_str());
    const TDWExactNumericType reread(written.get(), static_cast<std::size_t>(length), false);
    FUZZ_CHECK(reread.IsValid() && 0 == reread.Compare(in_value), "\"%s\" wrote \"%s\", which reads differently",
               Shown(in_text).c_str(), Shown(std::string(written.get(), length)).c_str());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    const std::string text = Orlek::Fuzz::Text(in_data, in_size);
    const TDWExactNumericType value(text.data(), text.size(), false);
    if (!value.IsValid())
    {
        return 0;
    }
    // The scale is the negated exponent as a 16-bit number: it must not wrap.
    FUZZ_CHECK(static_cast<std::int32_t>(value.GetScale()) == -value.GetExponent(),
               "exponent %d of \"%s\" gives scale %d", value.GetExponent(), Shown(text).c_str(), value.GetScale());
    CheckKeyBuffer(value, text);
    CheckRoundTrip(value, text);
    return 0;
}
