/*
 * Exercises the result list, the two simple kinds of result, and the behaviour that the result and
 * executor interfaces supply by default. Small local classes implement just enough of the
 * interfaces to be passed in, and record moves, closing and destruction for the checks. Many calls
 * that have to fail run through a helper that catches the DSIException, whose key and parameters
 * are then compared. Results are created with new and handed to a list, which deletes them on
 * clearing or at its own end, so a test keeps plain pointers merely to compare.
 */
#include "DSI/Client/DSIResults.h"
#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "DSI/DSIException.h"
#include "DSI/IColumn.h"
#include "DSI/IParameters.h"
#include "DSI/IQueryExecutor.h"
#include "Support/SupportExceptions.h"
#include "fakes/DSI/FakeWarningListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace Orlek::DSI;
using Orlek::Support::ErrorException;
using Orlek::Support::orlek_wstring;

namespace
{

// The largest 64-bit value marks a row count that is not known, so a count of that size is treated
// as none.
const std::uint64_t NO_ROW_COUNT = std::numeric_limits<std::uint64_t>::max();

std::string Key(const ErrorException& in_exception)
{
    return in_exception.GetMessageKeyOrText().GetAsAnsiString(Orlek::Support::ENC_UTF8);
}

std::vector<std::string> Params(const ErrorException& in_exception)
{
    std::vector<std::string> params;
    for (const orlek_wstring& param : in_exception.GetMessageParams())
    {
        params.push_back(param.GetAsAnsiString(Orlek::Support::ENC_UTF8));
    }
    return params;
}

// Runs the call and gives the DSIException it throws.
ErrorException Thrown(const std::function<void()>& in_call)
{
    try
    {
        in_call();
    }
    catch (const DSIException& e)
    {
        return e;
    }
    // ADD_FAILURE records the failure and carries on, so a value is still needed; its key none
    // does not match what callers expect.
    ADD_FAILURE() << "no DSIException";
    return ErrorException(Orlek::Support::DIAG_GENERAL_ERROR, 0, orlek_wstring(L"none"));
}

// Only the count is real. GetColumn gives null, so this suits code that asks how many columns
// there are and not for their metadata.
class CountingColumns : public IColumns
{
public:
    explicit CountingColumns(std::uint16_t in_count) : m_count(in_count) {}
    IColumn* GetColumn(std::uint16_t) override { return nullptr; }
    std::uint16_t GetColumnCount() override { return m_count; }
    void LogColumns(Orlek::Support::ILogger*) override {}

private:
    std::uint16_t m_count;
};

// A row set of a number of empty rows; counts destructions.
class RowSet : public DSISimpleResultSet
{
public:
    // There are 5 columns whatever the number of rows, so 0 to 4 are the valid column indexes. The
    // counter is borrowed and has to outlive the object; null means no counting.
    RowSet(std::int32_t in_rows, int* io_destroyed = nullptr)
        : m_columns(5), m_rows(in_rows), m_moves(0), m_closed(false), m_destroyed(io_destroyed)
    {
    }
    ~RowSet() override
    {
        if (nullptr != m_destroyed)
        {
            ++*m_destroyed;
        }
    }
    bool RetrieveData(std::uint16_t, Orlek::Support::SqlData*, std::int64_t, std::int64_t) override
    {
        return false;
    }
    bool HasRowCount() override { return false; }
    IColumns* GetSelectColumns() override { return &m_columns; }

    std::int32_t m_columnsAsked = 0;
    CountingColumns m_columns;
    std::int32_t m_rows;
    std::int32_t m_moves;
    bool m_closed;

protected:
    void DoCloseCursor() override { m_closed = true; }
    // Counts each call, the failing one too: with 2 rows, calls one and two give true, the third
    // gives false and m_moves is 3.
    bool MoveToNextRow() override { return ++m_moves <= m_rows; }

private:
    int* m_destroyed;
};

}  // namespace

TEST(DSIResultsTest, EmptyListHasNoCurrentResult)
{
    DSIResults results;
    EXPECT_EQ(nullptr, results.GetCurrentResult());
    EXPECT_FALSE(results.Next());
    EXPECT_EQ(0, results.GetResultsCount());
    std::uint64_t parameterSet = 77;
    EXPECT_FALSE(results.GetSourceParameterSet(parameterSet));
    EXPECT_EQ(77u, parameterSet);
}

