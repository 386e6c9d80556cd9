// Diagnostics of a handle: posting, ODBC record order, reading fields, ODBC 2 states.
#include "OdbcTestSupport.h"

#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/IEnvironment.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/IParameterSetMapper.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "fakes/DSI/CountingMessageSource.h"
#include "fakes/DSI/FakeDataSource.h"

#include <sqlext.h>

#include <gtest/gtest.h>

using OdbcTest::ReadDiagRec;
using OdbcTest::ReadStates;
using OdbcTest::WideBuffer;
using Orlek::ODBC::DiagManager;
using Orlek::Support::orlek_wstring;
using Orlek::Support::SQLState;

namespace
{

// Posts go into the environment's own Diag() and come back through the same record and field reads
// that an application makes. Record numbers in the helpers are therefore positions in the sorted
// list, counted from 1, not the order of posting.
class DiagManagerTest : public OdbcTest::EnvironmentTest
{
protected:
    // Chooses the warning or the error path by comparing the key with LAST_WARNING, so it relies
    // on the enumeration listing its warnings before its errors. Each post carries native code 7
    // and no column (-1). A row of -1, the default, means the record belongs to no row.
    void PostText(Orlek::Support::DiagState in_state, const char* in_text, std::int64_t in_row = -1)
    {
        if (in_state <= Orlek::Support::LAST_WARNING)
        {
            Diag().PostPreformattedWarning(in_state, 7, orlek_wstring(in_text), in_row, -1);
        }
        else
        {
            Diag().PostPreformattedError(in_state, 7, orlek_wstring(in_text), in_row, -1);
        }
    }

