// A bound column of a column-at-a-time fetch: lengths and indicators as the row-by-row path writes them, row
// diagnostics, truncations kept back for the rowset, and rowsets one after the other.
#include "ODBC/OdbcTestSupport.h"

#include "DSI/IEnvironment.h"
#include "ODBC/DataProcessing/SqlToCBulkConverterWrapper.h"
#include "ODBC/Environment/Environment.h"
#include "Support/ColumnSegment.h"
#include "Support/ConversionResult.h"
#include "Support/SqlCData.h"
#include "Support/SqlCTypeMetadataFactory.h"
#include "Support/SqlToCBulkConverter.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/SupportExceptions.h"
#include "Support/TDWGuid.h"
#include "Support/TypeConversionInfo.h"
#include "fakes/DSI/FakeBulkColumn.h"
#include "fakes/DSI/FakeBulkConnection.h"
#include "fakes/DSI/FakeBulkResultSet.h"

#include <sqlext.h>

#include <gtest/gtest.h>

#include <memory>

using Orlek::DSI::Fake::FakeBulkColumn;
using Orlek::DSI::Fake::FakeBulkConnection;
using Orlek::ODBC::DiagManager;
using Orlek::ODBC::SqlToCBulkConverterWrapper;
using namespace Orlek::Support;

namespace
{

// A scripted row: the length the converter leaves and what it posts.
struct ScriptedRow
{
    // Goes to the length buffer through io_targetLength and, cut to 32 bits, into the target, so a
    // test can compare what the converter left with what the wrapper stored.
    std::int64_t length;
    std::int32_t post;  // 0 nothing, 1 string truncation, 2 22003
};

// Writes the row's length as an int32 marker and leaves the scripted length.
class ScriptedRule
{
public:
    // The unnamed source length is ignored because each scripted row has the fixed size of
    // ScriptedRow. Length and marker are written before anything is posted, so a row that posts
    // still leaves both behind.
    void operator()(const void* in_source, std::int64_t, void* io_target, std::int64_t& io_targetLength,
                    IConversionListener& io_listener) const
    {
        ScriptedRow row;
        // Copied byte by byte because the source is an untyped pointer with no promised alignment
        // for a ScriptedRow.
        std::memcpy(&row, in_source, sizeof(row));
        // Set ahead of the null check, so the length is reported even when there is no target to
        // write to.
        io_targetLength = row.length;
        if (nullptr != io_target)
        {
            // The sign survives here: a scripted -12 shows as -12 in the values, while the length
            // buffers are expected to hold 12.
            const std::int32_t marker = static_cast<std::int32_t>(row.length);
            std::memcpy(io_target, &marker, sizeof(marker));
        }
        if (1 == row.post)
        {
            io_listener.Post(MAKE_STRING_TRUNCATION());
        }
        else if (2 == row.post)
        {
            io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_LARGE));
        }
    }
};

// Holds what a wrapper needs besides its buffers: type metadata, a diagnostics manager and a fake
// connection that supplies the converter factory. A test calls Script first if it wants
// ScriptedRule, then MakeWrapper, then feeds segments of a FakeBulkColumn to Process.
class SqlToCBulkConverterWrapperTest : public OdbcTest::EnvironmentTest
{
protected:
    void SetUp() override
    {
        OdbcTest::EnvironmentTest::SetUp();
        // The base SetUp has to come first, since the message source and the connection's parent
        // are both taken from the environment it provides.
        m_diagnostics.reset(new DiagManager(Env().GetDSIEnvironment().GetMessageSource(), orlek_wstring(""),
                                            orlek_wstring("")));
        m_connection.reset(new FakeBulkConnection(&Env().GetDSIEnvironment()));
        // ScriptedRule never looks at the types, so the pair GUID to SQL_C_SLONG matters just in
        // tests that use the connection's own factory.
        m_sqlMetadata.reset(m_sqlFactory.CreateNewSqlTypeMetadata(SQL_GUID));
        m_cData.reset(new SqlCData(&m_cFactory, SQL_C_SLONG));
    }

    // Connection and diagnostics were built on the environment, so they are released before the
    // base class takes it down.
    void TearDown() override
    {
        m_connection.reset();
        m_diagnostics.reset();
        OdbcTest::EnvironmentTest::TearDown();
    }