TEST(DSIResultsTest, StepsThroughTwoResultsAndResets)
{
    // Lives outside the block because the row sets write to it when the list is destroyed at the
    // block's end.
    int destroyed = 0;
    {
        DSIResults results;
        RowSet* first = new RowSet(0, &destroyed);
        DSISimpleRowCountResult* second = new DSISimpleRowCountResult(3);
        results.AddResult(first);
        results.AddResult(second);
        EXPECT_EQ(2, results.GetResultsCount());

        EXPECT_EQ(first, results.GetCurrentResult());
        std::uint64_t parameterSet = 9;
        // Gives false as for an empty list, but sets the output to 0 here, so the return value and
        // not the output tells whether a set is known.
        EXPECT_FALSE(results.GetSourceParameterSet(parameterSet));
        EXPECT_EQ(0u, parameterSet);

        EXPECT_TRUE(results.Next());
        EXPECT_EQ(second, results.GetCurrentResult());
        // Stepping off the end leaves no current result, and further calls stay there until Reset
        // goes back to the first one.
        EXPECT_FALSE(results.Next());
        EXPECT_EQ(nullptr, results.GetCurrentResult());
        EXPECT_FALSE(results.Next());

        results.Reset();
        EXPECT_EQ(first, results.GetCurrentResult());

        results.Clear();
        // Clear deletes the results; second is no RowSet, so only first is counted. The list can
        // be filled again, and its destructor deletes what it then holds.
        EXPECT_EQ(1, destroyed);
        EXPECT_EQ(0, results.GetResultsCount());
        results.AddResult(new RowSet(0, &destroyed));
    }
    EXPECT_EQ(2, destroyed);
}

TEST(DSISimpleRowCountResultTest, CountsAndMissingCounts)
{
    DSISimpleRowCountResult unknown(NO_ROW_COUNT);
    EXPECT_FALSE(unknown.HasRowCount());
    std::uint64_t count = 12;
    EXPECT_FALSE(unknown.GetRowCount(count));
    EXPECT_EQ(12u, count);

    unknown.SetRowCount(5);
    EXPECT_TRUE(unknown.HasRowCount());
    EXPECT_TRUE(unknown.GetRowCount(count));
    EXPECT_EQ(5u, count);

    // The flag overrides the value: a real count of 5 is hidden when it is false, and the output
    // stays untouched.
    unknown.SetRowCount(5, false);
    EXPECT_FALSE(unknown.HasRowCount());
    count = 1;
    EXPECT_FALSE(unknown.GetRowCount(count));
    EXPECT_EQ(1u, count);

    EXPECT_EQ(ROW_COUNT, unknown.GetResultType());
    EXPECT_EQ(nullptr, unknown.GetSelectColumns());
    EXPECT_EQ(0, unknown.GetExecutedSQLInfo().GetCode());
    EXPECT_TRUE(unknown.GetExecutedSQLInfo().GetDescription().IsEmpty());
}

