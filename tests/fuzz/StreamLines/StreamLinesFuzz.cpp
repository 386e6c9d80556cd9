// Fuzzes the lines of a result stream as the streamed result set reads them:
// the first line as the metadata, the others as rows or the next token. A line
// that is a JSON object reads as the JSON reader sees it: row or not by its
// "data"/"Data" member, one value per element, each the element's text or NULL,
// and every value lies inside the memory of the line's buffer. The lines read in turn from one
// buffer holding them all give what each gives read alone.
#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "Divero/Model/AOStreamRowBuffer.h"
#include "fuzz/FuzzSupport.h"

#include <sstream>
#include <string>
#include <vector>

using Aws::Utils::Json::JsonValue;
using Aws::Utils::Json::JsonView;
using Orlek::Divero::AOCell;
using Orlek::Divero::AOStreamRowBuffer;
using Orlek::Fuzz::Shown;

namespace
{
void CheckMetadataLine(const std::string& in_line)
{
    AOStreamRowBuffer buffer;
    const JsonValue json(in_line);
    const bool isRead = buffer.SetMetadataFromLine(in_line);
    FUZZ_CHECK(isRead == json.WasParseSuccessful(), "metadata line \"%s\" read: %d", Shown(in_line).c_str(),
               isRead ? 1 : 0);
    FUZZ_CHECK(isRead != buffer.IsEndMarker(), "metadata line \"%s\" left an end marker: %d",
               Shown(in_line).c_str(), buffer.IsEndMarker() ? 1 : 0);
}

// The values the JSON reader finds in a row object, "" standing for NULL when in_isNull says so.
void ExpectedValues(const JsonView& in_object, std::vector<std::string>& out_values,
                    std::vector<bool>& out_isNull)
{
    const bool isLower = in_object.KeyExists("data");
    const std::string valueName = isLower ? "varCharValue" : "VarCharValue";
    const JsonView data = in_object.GetObject(isLower ? "data" : "Data");
    if (!data.IsListType())
    {
        return;
    }
    const auto elements = data.AsArray();
    for (std::size_t i = 0; i < elements.GetLength(); ++i)
    {
        const JsonView value = elements[i].GetObject(valueName);
        const bool isText = elements[i].IsObject() && value.IsString();
        out_values.push_back(isText ? value.AsString() : std::string());
        out_isNull.push_back(!isText);
    }
}

void CheckRowLine(const std::string& in_line)
{
    const bool isRow = Orlek::Divero::IsStreamRowLine(in_line.data(), in_line.size());
    AOStreamRowBuffer buffer;
    buffer.GetText() = in_line;
    buffer.NextLine();
    std::vector<AOCell> cells;
    buffer.GetResultRow(cells);
    for (const AOCell& cell : cells)
    {
        if (nullptr != cell.m_text)
        {
            FUZZ_CHECK(buffer.Holds(cell.m_text, cell.m_length), "a value of \"%s\" lies outside the buffer",
                       Shown(in_line).c_str());
        }
    }

    const JsonValue json(in_line);
    if (!json.WasParseSuccessful() || !json.View().IsObject())
    {
        return;
    }
    const JsonView object = json.View();
    const bool hasData = object.KeyExists("data") || object.KeyExists("Data");
    FUZZ_CHECK(isRow == hasData, "\"%s\" taken as a row: %d", Shown(in_line).c_str(), isRow ? 1 : 0);
    std::vector<std::string> values;
    std::vector<bool> isNull;
    ExpectedValues(object, values, isNull);
    FUZZ_CHECK(values.size() == cells.size(), "\"%s\": %zu values read, %zu sent", Shown(in_line).c_str(),
               cells.size(), values.size());
    for (std::size_t i = 0; i < cells.size(); ++i)
    {
        FUZZ_CHECK(isNull[i] == (nullptr == cells[i].m_text), "\"%s\": value %zu NULL: %d",
                   Shown(in_line).c_str(), i, isNull[i] ? 1 : 0);
        if (!isNull[i])
        {
            const std::string read(cells[i].m_text, cells[i].m_length);
            FUZZ_CHECK(values[i] == read, "\"%s\": value %zu read as \"%s\"", Shown(in_line).c_str(), i,
                       Shown(read).c_str());
        }
    }
}

// The lines read in turn from one buffer holding them all give each line's values as read alone.
void CheckLinesOfOneBuffer(const std::string& in_text, const std::vector<std::string>& in_lines)
{
    AOStreamRowBuffer all;
    all.GetText() = in_text;
    for (const std::string& line : in_lines)
    {
        FUZZ_CHECK(all.NextLine(), "line \"%s\" not found in the buffer", Shown(line).c_str());
        std::vector<AOCell> cells;
        all.GetResultRow(cells);
        AOStreamRowBuffer alone;
        alone.GetText() = line;
        alone.NextLine();
        std::vector<AOCell> expected;
        alone.GetResultRow(expected);
        FUZZ_CHECK(cells.size() == expected.size(), "\"%s\": %zu values in the buffer, %zu alone",
                   Shown(line).c_str(), cells.size(), expected.size());
        for (std::size_t i = 0; i < cells.size(); ++i)
        {
            const bool isSame = (nullptr == cells[i].m_text)
                                    ? (nullptr == expected[i].m_text)
                                    : ((nullptr != expected[i].m_text) &&
                                       (std::string(cells[i].m_text, cells[i].m_length) ==
                                        std::string(expected[i].m_text, expected[i].m_length)));
            FUZZ_CHECK(isSame, "\"%s\": value %zu differs in the buffer", Shown(line).c_str(), i);
        }
    }
    FUZZ_CHECK(!all.NextLine(), "the buffer of \"%s\" holds a line more", Shown(in_text).c_str());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    const std::string text = Orlek::Fuzz::Text(in_data, in_size);
    std::istringstream body(text);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(body, line))
    {
        if (lines.empty())
        {
            CheckMetadataLine(line);
        }
        CheckRowLine(line);
        lines.push_back(line);
    }
    CheckLinesOfOneBuffer(text, lines);
    return 0;
}