    // Makes the factory answer every type pair with ScriptedRule. It must run before a wrapper is
    // made, because the constructor is handed the factory and already fails there when a pair has
    // no converter.
    void Script()
    {
        m_connection->SetScriptedFactory(
            [](const SqlTypeMetadata&, const SqlCTypeMetadata&) {
                return AutoPtr<ISqlToCBulkConverter>(
                    new SqlToCBulkConverter<ScriptedRule>(4, ScriptedRule()));
            });
    }

    // Builds a wrapper for column index 0, which diagnostics report as column 1. Target elements
    // are 4 bytes and 4 bytes apart, lengths and indicators 8 bytes apart. Either of those two
    // pointers may be null, or both may be the same. The wrapper refers to fixture members, so it
    // has to be gone before TearDown.
    std::unique_ptr<SqlToCBulkConverterWrapper> MakeWrapper(void* in_target, std::int64_t* in_lengths,
                                                            std::int64_t* in_indicators)
    {
        return std::unique_ptr<SqlToCBulkConverterWrapper>(new SqlToCBulkConverterWrapper(
            0, *m_sqlMetadata, *m_cData->GetMetadata(), in_target, 4, 4, in_lengths, in_indicators, 8,
            *m_diagnostics, *m_connection->GetTypeConversionInfo(),
            *m_connection->GetSqlToCBulkConverterFactory()));
    }

    SQLLEN Field(SQLSMALLINT in_record, SQLSMALLINT in_field)
    {
        // ODBC defines the row number as a SQLLEN but the column number as a 32-bit SQLINTEGER.
        // Starting from zero keeps the upper bytes clear when just four are written, which gives
        // the right value on a little-endian machine.
        SQLLEN value = 0;
        EXPECT_EQ(SQL_SUCCESS, m_diagnostics->SQLGetDiagFieldW(in_record, in_field, &value, 0, nullptr));
        return value;
    }

    // The factories stand before the objects made with them. Members are destroyed in reverse
    // order, so m_cData, which was given a pointer to m_cFactory, goes first.
    SqlTypeMetadataFactory m_sqlFactory;
    SqlCTypeMetadataFactory m_cFactory;
    std::unique_ptr<SqlTypeMetadata> m_sqlMetadata;
    std::unique_ptr<SqlCData> m_cData;
    std::unique_ptr<DiagManager> m_diagnostics;
    std::unique_ptr<FakeBulkConnection> m_connection;
};

// Builds a column of scripted rows. in_nullRows holds zero-based indexes, so {1} makes the second
// row NULL. A NULL row still needs an entry in in_rows to hold its place, but the content of that
// entry is not used.
FakeBulkColumn Rows(const std::vector<ScriptedRow>& in_rows, const std::vector<std::size_t>& in_nullRows = {})
{
    FakeBulkColumn column(sizeof(ScriptedRow));
    for (std::size_t i = 0; i < in_rows.size(); ++i)
    {
        bool isNull = false;
        for (std::size_t nullRow : in_nullRows)
        {
            isNull = isNull || nullRow == i;
        }
        if (isNull)
        {
            column.AddNull();
        }
        else
        {
            column.Add(in_rows[i]);
        }
    }
    return column;
}

}  // namespace