TEST(DSISimpleRowCountResultTest, CursorAndDataOperationsFail)
{
    DSISimpleRowCountResult result(1);
    const std::string notOnRowCount = "CannotPerformCursorOrDataRetrievalOperationOnRowCountResult";
    // The rows share one result, which is possible because each call throws. Marking a cell and
    // bulk fetching have keys of their own; the cursor and data calls share one.
    const struct
    {
        const char* m_name;
        std::function<void()> m_call;
        std::string m_key;
    } cases[] = {
        {"CloseCursor", [&] { result.CloseCursor(); }, notOnRowCount},
        {"SetDataNeeded", [&] { result.SetDataNeeded(0, true); }, notOnRowCount},
        {"GetDataNeeded", [&] { result.GetDataNeeded(0); }, notOnRowCount},
        {"RetrieveData", [&] { result.RetrieveData(0, nullptr, 0, -1); }, notOnRowCount},
        {"SetCursorType", [&] { result.SetCursorType(DSI_FORWARD_ONLY); }, notOnRowCount},
        {"SetFetchRowsetSize", [&] { result.SetFetchRowsetSize(1); }, notOnRowCount},
        {"Move", [&] { result.Move(DSI_DIR_NEXT, 0); }, notOnRowCount},
        {"MarkCell", [&] { result.MarkCell(0); }, "CellmarkingNotSupported"},
        {"BulkFetch", [&] { result.BulkFetch(1, std::vector<IBulkProcessor*>()); }, "FuncNotSupported"},
    };
    for (const auto& entry : cases)
    {
        const ErrorException e = Thrown(entry.m_call);
        EXPECT_EQ(entry.m_key, Key(e)) << entry.m_name;
        EXPECT_EQ(Orlek::Support::DSI_ERROR, e.GetComponentId()) << entry.m_name;
        EXPECT_EQ(Orlek::Support::DIAG_GENERAL_ERROR, e.GetStateKey()) << entry.m_name;
        EXPECT_TRUE(e.GetMessageParams().empty()) << entry.m_name;
    }
    std::set<std::uint32_t> columns{1, 2};
    EXPECT_FALSE(result.IsBulkFetchSupported(columns));
    EXPECT_EQ(2u, columns.size());
}

TEST(DSISimpleResultSetTest, MovesOnlyForward)
{
    RowSet rows(2);
    // For DSI_DIR_NEXT the offset has no effect: 99 and -4 each move by one row.
    EXPECT_TRUE(rows.Move(DSI_DIR_NEXT, 99));
    EXPECT_TRUE(rows.Move(DSI_DIR_NEXT, -4));
    EXPECT_FALSE(rows.Move(DSI_DIR_NEXT, 0));

    for (DSIDirection direction :
         {DSI_DIR_FIRST, DSI_DIR_LAST, DSI_DIR_PRIOR, DSI_DIR_ABSOLUTE, DSI_DIR_RELATIVE})
    {
        const ErrorException e = Thrown([&] { rows.Move(direction, 0); });
        EXPECT_EQ("ResultSetTraverseDirNotSupported", Key(e));
        EXPECT_EQ(std::vector<std::string>{std::to_string(static_cast<int>(direction))}, Params(e));
    }
    // Two rows and the end make 3 moves; the five refused directions were rejected before
    // MoveToNextRow was called.
    EXPECT_EQ(3, rows.m_moves);
}

TEST(DSISimpleResultSetTest, CursorTypesCellMarkingAndBulkFetch)
{
    RowSet rows(1);
    rows.SetCursorType(DSI_FORWARD_ONLY);
    for (DSICursorType type : {DSI_STATIC, DSI_KEYSET_DRIVEN, DSI_DYNAMIC})
    {
        const ErrorException e = Thrown([&] { rows.SetCursorType(type); });
        EXPECT_EQ("CursorTypeNotSupported", Key(e));
        EXPECT_EQ(std::vector<std::string>{std::to_string(static_cast<int>(type))}, Params(e));
    }
    rows.SetFetchRowsetSize(100);
    EXPECT_EQ("CellmarkingNotSupported", Key(Thrown([&] { rows.MarkCell(1); })));
    EXPECT_EQ("FuncNotSupported", Key(Thrown([&] { rows.BulkFetch(10, std::vector<IBulkProcessor*>()); })));
    std::set<std::uint32_t> columns{3};
    EXPECT_FALSE(rows.IsBulkFetchSupported(columns));
    EXPECT_EQ(1u, columns.size());
    EXPECT_EQ(RESULT_SET, rows.GetResultType());
    rows.CloseCursor();
    EXPECT_TRUE(rows.m_closed);
}

TEST(DSISimpleResultSetTest, DataNeededFlagsSizeToTheColumns)
{
    RowSet rows(0);
    // Reading before any flag is set gives false. Flags cover the columns that GetSelectColumns
    // reports, here 0 to 4, so 4 is the highest index allowed.
    EXPECT_FALSE(rows.GetDataNeeded(0));
    EXPECT_FALSE(rows.GetDataNeeded(4));
    rows.SetDataNeeded(4, true);
    EXPECT_TRUE(rows.GetDataNeeded(4));
    EXPECT_FALSE(rows.GetDataNeeded(3));
    rows.SetDataNeeded(4, false);
    EXPECT_FALSE(rows.GetDataNeeded(4));
    rows.CloseCursor();
    rows.SetDataNeeded(0, true);
    EXPECT_TRUE(rows.GetDataNeeded(0));
}

