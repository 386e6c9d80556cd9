// The query text "ECHO ? <type>, ..." of the fake data source: parameters declared from the text, answered
// back as a typed row.
#include "fakes/DSI/FakeEchoQuery.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "Support/ComponentId.h"
#include "Support/DiagState.h"
#include "Support/ErrorException.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"
#include "fakes/DSI/FakeDataSource.h"
#include "fakes/DSI/FakeExecution.h"
#include "fakes/DSI/FakeQueryText.h"
#include "fakes/DSI/FakeTypedResultSet.h"

#include <sqlext.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

namespace
{

// An array rather than a pointer, so that sizeof(ECHO_PREFIX) - 1 is the length without the
// terminating null, 4. IsEcho and Parse both count on that.
const char ECHO_PREFIX[] = "ECHO";

// One row of the table ParseItem searches. Names are compared exactly, case included, so "integer"
// matches no row.
struct TypeName
{
    const char* m_name;
    std::int16_t m_sqlType;
};

// clang-format off
const TypeName TYPE_NAMES[] = {
    {"CHAR", SQL_CHAR}, {"VARCHAR", SQL_VARCHAR}, {"LONGVARCHAR", SQL_LONGVARCHAR},
    {"WCHAR", SQL_WCHAR}, {"WVARCHAR", SQL_WVARCHAR}, {"WLONGVARCHAR", SQL_WLONGVARCHAR},
    {"BIT", SQL_BIT}, {"TINYINT", SQL_TINYINT}, {"SMALLINT", SQL_SMALLINT}, {"INTEGER", SQL_INTEGER},
    {"BIGINT", SQL_BIGINT}, {"REAL", SQL_REAL}, {"FLOAT", SQL_FLOAT}, {"DOUBLE", SQL_DOUBLE},
    {"DECIMAL", SQL_DECIMAL}, {"NUMERIC", SQL_NUMERIC},
    {"BINARY", SQL_BINARY}, {"VARBINARY", SQL_VARBINARY}, {"LONGVARBINARY", SQL_LONGVARBINARY},
    {"TYPE_DATE", SQL_TYPE_DATE}, {"TYPE_TIME", SQL_TYPE_TIME}, {"TYPE_TIMESTAMP", SQL_TYPE_TIMESTAMP},
    {"GUID", SQL_GUID},
    {"INTERVAL_YEAR", SQL_INTERVAL_YEAR}, {"INTERVAL_MONTH", SQL_INTERVAL_MONTH},
    {"INTERVAL_YEAR_TO_MONTH", SQL_INTERVAL_YEAR_TO_MONTH}, {"INTERVAL_DAY", SQL_INTERVAL_DAY},
    {"INTERVAL_HOUR", SQL_INTERVAL_HOUR}, {"INTERVAL_MINUTE", SQL_INTERVAL_MINUTE},
    {"INTERVAL_SECOND", SQL_INTERVAL_SECOND}, {"INTERVAL_DAY_TO_HOUR", SQL_INTERVAL_DAY_TO_HOUR},
    {"INTERVAL_DAY_TO_MINUTE", SQL_INTERVAL_DAY_TO_MINUTE},
    {"INTERVAL_DAY_TO_SECOND", SQL_INTERVAL_DAY_TO_SECOND},
    {"INTERVAL_HOUR_TO_MINUTE", SQL_INTERVAL_HOUR_TO_MINUTE},
    {"INTERVAL_HOUR_TO_SECOND", SQL_INTERVAL_HOUR_TO_SECOND},
    {"INTERVAL_MINUTE_TO_SECOND", SQL_INTERVAL_MINUTE_TO_SECOND},
};
// clang-format on

[[noreturn]] void ThrowBadEcho()
{
    throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR, "GenErr");
}

// The items between commas outside parentheses.
std::vector<std::string> SplitItems(const std::string& in_text)
{
    // Starting with one empty item keeps items.back() valid from the first character on. It also
    // means that empty text yields one empty item, not none, and that a trailing comma leaves an
    // empty last item, which ParseItem rejects.
    std::vector<std::string> items(1);
    int depth = 0;
    for (char c : in_text)
    {
        // The depth tells a separating comma from the one inside a size. In "? NUMERIC(10,2), ?
        // BIT" the comma after 10 is met at depth 1 and kept, while the one after the closing
        // parenthesis is met at depth 0 and splits the text into "? NUMERIC(10,2)" and " ? BIT".
        depth += ('(' == c) ? 1 : ((')' == c) ? -1 : 0);
        if ((',' == c) && (0 == depth))
        {
            items.emplace_back();
            continue;
        }
        items.back() += c;
    }
    return items;
}

