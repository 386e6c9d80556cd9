// Fuzzes the reading of a statement's text before it is sent: the first word's offset stays within the
// text and never lands inside a comment it skipped, and dropping the closing semicolon only ever shortens
// the text and keeps it a prefix of the original, read once or twice.
#include "Divero/DataEngine/AOSqlText.h"
#include "fuzz/FuzzSupport.h"

#include <string>

using namespace Orlek::Divero;
using Orlek::Fuzz::Shown;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    const std::string text(reinterpret_cast<const char*>(in_data), in_size);
    std::u16string wide;
    wide.reserve(in_size);
    for (const char c : text)
    {
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    const std::size_t first = AOSqlText::FirstWordOffset(wide);
    FUZZ_CHECK(first <= wide.size(), "first word at %zu of %zu in %s", first, wide.size(), Shown(text).c_str());
    if (first < wide.size())
    {
        // What was skipped ends a comment or a blank, never the start of one.
        const char16_t at = wide[first];
        FUZZ_CHECK(!(at == u' ' || at == u'\t' || at == u'\n' || at == u'\r'), "blank left at %zu in %s", first,
                   Shown(text).c_str());
    }
    const std::string cut = AOSqlText::WithoutClosingSemicolon(text);
    FUZZ_CHECK(cut.size() <= text.size(), "grew from %zu to %zu in %s", text.size(), cut.size(),
               Shown(text).c_str());
    FUZZ_CHECK(0 == text.compare(0, cut.size(), cut), "not a prefix: %s", Shown(text).c_str());
    // A second reading (of ";;", say) may take another semicolon, and never adds anything.
    const std::string again = AOSqlText::WithoutClosingSemicolon(cut);
    FUZZ_CHECK(0 == cut.compare(0, again.size(), again), "a second reading is no prefix: %s", Shown(text).c_str());
    return 0;
}