TEST(DSISimpleResultSetDeathTest, DataNeededBeyondTheColumnsIsABrokenInvariant)
{
    RowSet rows(0);
    // With 5 columns, index 5 is the first one outside. EXPECT_DEATH runs the call in a child
    // process, so the abort does not end the test run, and matches its error output against the
    // pattern; the backslashes keep the brackets literal.
    EXPECT_DEATH(rows.SetDataNeeded(5, true), "m_dataNeededColumns.size\\(\\) > in_column");
}

namespace
{

// An executor that only lends a result list, for the interface defaults.
class ListExecutor : public IQueryExecutor
{
public:
    // The list is borrowed and not deleted here, and it may be null; otherwise it has to outlive
    // the executor.
    explicit ListExecutor(IResults* in_results) : m_results(in_results) {}
    void CancelExecute() override {}
    void ClearCancel() override {}
    void PopulateParameters(IParameterManager*) override {}
    void PushParamData(std::uint64_t, IParameterSource*) override {}
    void FinalizePushedParamData() override {}
    void Execute(Orlek::Support::IWarningListener*, IParameterSetIter*, IParameterSetIter*,
                 IParameterSetStatusSet*) override
    {
    }
    // Overriding this form hides the base's GetResults overload that takes a Result, so the using
    // line brings it back for the wrapper test.
    IResults* GetResults() override { return m_results; }
    using IQueryExecutor::GetResults;
    std::uint16_t GetNumParams() override { return 0; }
    bool IsBulkExecuteSupported(std::uint64_t, std::vector<IBulkParameterProcessor*>&) override
    {
        return false;
    }
    void ExecuteBulk(Orlek::Support::IWarningListener&, std::vector<IBulkParameterProcessor*>&,
                     IParameterSetIter&, IParameterSetStatusSet&) override
    {
    }

private:
    IResults* m_results;
};

class NoParameterSets : public IParameterSetIter
{
public:
    bool Next() override { return false; }
    IParameterSet* GetParameterSet() override { return nullptr; }
    std::uint64_t GetParameterSetIndex() override { return 0; }
    std::uint64_t GetParameterSetCount() override { return 0; }
    bool IsEmpty() override { return true; }
};

class NoStatuses : public IParameterSetStatusSet
{
public:
    DSIParamSetStatus GetStatus(std::uint64_t) override { return static_cast<DSIParamSetStatus>(0); }
    void SetStatus(std::uint64_t, DSIParamSetStatus) override {}
    std::uint64_t GetStatusSetCount() const override { return 0; }
    bool IsEmpty() override { return true; }
};

}  // namespace

TEST(IQueryExecutorTest, PrepareMetadataComesFromARowSetOnly)
{
    // No list, an empty list and a list that starts with a row count all give null. A row set
    // gives the very pointer that its GetSelectColumns returns.
    ListExecutor none(nullptr);
    EXPECT_EQ(nullptr, none.GetPrepareMetadata());

    DSIResults empty;
    ListExecutor nothing(&empty);
    EXPECT_EQ(nullptr, nothing.GetPrepareMetadata());

    DSIResults counts;
    counts.AddResult(new DSISimpleRowCountResult(1));
    ListExecutor counting(&counts);
    EXPECT_EQ(nullptr, counting.GetPrepareMetadata());

    DSIResults rows;
    RowSet* rowSet = new RowSet(1);
    rows.AddResult(rowSet);
    ListExecutor selecting(&rows);
    EXPECT_EQ(&rowSet->m_columns, selecting.GetPrepareMetadata());
}