// "? NAME(size, scale)", "? NAME" or "?".
FakeEchoQuery::Declaration ParseItem(const std::string& in_item)
{
    const std::string item = TrimSpaces(in_item);
    if (item.empty() || ('?' != item[0]))
    {
        ThrowBadEcho();
    }
    // What a bare "?" declares. A size of 0 means that none was given, and DeclareOne reads it
    // that way.
    FakeEchoQuery::Declaration declaration{SQL_VARCHAR, 0, 0};
    std::string type = TrimSpaces(item.substr(1));
    const std::size_t open = type.find('(');
    if (std::string::npos != open)
    {
        // For "NUMERIC(10,2)" this is "10,2)". strtoll stops at the comma and gives 10, then
        // strtol starts after the comma, stops at the parenthesis and gives 2. Without a comma, as
        // in "VARCHAR(20)", the scale is 0.
        const std::string sizes = type.substr(open + 1);
        declaration.m_size = std::strtoll(sizes.c_str(), nullptr, 10);
        const std::size_t comma = sizes.find(',');
        declaration.m_scale =
            (std::string::npos == comma)
                ? 0
                : static_cast<std::int16_t>(std::strtol(sizes.c_str() + comma + 1, nullptr, 10));
        // Cut only now, because the sizes were taken from the uncut text. Trimming again lets
        // "NUMERIC (10,2)" find its name too.
        type = TrimSpaces(type.substr(0, open));
    }
    // No name keeps VARCHAR, along with a size if there was one: "?(20)" is a VARCHAR of size 20.
    if (type.empty())
    {
        return declaration;
    }
    const TypeName* end = TYPE_NAMES + sizeof(TYPE_NAMES) / sizeof(TYPE_NAMES[0]);
    const TypeName* found =
        std::find_if(TYPE_NAMES, end, [&](const TypeName& in_row) { return type == in_row.m_name; });
    // find_if returns end when no name matches. That is one past the last row and must not be read
    // below.
    if (end == found)
    {
        ThrowBadEcho();
    }
    declaration.m_sqlType = found->m_sqlType;
    return declaration;
}

void DeclareOne(const FakeEchoQuery::Declaration& in_declaration, IParameterSource& io_source)
{
    io_source.SetSQLType(in_declaration.m_sqlType);
    // With no size given only the type is set, and no length or precision of 0 is passed on.
    if (0 == in_declaration.m_size)
    {
        return;
    }
    // For the exact numeric types the size is a number of digits: NUMERIC(10,2) sets precision 10
    // and scale 2, not a length.
    if ((SQL_DECIMAL == in_declaration.m_sqlType) || (SQL_NUMERIC == in_declaration.m_sqlType))
    {
        io_source.SetPrecision(static_cast<std::int16_t>(in_declaration.m_size));
        io_source.SetScale(in_declaration.m_scale);
        return;
    }
    io_source.SetLength(static_cast<std::uint32_t>(in_declaration.m_size));
}

// A column of the value's own type (owned by the caller until handed over), wide enough for the longest
// value.
IColumn* MakeColumn(std::uint16_t in_parameter, Support::SqlTypeMetadata* in_metadata,
                    std::uint32_t in_longest)
{
    // Held here while the fields are filled, so that an exception on the way frees it. The release
    // at the end hands it to the column.
    std::unique_ptr<DSIColumnMetadata> column(new DSIColumnMetadata());
    column->m_name = Support::orlek_wstring("P" + std::to_string(in_parameter));
    column->m_label = column->m_name;
    column->m_nullable = DSI_NULLABLE;
    // Capped before it is narrowed to 32 bits, since a larger length would otherwise wrap round to
    // a small one.
    const std::uint64_t declared =
        std::min<std::uint64_t>(in_metadata->GetLengthOrIntervalPrecision(), UINT32_MAX);
    // The widest of the longest value, the declared length and 1. A declared length of 10 with a
    // 25-byte value gives 25, and no declared length with only NULL values gives 1.
    column->m_charOrBinarySize =
        std::max(in_longest, static_cast<std::uint32_t>(std::max<std::uint64_t>(1, declared)));
    return new DSIColumn(in_metadata, column.release());
}

// A pushed value cannot be read: its parameter's description stands for it.
const Support::SqlTypeMetadata& TypeOf(IParameterSource& in_source)
{
    return in_source.IsPushedValue() ? *in_source.GetMetadata() : *in_source.GetInputSqlData()->GetMetadata();
}

// A value given in parts is the concatenation of what was pushed for it.
FakeCell JoinPushes(std::uint64_t in_set, std::uint16_t in_parameter)
{
    // Stays NULL unless a push matches that is neither NULL nor default. An empty push still
    // counts, giving an empty value and not NULL. Parts are joined in the order recorded: "ab"
    // then "cd" gives "abcd".
    FakeCell cell;
    const std::lock_guard<std::mutex> lock(FakeDataSourceConfig::RecordsLock());
    for (const FakePush& push : FakeDataSourceConfig::Get().m_pushes)
    {
        if ((push.m_parameterSet != in_set) || (push.m_parameter != in_parameter) || push.m_isNull ||
            push.m_isDefault)
        {
            continue;
        }
        cell.m_isNull = false;
        cell.m_bytes += push.m_bytes;
    }
    return cell;
}