    // The variable must be a SQLLEN because that is the width ODBC writes for this field. A failed
    // read is recorded but does not stop the test. It returns 0, which matches none of the row
    // numbers expected here.
    SQLLEN ReadRowNumber(SQLSMALLINT in_record)
    {
        SQLLEN row = 0;
        EXPECT_EQ(SQL_SUCCESS, Diag().SQLGetDiagFieldW(in_record, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
        return row;
    }

    // The buffer size is passed in bytes, as ODBC counts it for this call, while the buffer itself
    // is made of 64 wide characters. A caller that expects something other than SQL_SUCCESS says
    // so in the last argument.
    std::string ReadStringField(SQLSMALLINT in_record, SQLSMALLINT in_field,
                                SQLRETURN in_expected = SQL_SUCCESS)
    {
        WideBuffer buffer(64);
        SQLSMALLINT length = -1;
        EXPECT_EQ(in_expected, Diag().SQLGetDiagFieldW(in_record, in_field, buffer.Data(),
                                                       static_cast<SQLSMALLINT>(buffer.ByteSize()), &length));
        return buffer.Text();
    }

    // ODBC passes an integer attribute inside the pointer argument, hence the cast. A failed
    // ASSERT leaves this helper only, and the calling test runs on.
    void SetODBCVersion(std::uintptr_t in_version)
    {
        ASSERT_EQ(SQL_SUCCESS,
                  Env().SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(in_version), 0));
    }
};

}  // namespace

TEST_F(DiagManagerTest, RecordsComeBackByRowWhateverTheirStates)
{
    // Rows are posted in the order 3, -1, 1 and must be read as -1, 1, 3. The warning sits on the
    // highest row and the error on none, so the row alone explains this order.
    PostText(Orlek::Support::DIAG_GENERAL_WARNING, "row three", 3);
    PostText(Orlek::Support::DIAG_GENERAL_ERROR, "no row", -1);
    PostText(Orlek::Support::DIAG_TRANSACTION_ROLLED_BACK, "row one", 1);
    EXPECT_EQ(-1, ReadRowNumber(1));
    EXPECT_EQ(1, ReadRowNumber(2));
    EXPECT_EQ(3, ReadRowNumber(3));
    // The text shows that whole records moved, not just their row numbers: record 1 is the one
    // posted second.
    EXPECT_EQ("no row", ReadDiagRec(Diag(), 1).m_text);
}

TEST_F(DiagManagerTest, WithinARowErrorsComeFirstThenODBCWarningsThenOthers)
{
    // All three share row -1, so only the state can decide the order. They are posted in exactly
    // the reverse of the expected one, which a list left unsorted would fail.
    PostText(Orlek::Support::DIAG_GENERAL_WARNING, "01000");
    PostText(Orlek::Support::DIAG_OPT_VAL_CHANGED, "01S02");
    PostText(Orlek::Support::DIAG_GENERAL_ERROR, "HY000");
    EXPECT_EQ((std::vector<std::string>{"HY000", "01S02", "01000"}), ReadStates(Diag()));

    Diag().Clear();
    // Between two errors the post order does not decide either: 25000 is posted second and read
    // first.
    PostText(Orlek::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "42000");
    PostText(Orlek::Support::DIAG_INVALID_TRANSACTION_STATE, "25000");
    EXPECT_EQ((std::vector<std::string>{"25000", "42000"}), ReadStates(Diag()));

    // A post after a read sorts the list again.
    Diag().Clear();
    PostText(Orlek::Support::DIAG_GENERAL_WARNING, "01000");
    // The reads between the posts matter. Each one leaves a list that has already been put in
    // order, and the next post has to make that order stale. Otherwise 08007, posted last, would
    // stay behind the two warnings.
    EXPECT_EQ((std::vector<std::string>{"01000"}), ReadStates(Diag()));
    PostText(Orlek::Support::DIAG_GENERAL_WARNING, "01000");
    EXPECT_EQ((std::vector<std::string>{"01000", "01000"}), ReadStates(Diag()));
    PostText(Orlek::Support::DIAG_CONN_FAILURE_DURING_TRANSACTION, "08007");
    EXPECT_EQ((std::vector<std::string>{"08007", "01000", "01000"}), ReadStates(Diag()));
}

// Refusals beside a run, however many, leave room for the run's own record, which comes first.
TEST_F(DiagManagerTest, RefusalsPostedAsideLeaveRoomForTheRunsOwnRecord)
{
    // Ten more refusals than the whole list could hold, so a limit on records put aside must take
    // effect before the loop ends.
    for (std::size_t i = 0; i < DiagManager::MAX_RECORDS + 10; ++i)
    {
        Orlek::Support::ErrorException refusal(true, Orlek::Support::DIAG_FUNC_SQNCE_ERR, 7, orlek_wstring("refused"));
        Diag().PostErrorAside(refusal);
    }
    // The number kept is measured instead of written down. The test needs it to be above 0 and
    // below 100, and the later check is relative to it, so the exact limit may change within those
    // bounds.
    const std::int32_t aside = Diag().GetRecordCount();
    EXPECT_GT(aside, 0);
    EXPECT_LT(aside, 100);
    Orlek::Support::ErrorException cancelled(true, Orlek::Support::DIAG_OPERATION_CANCELED, 7, orlek_wstring("cancelled"));
    Diag().PostError(cancelled);
    // One more than before: the run's own record was stored although the refusals had already
    // reached their limit.
    EXPECT_EQ(aside + 1, Diag().GetRecordCount());
    // HY008 was posted after all the refusals and still reads first, so a record of the run
    // outranks the ones posted beside it.
    EXPECT_EQ("HY008", ReadStates(Diag()).front());
    Diag().Clear();
}

// A run's start clears what a call that did not see the run posted, and keeps the refusals posted beside
// it; a record put aside once its call found the run ranks after the run's own.
TEST_F(DiagManagerTest, ARunsStartKeepsOnlyTheRecordsPostedBesideItAndAPutAsideRecordFollowsTheRuns)
{
    // Two errors, posted by different routes. The one from PostError disappears in
    // ClearAllButAside, while the one from PostErrorAside stays, which leaves HY010 alone.
    Orlek::Support::ErrorException early(true, Orlek::Support::DIAG_INVALID_CURSOR_STATE, 7, orlek_wstring("early"));
    Diag().PostError(early);
    Orlek::Support::ErrorException refusal(true, Orlek::Support::DIAG_FUNC_SQNCE_ERR, 7, orlek_wstring("refused"));
    Diag().PostErrorAside(refusal);
    Diag().ClearAllButAside();
    EXPECT_EQ((std::vector<std::string>{"HY010"}), ReadStates(Diag()));

    Orlek::Support::ErrorException late(true, Orlek::Support::DIAG_INVALID_CURSOR_STATE, 7, orlek_wstring("late"));
    // PostErrorNumbered posts like PostError but also returns a number that names the record, so
    // that PutAside can find it later. The number is not 0 for a record that was stored.
    const std::uint64_t posted = Diag().PostErrorNumbered(late);
    EXPECT_NE(0u, posted);
    Diag().PutAside(posted);
    Orlek::Support::ErrorException cancelled(true, Orlek::Support::DIAG_OPERATION_CANCELED, 7, orlek_wstring("cancelled"));
    Diag().PostError(cancelled);
    // 24000 was posted as an ordinary error and HY008 after it, yet 24000 now comes last: PutAside
    // took away its rank as one of the run's own. The two records put aside follow in the order
    // they were posted.
    EXPECT_EQ((std::vector<std::string>{"HY008", "HY010", "24000"}), ReadStates(Diag()));
    Diag().Clear();
}

TEST_F(DiagManagerTest, RecordNumbersOutsideTheListAndBadFields)
{
    PostText(Orlek::Support::DIAG_GENERAL_ERROR, "one");
    PostText(Orlek::Support::DIAG_GENERAL_WARNING, "two");
    // Numbers below 1 are an error of the caller, whereas a number past the end is the normal way
    // to learn that the list is finished. With two records, 3 is the first such number.
    EXPECT_EQ(SQL_ERROR, ReadDiagRec(Diag(), 0).m_result);
    EXPECT_EQ(SQL_ERROR, ReadDiagRec(Diag(), -1).m_result);
    EXPECT_EQ(SQL_NO_DATA, ReadDiagRec(Diag(), 3).m_result);

    SQLINTEGER count = -1;
    // Record number 0 addresses the header, which holds the record count.
    EXPECT_EQ(SQL_SUCCESS, Diag().SQLGetDiagFieldW(0, SQL_DIAG_NUMBER, &count, 0, nullptr));
    EXPECT_EQ(2, count);
    SQLINTEGER returnCode = -1;
    // ODBC leaves the return code to the driver manager, so the driver refuses to answer for it.
    EXPECT_EQ(SQL_ERROR, Diag().SQLGetDiagFieldW(1, SQL_DIAG_RETURNCODE, &returnCode, 0, nullptr));
    // The same field, SQL_DIAG_NATIVE, fails in two ways: SQL_NO_DATA for a record past the end,
    // SQL_ERROR for record 0, because the header has no native code.
    EXPECT_EQ(SQL_NO_DATA, Diag().SQLGetDiagFieldW(3, SQL_DIAG_NATIVE, &returnCode, 0, nullptr));
    EXPECT_EQ(SQL_ERROR, Diag().SQLGetDiagFieldW(0, SQL_DIAG_NATIVE, &returnCode, 0, nullptr));
    WideBuffer buffer(16);
    // The length is even, as a byte count of wide characters should be, so its sign is the reason
    // for the refusal.
    EXPECT_EQ(SQL_ERROR, Diag().SQLGetDiagFieldW(1, SQL_DIAG_MESSAGE_TEXT, buffer.Data(), -2, nullptr));
    // Reading posts nothing about itself.
    EXPECT_EQ(SQL_SUCCESS, Diag().SQLGetDiagFieldW(0, SQL_DIAG_NUMBER, &count, 0, nullptr));
    EXPECT_EQ(2, count);
}

TEST_F(DiagManagerTest, RecordFieldsOfAPostedError)
{
    // This overload takes a message key and parameters instead of finished text. The text comes
    // from the message source with "12" filled in, and the last two arguments are row 4 and column
    // 2.
    Diag().PostError(Orlek::Support::DIAG_COLUMN_NOT_FOUND, Orlek::Support::ODBC_ERROR,
                     orlek_wstring("InvalidDiagIdent"), {orlek_wstring("12")}, 4, 2);
    const OdbcTest::DiagRecordRead read = ReadDiagRec(Diag(), 1);
    EXPECT_EQ(SQL_SUCCESS, read.m_result);
    EXPECT_EQ("42S22", read.m_state);
    EXPECT_EQ(MessageFor("InvalidDiagIdent", {"12"}), read.m_text);
    // The comparison above would also hold if both sides had lost the parameter, so its presence
    // is checked separately.
    EXPECT_NE(std::string::npos, read.m_text.find("12"));
    // The length of a record's text is counted in characters, unlike the byte lengths of the field
    // reads below.
    EXPECT_EQ(static_cast<SQLSMALLINT>(read.m_text.size()), read.m_length);
    EXPECT_EQ("42S22", ReadStringField(1, SQL_DIAG_SQLSTATE));
    // The two origins split the state: class 42 comes from ISO 9075, subclass S22 from ODBC.
    EXPECT_EQ("ISO 9075", ReadStringField(1, SQL_DIAG_CLASS_ORIGIN));
    EXPECT_EQ("ODBC 3.0", ReadStringField(1, SQL_DIAG_SUBCLASS_ORIGIN));
    EXPECT_EQ("", ReadStringField(1, SQL_DIAG_SERVER_NAME));
    EXPECT_EQ(4, ReadRowNumber(1));
    SQLINTEGER column = 0;
    EXPECT_EQ(SQL_SUCCESS, Diag().SQLGetDiagFieldW(1, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr));
    EXPECT_EQ(2, column);

    // A cut string field says so; the length in bytes is the whole text's.
    WideBuffer small(3);
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              Diag().SQLGetDiagFieldW(1, SQL_DIAG_SQLSTATE, small.Data(),
                                      static_cast<SQLSMALLINT>(small.ByteSize()), &length));
    // Three characters hold "42" and the terminator. The reported length still covers all five
    // characters of 42S22 without a terminator: 10 bytes with 2-byte wide characters, 20 with
    // 4-byte ones.
    EXPECT_EQ("42", small.Text());
    EXPECT_EQ(static_cast<SQLSMALLINT>(5 * OdbcTest::SqlWCharSize()), length);
}