// Row 1 a value, row 2 NULL, row 3 a length of -12 from the converter.
TEST_F(SqlToCBulkConverterWrapperTest, LengthsAndIndicatorsAsTheRowByRowPathWritesThem)
{
    struct Case
    {
        const char* name;
        bool hasLengths;
        bool hasIndicators;
        // The indicator pointer is the length pointer, so one array has to carry both the length
        // and the NULL mark.
        bool isShared;
        std::vector<std::int64_t> lengths;
        std::vector<std::int64_t> indicators;
        // True exactly for the cases without an indicator buffer, where a NULL cannot be reported
        // to the application.
        bool nullIsAnError;
    };
    // A fill value that no scripted row produces; finding it afterwards proves that the wrapper
    // did not write there.
    const std::int64_t U = 555;
    // With separate arrays a NULL gives length 0 and SQL_NULL_DATA as indicator, and a value gives
    // its length and indicator 0. With a shared array the length wins for a value, so row 1 reads
    // 7 and not 0. The -12 of row 3 is stored as 12 wherever lengths are wanted.
    const Case cases[] = {
        {"shared", true, true, true, {7, SQL_NULL_DATA, 12}, {7, SQL_NULL_DATA, 12}, false},
        {"separate", true, true, false, {7, 0, 12}, {0, SQL_NULL_DATA, 0}, false},
        {"lengths only", true, false, false, {7, 0, 12}, {U, U, U}, true},
        {"indicators only", false, true, false, {U, U, U}, {0, SQL_NULL_DATA, 0}, false},
        {"neither", false, false, false, {U, U, U}, {U, U, U}, true},
    };
    Script();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases post to the same manager, so without this the record counts below would
        // include the previous case.
        m_diagnostics->Clear();
        FakeBulkColumn column = Rows({{7, 0}, {0, 0}, {-12, 0}}, {1});
        std::vector<std::int32_t> values(3, -1);
        std::vector<std::int64_t> lengths(3, U);
        std::vector<std::int64_t> indicators(3, U);
        std::int64_t* lengthPtr = c.hasLengths ? lengths.data() : nullptr;
        std::int64_t* indicatorPtr = c.isShared ? lengthPtr : (c.hasIndicators ? indicators.data() : nullptr);
        std::unique_ptr<SqlToCBulkConverterWrapper> wrapper =
            MakeWrapper(values.data(), lengthPtr, indicatorPtr);
        // The NULL row counts as processed even in the cases where it ends in error.
        EXPECT_EQ(3u, wrapper->Process(column.Fixed()));
        EXPECT_EQ(c.lengths, lengths);
        // In the shared case the separate indicators array is never handed over, so the lengths
        // array is checked in its place.
        EXPECT_EQ(c.isShared ? c.lengths : c.indicators, c.isShared ? lengths : indicators);
        // The -1 left in the second element shows that a NULL does not touch the target.
        EXPECT_EQ((std::vector<std::int32_t>{7, -1, -12}), values);
        if (c.nullIsAnError)
        {
            // Rows are numbered from 1 here, so the NULL at index 1 is row 2.
            EXPECT_EQ(std::set<std::uint64_t>{2}, wrapper->GetListener().GetErrorRows());
            ASSERT_EQ(1, m_diagnostics->GetRecordCount());
            // 22002 is ODBC's state for a NULL that met no indicator variable.
            EXPECT_EQ("22002", OdbcTest::ReadDiagRec(*m_diagnostics, 1).m_state);
            EXPECT_EQ(2, Field(1, SQL_DIAG_ROW_NUMBER));
            EXPECT_EQ(1, Field(1, SQL_DIAG_COLUMN_NUMBER));
        }
        else
        {
            EXPECT_TRUE(wrapper->GetListener().GetErrorRows().empty());
            EXPECT_EQ(0, m_diagnostics->GetRecordCount());
        }
    }
}

// Rows 2 and 7 truncate and row 5 is out of range. After Process just the error is a diagnostic
// record; the truncations sit in the listener until they are drained and posted together.
TEST_F(SqlToCBulkConverterWrapperTest, TruncationsWaitForTheRowsetAndErrorsPostAtOnce)
{
    Script();
    // The posts are set by index, so 1, 4 and 6 become rows 2, 5 and 7 in the checks.
    std::vector<ScriptedRow> rows(8, ScriptedRow{4, 0});
    rows[1].post = 1;
    rows[6].post = 1;
    rows[4].post = 2;
    FakeBulkColumn column = Rows(rows);
    std::vector<std::int32_t> values(8, -1);
    std::vector<std::int64_t> lengths(8, 0);
    std::unique_ptr<SqlToCBulkConverterWrapper> wrapper =
        MakeWrapper(values.data(), lengths.data(), lengths.data());
    EXPECT_EQ(8u, wrapper->Process(column.Fixed()));

    // The warning rows are already known at this point, although no 01004 record exists yet.
    EXPECT_EQ((std::set<std::uint64_t>{2, 7}), wrapper->GetListener().GetWarningRows());
    EXPECT_EQ(std::set<std::uint64_t>{5}, wrapper->GetListener().GetErrorRows());
    ASSERT_EQ(1, m_diagnostics->GetRecordCount());
    EXPECT_EQ("22003", OdbcTest::ReadDiagRec(*m_diagnostics, 1).m_state);
    EXPECT_EQ(5, Field(1, SQL_DIAG_ROW_NUMBER));

    std::vector<DiagManager::CellCoordinate> cells;
    // Draining hands the cells over and empties the cache, so a caller has to post what it gets or
    // the warnings are lost.
    wrapper->GetListener().DrainCachedWarnings(cells);
    ASSERT_EQ(2u, cells.size());
    EXPECT_EQ(2, cells[0].m_row);
    EXPECT_EQ(7, cells[1].m_row);
    EXPECT_EQ(1, cells[0].m_column);
    m_diagnostics->PostTruncationWarnings(cells.data(), cells.size());
    // Records read back in row order, not in order of posting: the warning of row 2 comes before
    // the error of row 5, which was posted earlier.
    EXPECT_EQ((std::vector<std::string>{"01004", "22003", "01004"}), OdbcTest::ReadStates(*m_diagnostics));
    // Emptied first so that the check below sees only what the second drain adds.
    cells.clear();
    wrapper->GetListener().DrainCachedWarnings(cells);
    EXPECT_TRUE(cells.empty());
}

