// The query text "BULK ...": the fake data source hands out a column-at-a-time result of typed columns and
// rows.
#pragma once

#include "fakes/DSI/FakeQueryText.h"

#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{
class IResult;

namespace Fake
{

// The text is "BULK <options>: <column>;<column>..." where a column is
// "<TYPE>[(<size>[,<scale>])]=<value>|<value>|..." and every column has the
// same number of values. The value "NULL" is a NULL row and "ERROR" a row
// the data source cannot retrieve (the retrieval-error sentinel column by
// column, an HY000 row by row). Values are written as SQL literals without
// quotes: numbers, text in UTF-8, binary in hexadecimal digits, dates
// "2024-02-29", times "10:20:30[.fraction]", timestamps "2024-02-29
// 10:20:30[.fraction]", GUIDs, and intervals "[-]12" (INTERVAL_DAY) or
// "[-]1 02:03:04[.fraction]" (INTERVAL_DAY_TO_SECOND).
//
// Options, separated by spaces: "REFUSE" (the result refuses the bulk path,
// so the cursor fetches it row by row), "BULKONLY" (a row-by-row move
// throws, so a fetch that succeeds went column by column), "DATALENGTH"
// (data-length segments instead of fixed-row-size ones) and "BATCHES=4,0"
// (the rows each BulkFetch call hands over; then the rows left).
//
// Types: BIT, TINYINT, SMALLINT, INTEGER, BIGINT, REAL, DOUBLE,
// NUMERIC(p,s), DECIMAL(p,s), CHAR(n), VARCHAR(n), LONGVARCHAR(n), WCHAR(n),
// WVARCHAR(n), BINARY(n), VARBINARY(n), DATE, TIME, TIMESTAMP, GUID,
// INTERVAL_DAY, INTERVAL_DAY_TO_SECOND.
class FakeBulkQuery
{
public:
    static constexpr const char* PREFIX = "BULK ";
    static constexpr const char* NULL_VALUE = "NULL";
    static constexpr const char* ERROR_VALUE = "ERROR";

    struct Column
    {
        std::string m_type;
        std::vector<std::string> m_values;
    };

    static bool IsBulkQuery(const std::string& in_query) { return StartsWith(in_query, PREFIX); }

    // The query text for the columns, with the options given.
    static std::string QueryFor(const std::vector<Column>& in_columns,
                                const std::string& in_options = std::string())
    {
        std::string text = std::string(PREFIX) + in_options + ":";
        for (std::size_t c = 0; c < in_columns.size(); ++c)
        {
            text += (0 == c) ? "" : ";";
            text += in_columns[c].m_type + "=";
            for (std::size_t r = 0; r < in_columns[c].m_values.size(); ++r)
            {
                text += (0 == r) ? "" : "|";
                text += in_columns[c].m_values[r];
            }
        }
        return text;
    }

    // The data source's side (in the fake library): the result the text
    // describes; a malformed text throws std::runtime_error naming its fault.
    static IResult* MakeResult(const std::string& in_query);
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
