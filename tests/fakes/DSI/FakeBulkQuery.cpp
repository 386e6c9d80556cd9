// The fake data source's "BULK ..." query: typed columns and rows parsed into a column-at-a-time result.
#include "fakes/DSI/FakeBulkQuery.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/TDWDateTime.h"
#include "Support/TDWExactNumericType.h"
#include "Support/TDWGuid.h"
#include "Support/TDWIntervals.h"
#include "Support/orlek_wstring.h"
#include "fakes/Conversion/DateTimeValues.h"
#include "fakes/DSI/FakeBulkResultSet.h"
#include "fakes/DSI/FakeQueryText.h"

#include <sqlext.h>
#include <sqlucode.h>

#include <cstdio>
#include <cstring>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

namespace
{

// Turns the text of a query into a result set in two passes. Parse first splits the text into
// options and columns whose values are still text, checking only the structure; MakeResult then
// builds the metadata and the rows of each column and sets the options on the result. The metadata
// made from a column's type decide how ValueBytes encodes its values, so they have to exist before
// the rows. A fault found in the text goes through Malformed, which throws, and one inside a value
// therefore shows up only in the second pass.
struct TypeName
{
    const char* m_name;
    std::int16_t m_sqlType;
};

// ParseType compares whole names, case included, so INTERVAL_DAY does not also match
// INTERVAL_DAY_TO_SECOND. A type added here also needs its encoding in ValueBytes or NumberBytes,
// or it ends up as an exact numeric.
const TypeName TYPE_NAMES[] = {
    {"BIT", SQL_BIT},
    {"TINYINT", SQL_TINYINT},
    {"SMALLINT", SQL_SMALLINT},
    {"INTEGER", SQL_INTEGER},
    {"BIGINT", SQL_BIGINT},
    {"REAL", SQL_REAL},
    {"DOUBLE", SQL_DOUBLE},
    {"NUMERIC", SQL_NUMERIC},
    {"DECIMAL", SQL_DECIMAL},
    {"CHAR", SQL_CHAR},
    {"VARCHAR", SQL_VARCHAR},
    {"LONGVARCHAR", SQL_LONGVARCHAR},
    {"WCHAR", SQL_WCHAR},
    {"WVARCHAR", SQL_WVARCHAR},
    {"BINARY", SQL_BINARY},
    {"VARBINARY", SQL_VARBINARY},
    {"DATE", SQL_TYPE_DATE},
    {"TIME", SQL_TYPE_TIME},
    {"TIMESTAMP", SQL_TYPE_TIMESTAMP},
    {"GUID", SQL_GUID},
    {"INTERVAL_DAY", SQL_INTERVAL_DAY},
    {"INTERVAL_DAY_TO_SECOND", SQL_INTERVAL_DAY_TO_SECOND},
};

// One column of the text: its type, size and scale, and its values.
struct ColumnText
{
    std::string m_name;
    // 0 means that no type has been found yet; no entry of TYPE_NAMES uses it.
    std::int16_t m_sqlType = 0;
    std::uint64_t m_size = 0;
    std::int16_t m_scale = 0;
    std::vector<std::string> m_values;
};

struct QueryText
{
    bool m_isRefused = false;
    bool m_isBulkOnly = false;
    bool m_isDataLength = false;
    // Stays empty without the BATCHES option.
    std::vector<std::uint64_t> m_batches;
    std::vector<ColumnText> m_columns;
};

// Being noreturn, it lets callers carry on after the check as if the text were good, with no
// return of their own.
[[noreturn]] void Malformed(const std::string& in_what, const std::string& in_text)
{
    throw std::runtime_error("BULK query: " + in_what + ": \"" + in_text + "\"");
}

// Gives one part more than there are separators, so the result is never empty: "1||3" becomes "1",
// "" and "3", and an empty text becomes one empty part.
std::vector<std::string> Split(const std::string& in_text, char in_separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;)
    {
        const std::string::size_type end = in_text.find(in_separator, start);
        // For the last part end is npos, and substr cuts the oversized count to what is left.
        parts.push_back(in_text.substr(start, end - start));
        if (std::string::npos == end)
        {
            return parts;
        }
        start = end + 1;
    }
}