FakeCell MakeCell(std::uint64_t in_set, IParameterSource& in_source)
{
    // Has to be asked first, since a pushed value has no input data to read and its bytes are
    // found among the recorded pushes.
    if (in_source.IsPushedValue())
    {
        return JoinPushes(in_set, in_source.GetParameterNumber());
    }
    if (in_source.IsInputDefaultValue() || in_source.IsNull())
    {
        return FakeCell();
    }
    std::uint32_t length = 0;
    const void* data = in_source.GetInputData(length);
    // Built with the explicit length, so that zero bytes inside binary or wide data are kept. A
    // null pointer is answered as NULL because std::string cannot be built from one.
    return (nullptr == data) ? FakeCell() : FakeCell(std::string(static_cast<const char*>(data), length));
}

}  // namespace

bool FakeEchoQuery::IsEcho(const std::string& in_query)
{
    const std::size_t length = sizeof(ECHO_PREFIX) - 1;
    // The prefix must be the whole text or be followed by a space: "ECHO" and "ECHO ?" pass,
    // "ECHOES" does not. The character after the prefix is looked at only when the text is longer
    // than it.
    return StartsWith(in_query, ECHO_PREFIX) && ((in_query.size() == length) || (' ' == in_query[length]));
}

std::vector<FakeEchoQuery::Declaration> FakeEchoQuery::Parse() const
{
    // Cuts off the prefix without checking it, so the text must be one that IsEcho accepts.
    // Declare and GetNumParams each parse afresh, and either throws on a malformed item.
    const std::string items =
        TrimSpaces(m_query.GetAsAnsiString(Support::ENC_UTF8).substr(sizeof(ECHO_PREFIX) - 1));
    std::vector<Declaration> declarations;
    // A plain "ECHO" declares no parameters. Without this check SplitItems would return one empty
    // item and ParseItem would throw.
    if (items.empty())
    {
        return declarations;
    }
    for (const std::string& item : SplitItems(items))
    {
        declarations.push_back(ParseItem(item));
    }
    return declarations;
}

void FakeEchoQuery::Prepare()
{
    // The pushes are shared through the configuration, and JoinPushes tells them apart only by set
    // and parameter number. Ones left from an earlier statement would be joined in front of the
    // new value.
    const std::lock_guard<std::mutex> lock(FakeDataSourceConfig::RecordsLock());
    FakeDataSourceConfig::Get().m_pushes.clear();
}

void FakeEchoQuery::Declare(IParameterManager& io_manager)
{
    // The whole text is parsed before the first parameter is registered, so a bad item throws with
    // none registered. Parameters are numbered from 1.
    const std::vector<Declaration> declarations = Parse();
    for (std::size_t i = 0; i < declarations.size(); ++i)
    {
        DeclareOne(declarations[i], *io_manager.RegisterParameter(static_cast<std::uint16_t>(i + 1)));
    }
}

std::uint16_t FakeEchoQuery::GetNumParams()
{
    return static_cast<std::uint16_t>(Parse().size());
}

// Reads its values itself: the configuration records none of an ECHO's.
void FakeEchoQuery::Execute(FakeExecution& io_execution)
{
    IParameterSetIter* inputIter = io_execution.GetInputIter();
    std::vector<std::vector<FakeCell>> rows;
    // The first set's values describe every set's: their types do not change between sets.
    std::vector<std::unique_ptr<Support::SqlTypeMetadata>> types;
    std::vector<std::uint32_t> longest;
    // Without an input iterator the loop is skipped, and the result has neither rows nor columns.
    while ((nullptr != inputIter) && inputIter->Next())
    {
        std::vector<IParameterSource*> sources;
        inputIter->GetParameterSet()->GetParamSources(sources);
        // Starts where the types already known end, so the first set fills the list and later sets
        // of the same size add nothing. Each type is cloned because the columns take ownership of
        // it.
        for (std::size_t i = types.size(); i < sources.size(); ++i)
        {
            types.emplace_back(TypeOf(*sources[i]).Clone());
        }
        rows.emplace_back();
        // Resizing keeps the maxima of earlier sets and zeroes new entries only. Values of 2 and
        // then 5 bytes leave 5 for that column.
        longest.resize(sources.size(), 0);
        for (std::size_t i = 0; i < sources.size(); ++i)
        {
            rows.back().push_back(MakeCell(inputIter->GetParameterSetIndex(), *sources[i]));
            longest[i] = std::max(longest[i], static_cast<std::uint32_t>(rows.back().back().m_bytes.size()));
        }
    }
    // Built after the loop because a column's width depends on its longest value over all sets.
    // Releasing a type gives it to the column and leaves types[i] null.
    std::unique_ptr<DSIResultSetColumns> columns(new DSIResultSetColumns());
    for (std::size_t i = 0; i < types.size(); ++i)
    {
        columns->AddColumn(MakeColumn(static_cast<std::uint16_t>(i + 1), types[i].release(), longest[i]));
    }
    io_execution.SucceedEverySet();
    // Cleared first, so that the echoed rows are the only result of this execution.
    io_execution.GetResults().Clear();
    io_execution.GetResults().AddResult(new FakeTypedResultSet(std::move(columns), rows));
}

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