// A row the data source could not retrieve fails alone: the rows after it
// are still converted and the row is in error with HY000 at its row and
// column. (What its buffers hold is undefined, as for any row in error.)
TEST_F(SqlToCBulkConverterWrapperTest, ARetrievalErrorFailsItsRowAndTheSegmentGoesOn)
{
    Script();
    // The three kinds of retrieval error the loop asks the fake for must all lead to the same
    // result.
    for (int which = 0; which < 3; ++which)
    {
        SCOPED_TRACE(which);
        m_diagnostics->Clear();
        FakeBulkColumn column(sizeof(ScriptedRow));
        // The failing row lies between a plain row and a truncating one, so both the rows before
        // it and the handling of warnings after it are covered.
        column.Add(ScriptedRow{1, 0}).AddRetrievalError(which).Add(ScriptedRow{3, 1});
        std::vector<std::int32_t> values(3, -1);
        std::vector<std::int64_t> lengths(3, 9);
        std::vector<std::int64_t> indicators(3, 9);
        std::unique_ptr<SqlToCBulkConverterWrapper> wrapper =
            MakeWrapper(values.data(), lengths.data(), indicators.data());
        EXPECT_EQ(3u, wrapper->Process(column.Fixed()));
        EXPECT_EQ((std::vector<std::int32_t>{1, -1, 3}), values);
        // The length and indicator of row 2 go unchecked, as it is the row in error.
        EXPECT_EQ(1, lengths[0]);
        EXPECT_EQ(3, lengths[2]);
        // A truncated value is still a value, so its separate indicator is 0.
        EXPECT_EQ(0, indicators[2]);
        EXPECT_EQ(std::set<std::uint64_t>{2}, wrapper->GetListener().GetErrorRows());
        EXPECT_EQ(std::set<std::uint64_t>{3}, wrapper->GetListener().GetWarningRows());
        // One record and not two: the truncation of row 3 is marked as a warning row but still
        // waits in the listener.
        ASSERT_EQ(1, m_diagnostics->GetRecordCount());
        const OdbcTest::DiagRecordRead record = OdbcTest::ReadDiagRec(*m_diagnostics, 1);
        EXPECT_EQ("HY000", record.m_state);
        EXPECT_NE(std::string::npos, record.m_text.find("The data conversion algorithm failed."))
            << record.m_text;
        EXPECT_EQ(2, Field(1, SQL_DIAG_ROW_NUMBER));
        EXPECT_EQ(1, Field(1, SQL_DIAG_COLUMN_NUMBER));
    }
}