TEST(IQueryExecutorTest, ResultsWrapperGivesTheFirstResultWithoutMoving)
{
    DSIResults list;
    RowSet* only = new RowSet(0);
    list.AddResult(only);
    ListExecutor executor(&list);

    IQueryExecutor::Result kind = IQueryExecutor::RESULT_NO_RESULTS;
    // The caller owns the wrapper, while the results it hands out still belong to the list.
    std::unique_ptr<IQueryExecutor::Results> results(executor.GetResults(kind));
    EXPECT_EQ(IQueryExecutor::RESULT_RESULTS, kind);
    std::uint64_t count = 0;
    EXPECT_TRUE(results->GetResultsCount(count));
    EXPECT_EQ(1u, count);
    Fake::FakeWarningListener listener;
    NoParameterSets iter;
    NoStatuses status;
    // The first call gives the list's first result and does not step over it; the second steps on
    // and finds nothing.
    EXPECT_EQ(only, results->Next(listener, iter, status));
    EXPECT_EQ(nullptr, results->Next(listener, iter, status));
    EXPECT_TRUE(listener.m_errors.empty());

    // Without a list there is still a wrapper to call, whose methods answer false or null.
    ListExecutor none(nullptr);
    std::unique_ptr<IQueryExecutor::Results> empty(none.GetResults(kind));
    EXPECT_FALSE(empty->GetResultsCount(count));
    EXPECT_FALSE(empty->GetSourceParameterSet(count));
    EXPECT_EQ(nullptr, empty->Next(listener, iter, status));
}

TEST(IQueryExecutorTest, PushedParametersAreNotRequestedByDefault)
{
    ListExecutor executor(nullptr);
    EXPECT_EQ(PUSHED_PARAM_MODE_NONE, executor.GetPushedParamMode());
    std::uint64_t parameterSet = 0;
    std::uint16_t parameter = 0;
    try
    {
        executor.GetNextPushedParamRequested(parameterSet, parameter);
        FAIL() << "no exception";
    }
    catch (const Orlek::Support::InvalidOperationException& e)
    {
        EXPECT_EQ("InvalidOperation", Key(e));
        EXPECT_EQ(Orlek::Support::DSI_ERROR, e.GetComponentId());
        EXPECT_EQ(Orlek::Support::DIAG_GENERAL_ERROR, e.GetStateKey());
        ASSERT_EQ(3u, e.GetMessageParams().size());
        EXPECT_EQ("GetNextPushedParamRequested", Params(e)[0]);
    }
}

namespace
{

// A result whose row count comes only through the no-argument form.
class CountingResult : public DSIRowCountResult
{
public:
    // GetRowCount() is overridden and the out-parameter form is taken from the base through the
    // using line, so the tests run the base's own logic on these two values.
    CountingResult(bool in_hasCount, std::uint64_t in_count) : m_hasCount(in_hasCount), m_count(in_count) {}
    bool HasRowCount() override { return m_hasCount; }
    std::uint64_t GetRowCount() override { return m_count; }
    using DSIRowCountResult::GetRowCount;

private:
    bool m_hasCount;
    std::uint64_t m_count;
};

// Claims a count without supplying one, so GetRowCount() falls through to the base, which throws
// InvalidOperationException.
class NoCountResult : public DSIRowCountResult
{
public:
    bool HasRowCount() override { return true; }
};

}  // namespace

TEST(IResultTest, RowCountDefaults)
{
    // Three ways through the base: no count, so the value 5 is not used; a count equal to
    // NO_ROW_COUNT, which is treated as none; and a real 7. The first two leave the output at 42.
    const struct
    {
        bool m_hasCount;
        std::uint64_t m_count;
        bool m_expected;
        std::uint64_t m_out;
    } cases[] = {{false, 5, false, 42}, {true, NO_ROW_COUNT, false, 42}, {true, 7, true, 7}};
    for (const auto& entry : cases)
    {
        CountingResult result(entry.m_hasCount, entry.m_count);
        std::uint64_t out = 42;
        EXPECT_EQ(entry.m_expected, result.GetRowCount(out));
        EXPECT_EQ(entry.m_out, out);
    }
    NoCountResult missing;
    try
    {
        missing.GetRowCount();
        FAIL() << "no exception";
    }
    catch (const Orlek::Support::InvalidOperationException& e)
    {
        EXPECT_EQ("InvalidOperation", Key(e));
        EXPECT_EQ(Orlek::Support::SUPPORT_ERROR, e.GetComponentId());
        EXPECT_EQ("GetRowCount()", Params(e).at(0));
    }
}