TEST_F(DiagManagerTest, LongMessagesAndTheDriverManagersCut)
{
    // Longer than 511 characters, where the unixODBC case cuts, and shorter than the
    // 1024-character buffer. Any cut in the first read is therefore not caused by the buffer.
    const std::string text(600, 'm');
    Diag().PostPreformattedError(Orlek::Support::DIAG_GENERAL_ERROR, 1, orlek_wstring(text.c_str()), -1, -1);
    const OdbcTest::DiagRecordRead read = ReadDiagRec(Diag(), 1, 1024);
    EXPECT_EQ(SQL_SUCCESS, read.m_result);
    if (OdbcTest::IsUnixODBC())
    {
        // 511 characters and the terminator fill 512 places. The call still returns SQL_SUCCESS
        // and gives 512 as the length, so under unixODBC this cut does not show as truncation.
        EXPECT_EQ(std::string(511, 'm'), read.m_text);
        EXPECT_EQ(512, read.m_length);
    }
    else
    {
        EXPECT_EQ(text, read.m_text);
        EXPECT_EQ(600, read.m_length);
    }
    // A buffer shorter than the cut reports the cut and the full length everywhere.
    const OdbcTest::DiagRecordRead shortRead = ReadDiagRec(Diag(), 1, 100);
    // Here the caller's 100 characters are the limit: 99 of text and a terminator. The length is
    // 600 under both driver managers, so a caller can size a second buffer from it.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, shortRead.m_result);
    EXPECT_EQ(std::string(99, 'm'), shortRead.m_text);
    EXPECT_EQ(600, shortRead.m_length);
}