// Two segments fill one rowset one after the other; Reset starts the next rowset.
TEST_F(SqlToCBulkConverterWrapperTest, SegmentsContinueTheRowsetUntilReset)
{
    Script();
    // Rows 3 and 5 post 22003, one in the second segment and one after the reset.
    FakeBulkColumn column = Rows({{1, 0}, {2, 0}, {3, 2}, {4, 0}, {5, 2}});
    std::vector<std::int32_t> values(5, -1);
    std::vector<std::int64_t> lengths(5, 0);
    std::unique_ptr<SqlToCBulkConverterWrapper> wrapper =
        MakeWrapper(values.data(), lengths.data(), lengths.data());
    // The arguments are the first row and the row count, so this segment covers rows 1 and 2 of
    // the column.
    EXPECT_EQ(2u, wrapper->Process(column.Fixed(0, 2)));
    // The segment kind may change within a rowset; the wrapper goes on at index 2 whichever kind
    // comes next.
    EXPECT_EQ(2u, wrapper->Process(column.DataLength(2, 2)));
    // An empty segment yields 0 and writes nothing, so the fifth value keeps its -1.
    EXPECT_EQ(0u, wrapper->Process(column.Fixed(4, 0)));
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3, 4, -1}), values);
    EXPECT_EQ((std::vector<std::int64_t>{1, 2, 3, 4, 0}), lengths);
    // The failing row is the first of its segment but the third of the rowset, and the rowset's
    // number is the one reported.
    EXPECT_EQ(std::set<std::uint64_t>{3}, wrapper->GetListener().GetErrorRows());

    std::vector<std::int32_t> next(2, -1);
    std::vector<std::int64_t> nextLengths(2, 0);
    // Gives the wrapper new buffers, forgets the error rows and starts counting at row 1 again.
    // The converter stays, so no new wrapper is needed for each rowset.
    wrapper->Reset(next.data(), 4, 4, nextLengths.data(), nextLengths.data(), 8);
    EXPECT_TRUE(wrapper->GetListener().GetErrorRows().empty());
    // Row 5 of the column becomes row 1 of the new rowset: it lands in next[0] and its error is
    // reported for row 1.
    EXPECT_EQ(1u, wrapper->Process(column.Fixed(4, 1)));
    EXPECT_EQ(5, next[0]);
    EXPECT_EQ(std::set<std::uint64_t>{1}, wrapper->GetListener().GetErrorRows());
    // After Reset the old buffers are no longer written.
    EXPECT_EQ(-1, values[4]);
}

// Script is not called, so the connection's own factory is asked for GUID to SQL_C_SLONG and has
// no converter for it.
TEST_F(SqlToCBulkConverterWrapperTest, PairWithoutABulkConverterIsRefusedWithItsTypeNames)
{
    std::int32_t value = 0;
    try
    {
        // The constructor itself throws, so a refused pair never leaves a half-built wrapper
        // behind.
        MakeWrapper(&value, nullptr, nullptr);
        ADD_FAILURE() << "no exception";
    }
    catch (const InvalidTypeConversionException& e)
    {
        EXPECT_EQ("DataConvAlgorithmNotSupported", e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8));
        // The second parameter names the C type; the first is left unchecked apart from being
        // there.
        ASSERT_EQ(2u, e.GetMessageParams().size());
        EXPECT_EQ("SQL_C_SLONG", e.GetMessageParams()[1].GetAsAnsiString(ENC_UTF8));
    }
}

// Through the connection's own factory: a GUID column into a C GUID array.
TEST_F(SqlToCBulkConverterWrapperTest, RealFactoryFillsAGuidColumn)
{
    // The fixture's C type is SQL_C_SLONG, so this test needs target metadata of its own. It also
    // calls the wrapper's constructor directly, because MakeWrapper is fixed to 4-byte elements.
    SqlCData guidTarget(&m_cFactory, SQL_C_GUID);
    guidTarget.GetMetadata()->SetOctetLength(16);
    TDWGuid guid;
    const std::string text = "12345678-9ABC-DEF0-0123-456789ABCDEF";
    guid.Set(text.data(), text.size(), true);
    FakeBulkColumn column;
    column.Add(guid).AddNull();
    std::vector<SQLGUID> values(2);
    // A pattern in every byte makes a write to the NULL row visible: its Data1 must still read
    // 0xCCCCCCCC at the end.
    std::memset(values.data(), 0xCC, sizeof(SQLGUID) * 2);
    std::vector<std::int64_t> lengths(2, 0);
    std::vector<std::int64_t> indicators(2, 0);
    SqlToCBulkConverterWrapper wrapper(0, *m_sqlMetadata, *guidTarget.GetMetadata(), values.data(), 16, 16,
                                       lengths.data(), indicators.data(), 8, *m_diagnostics,
                                       *m_connection->GetTypeConversionInfo(),
                                       *m_connection->GetSqlToCBulkConverterFactory());
    EXPECT_EQ(2u, wrapper.Process(column.Fixed()));
    // The first text group, 12345678, has to come out as a number in the machine's own byte order.
    EXPECT_EQ(0x12345678u, values[0].Data1);
    EXPECT_EQ((std::vector<std::int64_t>{16, 0}), lengths);
    EXPECT_EQ((std::vector<std::int64_t>{0, SQL_NULL_DATA}), indicators);
    EXPECT_EQ(0xCCCCCCCCu, values[1].Data1);
}