// A number in the C locale, whatever the application set; the whole text or a malformed query.
template <typename T>
T Number(const std::string& in_text)
{
    std::istringstream stream(in_text);
    stream.imbue(std::locale::classic());
    T value{};
    stream >> value;
    // A value out of the type's range sets fail. Reading must also have stopped at the end of the
    // text, so "12x" is refused although 12 was read.
    if (stream.fail() || !stream.eof())
    {
        Malformed("not a number", in_text);
    }
    return value;
}

std::uint64_t Unsigned(const std::string& in_text)
{
    // Checked before the stream sees it, because extraction into an unsigned type accepts "-1" and
    // wraps it round. A number too large for 64 bits passes here and fails in Number.
    if (in_text.empty() || std::string::npos != in_text.find_first_not_of("0123456789"))
    {
        Malformed("not an unsigned number", in_text);
    }
    return Number<std::uint64_t>(in_text);
}

void ParseOptions(const std::string& in_text, QueryText& io_query)
{
    for (const std::string& word : Split(in_text, ' '))
    {
        if (word.empty())
        {
            // Split gives empty words for doubled spaces and for a query without options.
            continue;
        }
        if ("REFUSE" == word)
        {
            io_query.m_isRefused = true;
        }
        else if ("BULKONLY" == word)
        {
            io_query.m_isBulkOnly = true;
        }
        else if ("DATALENGTH" == word)
        {
            io_query.m_isDataLength = true;
        }
        else if (0 == word.compare(0, 8, "BATCHES="))
        {
            // The 8 is the length of "BATCHES=". "BATCHES=4,0" appends 4 and then 0, while an
            // empty list is refused, since Unsigned takes no empty text.
            for (const std::string& batch : Split(word.substr(8), ','))
            {
                io_query.m_batches.push_back(Unsigned(batch));
            }
        }
        else
        {
            Malformed("unknown option", word);
        }
    }
}

// "<TYPE>[(<size>[,<scale>])]".
void ParseType(const std::string& in_text, ColumnText& io_column)
{
    // Without a parenthesis open is npos, and the substr below takes the whole text as the name.
    const std::string::size_type open = in_text.find('(');
    io_column.m_name = TrimSpaces(in_text.substr(0, open));
    for (const TypeName& type : TYPE_NAMES)
    {
        if (io_column.m_name == type.m_name)
        {
            io_column.m_sqlType = type.m_sqlType;
        }
    }
    if (0 == io_column.m_sqlType)
    {
        Malformed("unknown type", io_column.m_name);
    }
    if (std::string::npos == open)
    {
        // A type without parentheses keeps size 0 and scale 0.
        return;
    }
    const std::string::size_type close = in_text.find(')', open);
    if (std::string::npos == close)
    {
        Malformed("unclosed size", in_text);
    }
    // In "NUMERIC(10,2)" open is 7 and close is 12, so the 4 characters from 8 on, "10,2", are
    // split into size and scale. sizes[0] always exists, as Split returns at least one part.
    const std::vector<std::string> sizes = Split(in_text.substr(open + 1, close - open - 1), ',');
    io_column.m_size = Unsigned(TrimSpaces(sizes[0]));
    if (sizes.size() > 1)
    {
        io_column.m_scale = static_cast<std::int16_t>(Unsigned(TrimSpaces(sizes[1])));
    }
}

// The text has to start with PREFIX, as IsBulkQuery tests; its length is cut off here without
// another look.
QueryText Parse(const std::string& in_query)
{
    QueryText query;
    const std::string body = in_query.substr(std::string(FakeBulkQuery::PREFIX).size());
    // Only the first colon separates, so the colons of times such as "10:20:30" stay in the
    // values.
    const std::string::size_type colon = body.find(':');
    if (std::string::npos == colon)
    {
        Malformed("no ':' before the columns", in_query);
    }
    ParseOptions(body.substr(0, colon), query);
    for (const std::string& columnText : Split(body.substr(colon + 1), ';'))
    {
        // The first '=' ends the type; a later one belongs to the values.
        const std::string::size_type equals = columnText.find('=');
        if (std::string::npos == equals)
        {
            Malformed("a column without '='", columnText);
        }
        ColumnText column;
        ParseType(columnText.substr(0, equals), column);
        // A column has at least one value: nothing after the '=' means one empty value, not zero
        // rows. Values cannot contain '|' or ';', as there is no escape for them.
        column.m_values = Split(columnText.substr(equals + 1), '|');
        // The first column sets the row count that the others have to match.
        if (!query.m_columns.empty() && (query.m_columns.front().m_values.size() != column.m_values.size()))
        {
            Malformed("columns of different lengths", columnText);
        }
        query.m_columns.push_back(column);
    }
    return query;
}