TEST_F(DiagManagerTest, ODBC2ApplicationsSeeODBC2States)
{
    // Set through the environment and not on Diag() directly, so the test also covers the path
    // from the attribute to the diagnostics.
    SetODBCVersion(SQL_OV_ODBC2);
    // Rows 1 to 6 keep the records in post order, so each expected state can be matched with its
    // post.
    Diag().PostError(Orlek::Support::DIAG_GENERAL_ERROR, Orlek::Support::ODBC_ERROR,
                     orlek_wstring("FuncSeqErr"), 1, -1);
    // A state given as a literal SQLState is reported as it stands, HY000. Only states posted by
    // key are translated, as the post before this one shows with S1000.
    Diag().PostError(SQLState("HY000"), Orlek::Support::ODBC_ERROR, orlek_wstring("FuncSeqErr"), 2, -1);
    PostText(Orlek::Support::DIAG_TABLE_OR_VIEW_NOT_FOUND, "42S02", 3);
    PostText(Orlek::Support::DIAG_INVALID_DSCPTR_INDEX, "07009", 4);
    PostText(Orlek::Support::DIAG_FRACTIONAL_TRUNC, "01S07", 5);
    PostText(Orlek::Support::DIAG_CONSTRAINT_VIOLATION_ROLLBACK, "40002", 6);
    EXPECT_EQ((std::vector<std::string>{"S1000", "HY000", "S0002", "S1002", "01000", "S1000"}),
              ReadStates(Diag()));
    // The question is asked in ODBC 3 terms even though the application now reads this record as
    // S0002. Code that looks for a condition need not know the application's version.
    EXPECT_TRUE(Diag().HasRecordWithODBC3xState(SQLState("42S02")));
    EXPECT_FALSE(Diag().HasRecordWithODBC3xState(SQLState("42S22")));

    // The same key that gave S0002 above reads as 42S02 once the version is back at 3.
    SetODBCVersion(SQL_OV_ODBC3);
    Diag().Clear();
    PostText(Orlek::Support::DIAG_TABLE_OR_VIEW_NOT_FOUND, "42S02");
    EXPECT_EQ((std::vector<std::string>{"42S02"}), ReadStates(Diag()));
}