// The fake data source's bulk-capable result hands each wrapper its column, batch by batch.
TEST_F(SqlToCBulkConverterWrapperTest, BulkResultFillsTheWrappersBatchByBatch)
{
    Script();
    // Column one has a NULL in row 3 and column two truncates in row 4, so each wrapper's results
    // can be told from the other's.
    std::vector<Orlek::DSI::Fake::FakeBulkColumn> columns = {Rows({{1, 0}, {2, 0}, {3, 0}, {4, 0}}, {2}),
                                                             Rows({{5, 0}, {6, 0}, {7, 0}, {8, 1}})};
    for (bool isDataLength : {false, true})
    {
        SCOPED_TRACE(isDataLength ? "data-length segments" : "fixed-row-size segments");
        Orlek::DSI::Fake::FakeBulkResultSet result(columns, true);
        result.SetDataLengthSegments(isDataLength);
        // The first fetch delivers 3 rows and the second none, after which the remaining row
        // follows.
        result.SetBatches({3, 0});
        std::set<std::uint32_t> bound = {0, 1};
        EXPECT_TRUE(result.IsBulkFetchSupported(bound));

        std::vector<std::int32_t> first(10, -1);
        std::vector<std::int32_t> second(10, -1);
        std::vector<std::int64_t> firstLengths(10, 0);
        std::vector<std::int64_t> secondLengths(10, 0);
        std::unique_ptr<SqlToCBulkConverterWrapper> one =
            MakeWrapper(first.data(), firstLengths.data(), firstLengths.data());
        SqlToCBulkConverterWrapper two(1, *m_sqlMetadata, *m_cData->GetMetadata(), second.data(), 4, 4,
                                       secondLengths.data(), secondLengths.data(), 8, *m_diagnostics,
                                       *m_connection->GetTypeConversionInfo(),
                                       *m_connection->GetSqlToCBulkConverterFactory());
        // Processors stand in the order of their column indexes, 0 and then 1.
        const std::vector<Orlek::DSI::IBulkProcessor*> processors = {one.get(), &two};
        // Each request asks for what is left of a rowset of 10: 10, then 7 after three rows, 7
        // again after the empty batch, and 6 after the last row.
        EXPECT_EQ(3u, result.BulkFetch(10, processors));
        // An empty batch is not the end of the data, as the next fetch still brings a row.
        EXPECT_EQ(0u, result.BulkFetch(7, processors));
        EXPECT_EQ(1u, result.BulkFetch(7, processors));
        EXPECT_EQ(0u, result.BulkFetch(6, processors));
        EXPECT_EQ((std::vector<std::uint64_t>{10, 7, 7, 6}), result.GetBulkRequests());
        // One entry for each processor in each batch that has rows, 3 and 3, then 1 and 1; the
        // empty batches add none.
        EXPECT_EQ((std::vector<std::uint64_t>{3, 3, 1, 1}), result.GetProcessedRows());
        // No Reset comes between the batches, so the row of the later batch lands at index 3,
        // right after the first three.
        EXPECT_EQ((std::vector<std::int32_t>{1, 2, -1, 4, -1}),
                  std::vector<std::int32_t>(first.begin(), first.begin() + 5));
        EXPECT_EQ((std::vector<std::int64_t>{1, 2, SQL_NULL_DATA, 4, 0}),
                  std::vector<std::int64_t>(firstLengths.begin(), firstLengths.begin() + 5));
        EXPECT_EQ((std::vector<std::int32_t>{5, 6, 7, 8}),
                  std::vector<std::int32_t>(second.begin(), second.begin() + 4));
        // The truncating row is alone in its batch but counts as row 4, since numbering runs over
        // the whole rowset.
        EXPECT_EQ(std::set<std::uint64_t>{4}, two.GetListener().GetWarningRows());
        // Support is asked about once, by the call above; the fetches do not ask again.
        EXPECT_EQ(1u, result.GetBulkQuestions().size());
    }
}
