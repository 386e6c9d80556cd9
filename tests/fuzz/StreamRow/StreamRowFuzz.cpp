// Fuzzes the reading of result-stream row lines: any line is read without crash, and the values
// read in place are the ones a whole document and member lookups find. The lines of a buffer are
// fuzzed by StreamLines.
#include "fuzz/FuzzSupport.h"
#include "fuzz/StreamRow/StreamRowReference.h"

#include <string>
#include <vector>

using Orlek::Fuzz::Shown;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    // A line of the stream ends at its line feed: the text after one is the next line's.
    const std::string text = Orlek::Fuzz::Text(in_data, in_size);
    const std::string line = text.substr(0, text.find('\n'));
    const std::vector<std::string> values = Orlek::Fuzz::StreamRowValues(line);
    const std::vector<std::string> expected = Orlek::Fuzz::DocumentRowValues(line);
    FUZZ_CHECK(expected.size() == values.size(), "\"%s\": %zu values read, %zu expected", Shown(line).c_str(),
               values.size(), expected.size());
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        FUZZ_CHECK(expected[i] == values[i], "\"%s\": value %zu read as \"%s\", expected \"%s\"", Shown(line).c_str(),
                   i, Shown(values[i]).c_str(), Shown(expected[i]).c_str());
    }
    return 0;
}