// The fraction digits after "." as units of 10^-in_digits.
std::uint32_t Fraction(const std::string& in_digits, std::size_t in_places)
{
    if (in_digits.empty())
    {
        return 0;
    }
    // Digits beyond the precision are refused rather than dropped, so a test value is not changed
    // silently.
    if (in_digits.size() > in_places)
    {
        Malformed("too many fraction digits", in_digits);
    }
    // Zeros are added on the right to reach in_places: "5" gives 500000000 for 9 places and 500000
    // for 6, and "05" gives 50000000 for 9. Nine digits still fit in 32 bits.
    return static_cast<std::uint32_t>(Unsigned(in_digits + std::string(in_places - in_digits.size(), '0')));
}

// The text before and after the first '.'.
std::pair<std::string, std::string> SplitFraction(const std::string& in_text)
{
    const std::string::size_type dot = in_text.find('.');
    if (std::string::npos == dot)
    {
        // No '.' gives an empty fraction, which Fraction turns into 0.
        return std::make_pair(in_text, std::string());
    }
    return std::make_pair(in_text.substr(0, dot), in_text.substr(dot + 1));
}

// Copies the value's memory as it stands, any padding included, so the row has the same layout as
// the record in this process.
template <typename T>
std::string Bytes(const T& in_value)
{
    return std::string(reinterpret_cast<const char*>(&in_value), sizeof(in_value));
}

// Scans in_text whole with the format, or the query is malformed.
template <typename... Fields>
void Scan(const std::string& in_text, const char* in_format, int in_fields, Fields*... out_fields)
{
    // %n stores how many characters were read and is not counted in sscanf's result. "10:20:30"
    // gives 3 fields and 8 characters, its full size; "10:20:30x" also gives 3 and 8 but has 9
    // characters, so it is refused. The pointers must match the format's types, as the compiler
    // cannot check a format built at run time.
    int consumed = 0;
    const std::string format = std::string(in_format) + "%n";
    if ((in_fields != std::sscanf(in_text.c_str(), format.c_str(), out_fields..., &consumed)) ||
        (static_cast<std::size_t>(consumed) != in_text.size()))
    {
        Malformed("a value not of its type", in_text);
    }
}

Support::TDWTime TimeOf(const std::string& in_text)
{
    // The fraction is split off before the scan because its leading zeros count: ".05" and ".5"
    // differ, though both could be scanned as plain numbers.
    const std::pair<std::string, std::string> parts = SplitFraction(in_text);
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
    Scan(parts.first, "%2u:%2u:%2u", 3, &hour, &minute, &second);
    return Support::Fake::MakeTime(static_cast<std::uint16_t>(hour), static_cast<std::uint16_t>(minute),
                                   static_cast<std::uint16_t>(second), Fraction(parts.second, 9));
}

Support::TDWDate DateOf(const std::string& in_text)
{
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    Scan(in_text, "%4d-%2u-%2u", 3, &year, &month, &day);
    return Support::TDWDate(static_cast<std::int16_t>(year), static_cast<std::uint16_t>(month),
                            static_cast<std::uint16_t>(day));
}

Support::TDWTimestamp TimestampOf(const std::string& in_text)
{
    // In "2024-02-29 10:20:30" the space is at 10: the date is the text before it, the time starts
    // at 11.
    const std::string::size_type space = in_text.find(' ');
    if (std::string::npos == space)
    {
        Malformed("a timestamp without its time", in_text);
    }
    const Support::TDWDate date = DateOf(in_text.substr(0, space));
    return Support::Fake::MakeTimestamp(date.Year, date.Month, date.Day, TimeOf(in_text.substr(space + 1)));
}