TEST_F(DiagManagerTest, VersionsAreCheckedAndCompared)
{
    // Nothing in this test has set a version yet, and the diagnostics already count as 3.80.
    EXPECT_TRUE(Diag().IsAtLeastODBCVersion(SQL_OV_ODBC3_80));
    try
    {
        // A plain EXPECT_THROW would not show which state the exception carries, so it is caught
        // by hand, and FAIL covers the case where nothing is thrown.
        Diag().SetODBCVersion(4);
        FAIL() << "version 4 was accepted";
    }
    catch (const Orlek::Support::ErrorException& e)
    {
        EXPECT_EQ(Orlek::Support::DIAG_INVALID_ATTR_VAL, e.GetStateKey());
    }
    // A refused version must leave the one in force untouched.
    EXPECT_TRUE(Diag().IsAtLeastODBCVersion(SQL_OV_ODBC3_80));
    Diag().SetODBCVersion(SQL_OV_ODBC3);
    EXPECT_FALSE(Diag().IsAtLeastODBCVersion(SQL_OV_ODBC3_80));
    EXPECT_TRUE(Diag().IsAtLeastODBCVersion(SQL_OV_ODBC3));
    EXPECT_TRUE(Diag().IsAtLeastODBCVersion(SQL_OV_ODBC2));
    // Versions compare as numbers, 2 < 3 < 4 < 380, so an unknown version may be asked about
    // without an error, although setting it throws.
    EXPECT_FALSE(Diag().IsAtLeastODBCVersion(4));
}

TEST_F(DiagManagerTest, TruncatedCellsShareOneTextLoadedOncePerLocale)
{
    // Wraps the environment's real message source, so the texts stay the same while loads are
    // counted for each key. Diag() has no such counter, hence the separate DiagManager.
    Orlek::Support::SharedPtr<Orlek::DSI::Fake::CountingMessageSource> source(
        new Orlek::DSI::Fake::CountingMessageSource(Env().GetDSIEnvironment().GetMessageSource()));
    DiagManager diagnostics(source, orlek_wstring(""), orlek_wstring(""));
    const DiagManager::CellCoordinate cells[] = {{1, 1}, {1, 2}, {2, 1}, {3, 3}, {4, 1}};
    diagnostics.PostTruncationWarnings(cells, 5);
    // Five cells, one load: the text is fetched for the first and reused for the others.
    EXPECT_EQ(1, source->GetLoadCount("StrRightTruncWarn"));
    EXPECT_TRUE(diagnostics.HasWarning());
    ASSERT_EQ(5, diagnostics.GetRecordCount());
    for (SQLSMALLINT record = 1; record <= 5; ++record)
    {
        const OdbcTest::DiagRecordRead read = ReadDiagRec(diagnostics, record);
        EXPECT_EQ("01004", read.m_state);
        EXPECT_EQ(MessageFor("StrRightTruncWarn"), read.m_text);
    }

    diagnostics.Clear();
    diagnostics.PostTruncationWarnings(cells, 5);
    // Clear drops the records but not the cached text, so the second batch needs no load.
    EXPECT_EQ(1, source->GetLoadCount("StrRightTruncWarn"));
    // Any change of locale, back and forth included, drops the cached text.
    diagnostics.SetLocale("de-DE");
    diagnostics.SetLocale("en-US");
    diagnostics.Clear();
    diagnostics.PostTruncationWarnings(cells, 5);
    // An ordinary warning with the same key uses the cached text too. The total is 2 and not 3 or
    // more, which also shows that SetLocale loads nothing by itself: the load waits for the next
    // post.
    diagnostics.PostWarning(Orlek::Support::DIAG_STR_RIGHT_TRUNC_WARNING, Orlek::Support::ODBC_ERROR,
                            orlek_wstring("StrRightTruncWarn"), 9, 1);
    EXPECT_EQ(2, source->GetLoadCount("StrRightTruncWarn"));
    EXPECT_EQ(6, diagnostics.GetRecordCount());
    // An empty batch may come with a null array. It adds no record to the five cells and one
    // warning.
    diagnostics.PostTruncationWarnings(nullptr, 0);
    EXPECT_EQ(6, diagnostics.GetRecordCount());
}

