// Fuzzes the reading of result pages' rows in place by the event reader, plain rows scanned as text,
// and from the outcome when it is parsed first: any page is read without crash, fails exactly when the
// model reader fails, and gives the rows the model's outcome holds, value by value.
#include "Divero/API/AOResultSetBuffer.h"
#include "fuzz/FuzzSupport.h"
#include "Support/ErrorException.h"

#include <string>
#include <vector>

using Orlek::Divero::AOCell;
using Orlek::Divero::AOResultSetBuffer;
using Orlek::Fuzz::Shown;

namespace
{
using Rows = std::vector<std::vector<std::string>>;

// Each value's text, "<NULL>" for an unset one; false when the page is refused.
bool OutcomeRows(const std::string& in_body, Rows& out_rows)
{
    AOResultSetBuffer buffer(nullptr);
    buffer.GetRawResponseBody() = in_body;
    try
    {
        for (const auto& row : buffer.GetOutcome(true).GetResult().GetResultSet().GetRows())
        {
            out_rows.emplace_back();
            for (const auto& datum : row.GetData())
            {
                out_rows.back().push_back(datum.VarCharValueHasBeenSet() ? datum.GetVarCharValue() : "<NULL>");
            }
        }
    }
    catch (const Orlek::Support::ErrorException&)
    {
        return false;
    }
    return true;
}

// With in_isOutcomeFirst, the rows of a page whose outcome was asked for first, as for the first page
// of a result, read after a failed fetch would have replaced that outcome.
bool PageRows(const std::string& in_body, bool in_isOutcomeFirst, Rows& out_rows)
{
    AOResultSetBuffer buffer(nullptr);
    buffer.GetRawResponseBody() = in_body;
    try
    {
        if (in_isOutcomeFirst)
        {
            buffer.GetOutcome(true);
        }
        out_rows.resize(buffer.ReadRows());
        buffer.GetOutcome(false) = Orlek::Divero::AOQueryResultsOutcome();
    }
    catch (const Orlek::Support::ErrorException&)
    {
        return false;
    }
    for (std::size_t i = 0; i < out_rows.size(); ++i)
    {
        std::size_t count = 0;
        const AOCell* values = buffer.GetRowValues(i, count);
        for (std::size_t j = 0; j < count; ++j)
        {
            out_rows[i].push_back((nullptr == values[j].m_text)
                                      ? std::string("<NULL>")
                                      : std::string(values[j].m_text, static_cast<std::size_t>(values[j].m_length)));
        }
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    const std::string body = Orlek::Fuzz::Text(in_data, in_size);
    Rows expected;
    Rows read;
    Rows readAfterOutcome;
    const bool isModelRead = OutcomeRows(body, expected);
    const bool isReadInPlace = PageRows(body, false, read);
    const bool isReadAfterOutcome = PageRows(body, true, readAfterOutcome);
    FUZZ_CHECK(isModelRead == isReadInPlace, "\"%s\": read by the model %d, in place %d", Shown(body).c_str(),
               isModelRead ? 1 : 0, isReadInPlace ? 1 : 0);
    FUZZ_CHECK(expected == read, "\"%s\": the rows read in place differ from the outcome's (%zu and %zu rows)",
               Shown(body).c_str(), read.size(), expected.size());
    FUZZ_CHECK((isModelRead == isReadAfterOutcome) && (expected == readAfterOutcome),
               "\"%s\": the rows read after the outcome differ from the outcome's", Shown(body).c_str());
    return 0;
}