// "[-]d h:m:s[.fraction]", the fraction at the type's default precision (6).
Support::TDWDaySecondInterval DaySecondOf(const std::string& in_text)
{
    // The sign is taken off first and kept as a flag, so "-0 01:00:00" stays negative although its
    // day is 0.
    const bool isNegative = !in_text.empty() && ('-' == in_text[0]);
    const std::pair<std::string, std::string> parts = SplitFraction(in_text.substr(isNegative ? 1 : 0));
    Support::TDWDaySecondInterval value;
    Scan(parts.first, "%u %2u:%2u:%2u", 4, &value.Day, &value.Hour, &value.Minute, &value.Second);
    // Six places here against nine in TimeOf: ".5" becomes 500000.
    value.Fraction = Fraction(parts.second, 6);
    value.IsNegative = isNegative;
    return value;
}

Support::TDWSingleFieldInterval SingleFieldOf(const std::string& in_text)
{
    const bool isNegative = !in_text.empty() && ('-' == in_text[0]);
    Support::TDWSingleFieldInterval value;
    // With one sign removed only digits may follow, so "-12" gives 12 and the negative flag, and
    // "--12" is refused.
    value.Value = static_cast<std::uint32_t>(Unsigned(in_text.substr(isNegative ? 1 : 0)));
    value.IsNegative = isNegative;
    return value;
}