TEST_F(DiagManagerTest, ClearKeepsTheHeaderUnlessSomethingWasPosted)
{
    Orlek::DSI::DSISimpleRowCountResult result(7);
    // OnNewResult fills the header from the result: 7 becomes the row count.
    Diag().OnNewResult(result);
    SQLLEN rowCount = 0;
    // No record has been posted since, so this Clear must leave the 7 in place.
    Diag().Clear();
    EXPECT_EQ(SQL_SUCCESS, Diag().SQLGetDiagFieldW(0, SQL_DIAG_ROW_COUNT, &rowCount, 0, nullptr));
    EXPECT_EQ(7, rowCount);
    SQLLEN cursorRowCount = 0;
    EXPECT_EQ(SQL_SUCCESS,
              Diag().SQLGetDiagFieldW(0, SQL_DIAG_CURSOR_ROW_COUNT, &cursorRowCount, 0, nullptr));
    // A result that is only a row count has no cursor, and -1 reports its size as unknown.
    EXPECT_EQ(-1, cursorRowCount);

    // One posted record is enough to make the next Clear reset the header as well, so the row
    // count falls from 7 to 0.
    PostText(Orlek::Support::DIAG_GENERAL_WARNING, "warning");
    Diag().Clear();
    EXPECT_EQ(SQL_SUCCESS, Diag().SQLGetDiagFieldW(0, SQL_DIAG_ROW_COUNT, &rowCount, 0, nullptr));
    EXPECT_EQ(0, rowCount);
    EXPECT_EQ(SQL_NO_DATA, ReadDiagRec(Diag(), 1).m_result);

    Orlek::DSI::Fake::FakeResultSet rows(1, {{orlek_wstring("a")}, {orlek_wstring("b")}});
    Diag().OnNewResult(rows);
    EXPECT_EQ(SQL_SUCCESS, Diag().SQLGetDiagFieldW(0, SQL_DIAG_ROW_COUNT, &rowCount, 0, nullptr));
    EXPECT_EQ(SQL_SUCCESS,
              Diag().SQLGetDiagFieldW(0, SQL_DIAG_CURSOR_ROW_COUNT, &cursorRowCount, 0, nullptr));
    // The reverse of the first result: a result set of two rows has a cursor row count of 2 and no
    // affected rows to report, hence -1.
    EXPECT_EQ(-1, rowCount);
    EXPECT_EQ(2, cursorRowCount);
}

TEST_F(DiagManagerTest, PostsBeyondTheRecordLimitAreDropped)
{
    // Two posts more than fit. They are dropped without an exception, and the count stops at the
    // limit.
    for (std::size_t i = 0; i < DiagManager::MAX_RECORDS + 2; ++i)
    {
        Diag().PostPreformattedWarning(Orlek::Support::DIAG_GENERAL_WARNING, 1, orlek_wstring("w"), -1, -1);
    }
    EXPECT_EQ(static_cast<std::int32_t>(DiagManager::MAX_RECORDS), Diag().GetRecordCount());
    // 32767 is the highest record number a SQLSMALLINT can carry. Reading it succeeds, so the list
    // can be filled as far as an application is able to address it.
    EXPECT_EQ(SQL_SUCCESS, ReadDiagRec(Diag(), 32767).m_result);
    // Clearing returns them to the pool for the next call.
    Diag().Clear();
    PostText(Orlek::Support::DIAG_GENERAL_ERROR, "after");
    EXPECT_EQ(1, Diag().GetRecordCount());
    EXPECT_EQ("after", ReadDiagRec(Diag(), 1).m_text);
}