std::string HexBytes(const std::string& in_text)
{
    // These checks also make sure that stoi below gets two valid digits each time. An empty text
    // passes and gives no bytes.
    if ((0 != in_text.size() % 2) ||
        (std::string::npos != in_text.find_first_not_of("0123456789abcdefABCDEF")))
    {
        Malformed("binary not in pairs of hexadecimal digits", in_text);
    }
    std::string bytes;
    for (std::size_t i = 0; i < in_text.size(); i += 2)
    {
        bytes.push_back(static_cast<char>(std::stoi(in_text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The width of each record has to be that of the SQL type, since MakeRows takes the row's length
// from it. The default branch serves NUMERIC and DECIMAL.
std::string NumberBytes(std::int16_t in_sqlType, const std::string& in_text)
{
    switch (in_sqlType)
    {
        case SQL_BIT:
            return Bytes(static_cast<std::uint8_t>(Unsigned(in_text)));
        case SQL_TINYINT:
            // Read as int because a stream extracts a std::int8_t as one character: "12" would
            // yield the code of '1' and leave the 2 unread.
            return Bytes(static_cast<std::int8_t>(Number<int>(in_text)));
        case SQL_SMALLINT:
            return Bytes(Number<std::int16_t>(in_text));
        case SQL_INTEGER:
            return Bytes(Number<std::int32_t>(in_text));
        case SQL_BIGINT:
            return Bytes(Number<std::int64_t>(in_text));
        case SQL_REAL:
            return Bytes(Number<float>(in_text));
        case SQL_DOUBLE:
            return Bytes(Number<double>(in_text));
        default:
            return Bytes(Support::TDWExactNumericType(in_text.c_str(), in_text.size(), true));
    }
}

// A value as the data source holds it in a segment: the type's record, or
// text in the column's own encoding, or bytes.
std::string ValueBytes(const Support::SqlTypeMetadata& in_metadata, const std::string& in_text)
{
    // Text has to be picked out before the switch, whose default would try to read it as a number.
    // The row's length then counts encoded bytes, not characters.
    if (in_metadata.IsCharacterType() || in_metadata.IsWideCharacterType())
    {
        return Support::orlek_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()),
                                      Support::ENC_UTF8)
            .GetAsEncodedBytes(in_metadata.GetEncoding());
    }
    switch (in_metadata.GetSqlType())
    {
        case SQL_BINARY:
        case SQL_VARBINARY:
            return HexBytes(in_text);
        case SQL_TYPE_DATE:
            return Bytes(DateOf(in_text));
        case SQL_TYPE_TIME:
            return Bytes(TimeOf(in_text));
        case SQL_TYPE_TIMESTAMP:
            return Bytes(TimestampOf(in_text));
        case SQL_GUID:
            return Bytes(Support::TDWGuid(in_text.c_str(), true));
        case SQL_INTERVAL_DAY:
            return Bytes(SingleFieldOf(in_text));
        case SQL_INTERVAL_DAY_TO_SECOND:
            return Bytes(DaySecondOf(in_text));
        default:
            return NumberBytes(in_metadata.GetSqlType(), in_text);
    }
}

// The metadata hold their factory; one lives as long as the library.
Support::SqlTypeMetadataFactory& MetadataFactory()
{
    static Support::SqlTypeMetadataFactory s_factory;
    return s_factory;
}

DSIColumn* MakeColumn(const ColumnText& in_column, std::size_t in_index)
{
    Support::SqlTypeMetadata* metadata = MetadataFactory().CreateNewSqlTypeMetadata(in_column.m_sqlType);
    // The size in parentheses serves as the precision here: NUMERIC(10,2) gets precision 10 and
    // scale 2.
    if (metadata->IsExactNumericType())
    {
        metadata->SetPrecision(static_cast<std::int16_t>(in_column.m_size));
        metadata->SetScale(in_column.m_scale);
    }
    DSIColumnMetadata* columnMetadata = new DSIColumnMetadata();
    // Names count from 1, so the column at index 0 is "c1".
    const Support::orlek_wstring name("c" + std::to_string(in_index + 1));
    columnMetadata->m_name = name;
    columnMetadata->m_label = name;
    columnMetadata->m_charOrBinarySize = in_column.m_size;
    return new DSIColumn(metadata, columnMetadata);
}

// in_metadata must belong to in_column, as it selects the encoding. The rows start with a value
// size of 0, so the stride follows the widest value present, not the declared size.
FakeBulkColumn MakeRows(const ColumnText& in_column, const Support::SqlTypeMetadata& in_metadata)
{
    FakeBulkColumn rows;
    for (const std::string& value : in_column.m_values)
    {
        // The markers are compared before the type is looked at, so a character column cannot hold
        // the text "NULL" or "ERROR" itself; "null" in lower case is ordinary text.
        if (FakeBulkQuery::NULL_VALUE == value)
        {
            rows.AddNull();
        }
        else if (FakeBulkQuery::ERROR_VALUE == value)
        {
            rows.AddRetrievalError();
        }
        else
        {
            const std::string bytes = ValueBytes(in_metadata, value);
            // AddBytes copies, so bytes may go at the end of the iteration. An empty text becomes
            // a row of length 0, distinct from a NULL row with its sentinel.
            rows.AddBytes(bytes.data(), bytes.size(), static_cast<std::int64_t>(bytes.size()));
        }
    }
    return rows;
}

}  // namespace

IResult* FakeBulkQuery::MakeResult(const std::string& in_query)
{
    const QueryText query = Parse(in_query);
    std::unique_ptr<DSIResultSetColumns> columns(new DSIResultSetColumns());
    std::vector<FakeBulkColumn> rows;
    for (std::size_t c = 0; c < query.m_columns.size(); ++c)
    {
        DSIColumn* column = MakeColumn(query.m_columns[c], c);
        columns->AddColumn(column);
        // Reads the metadata through the raw pointer after AddColumn, so the column has to be
        // alive still. It throws if a value does not fit its type.
        rows.push_back(MakeRows(query.m_columns[c], *column->GetMetadata()));
    }
    // The flag is passed on inverted: without REFUSE it is true.
    std::unique_ptr<FakeBulkResultSet> result(new FakeBulkResultSet(rows, !query.m_isRefused));
    // The columns are moved into the result, so they have to be complete by now and are not used
    // again here.
    result->SetDescribedColumns(std::move(columns));
    result->SetBatches(query.m_batches);
    result->SetDataLengthSegments(query.m_isDataLength);
    result->SetBulkOnly(query.m_isBulkOnly);
    // Until here the unique_ptr deletes the result if a setter throws; from here the caller owns
    // it.
    return result.release();
}

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