TEST_F(DiagManagerTest, DataProblemsPostAsErrorsOrWarnings)
{
    // The first argument decides between warning (false) and error (true). The message keys only
    // supply some text, as the test checks nothing but states and flags.
    Orlek::ODBC::DataWarningOrError warning(false, Orlek::Support::DIAG_FRACTIONAL_TRUNC,
                                            orlek_wstring("StrRightTruncWarn"), 2, 3);
    Orlek::ODBC::DataWarningOrError error(true, Orlek::Support::DIAG_NUMERIC_VAL_OUT_OF_RANGE,
                                          orlek_wstring("FuncSeqErr"), 1, 1);
    Diag().PostDataWarningOrError(warning);
    EXPECT_TRUE(Diag().HasWarning());
    // Checked between the two posts, because after the second one both kinds are present.
    EXPECT_FALSE(Diag().HasError());
    Diag().PostDataWarningOrError(error);
    EXPECT_TRUE(Diag().HasError());
    // The error was posted second and is read first.
    EXPECT_EQ((std::vector<std::string>{"22003", "01S07"}), ReadStates(Diag()));
}

namespace
{

// The data source counts parameter sets from 1; this application's array starts at 11.
class ShiftingMapper : public Orlek::ODBC::IParameterSetMapper
{
public:
    // The diagnostics pass in the row of a post and store the result: row 2 is reported as 12.
    std::int64_t MapDSIIParameterSetToApplicationParameterSet(std::int64_t in_dsiParameterSet) override
    {
        return in_dsiParameterSet + 10;
    }
};

}  // namespace

TEST_F(DiagManagerTest, ARegisteredMapperRenumbersRowsOfPostsButNotOfTruncatedCells)
{
    ShiftingMapper mapper;
    // Registration hands over a bare pointer to a local object, so the mapper has to be
    // unregistered before the test ends.
    Diag().RegisterParameterSetMapper(&mapper);
    PostText(Orlek::Support::DIAG_GENERAL_ERROR, "error", 2);
    Diag().PostWarning(Orlek::Support::DIAG_STR_RIGHT_TRUNC_WARNING, Orlek::Support::ODBC_ERROR,
                       orlek_wstring("StrRightTruncWarn"), 3, 1);
    const DiagManager::CellCoordinate cell = {1, 1};
    // Truncated cells are expected to carry the application's row already, so 1 stays 1 even with
    // the mapper in place.
    Diag().PostTruncationWarnings(&cell, 1);
    Diag().UnregisterParameterSetMapper(&mapper);
    PostText(Orlek::Support::DIAG_GENERAL_WARNING, "after", 4);
    // The posts ended up on rows 12, 13, 1 and 4, and sorting uses these mapped numbers: 1, 4, 12,
    // 13. Row 4 was posted after the mapper had gone and kept its number.
    EXPECT_EQ(1, ReadRowNumber(1));
    EXPECT_EQ(4, ReadRowNumber(2));
    EXPECT_EQ(12, ReadRowNumber(3));
    EXPECT_EQ(13, ReadRowNumber(4));
}

TEST_F(DiagManagerTest, MapperMisuseEndsTheProcess)
{
    // In this style each death check starts the test program anew and runs this test up to that
    // check, instead of only forking a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ShiftingMapper mapper;
    ShiftingMapper other;
    EXPECT_DEATH(Diag().UnregisterParameterSetMapper(&mapper), "wasn't registered");
    // The death checks end a child process, so this registration holds in the parent for the rest
    // of the test. The child repeats it on its way to the checks below.
    Diag().RegisterParameterSetMapper(&mapper);
    EXPECT_DEATH(Diag().RegisterParameterSetMapper(&other), "already registered");
    // Unregistering needs the very mapper that was registered; having some mapper registered is
    // not enough.
    EXPECT_DEATH(Diag().UnregisterParameterSetMapper(&other), "wasn't registered");
    Diag().UnregisterParameterSetMapper(&mapper);
}
