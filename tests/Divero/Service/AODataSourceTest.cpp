// The Divero data source through the data store interface alone: driver, environment, connection, statement,
// engine.
#include "AOCellText.h"
#include "AODataSourceHarness.h"
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIDriverFactory.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIEnvPropertyKey.h"
#include "DSI/DSIStmtPropertyKey.h"
#include "DSI/IDataEngine.h"
#include "Divero/AOErrorMatchers.h"
#include "Divero/Core/AODriver.h"
#include "Support/AttributeData.h"
#include "Support/CallStart.h"
#include "fakes/DSI/FakeConnectionSettingsRequest.h"
#include "fakes/DSI/FakeDataSource.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Orlek;
using Aws::Utils::Json::JsonValue;
using Rows = std::vector<std::vector<std::string>>;

namespace
{
// Drives the data source from connect to result rows and compares the outcome with the requests
// that the local service logged. Set collects connection settings, the first Prepare connects with
// them and creates the statement and engine, and Execute hands back the current result. Once
// Prepare has connected, changed settings need a Reconnect, which drops the statement so that the
// next Prepare connects again. Tests of preparing without direct execution, or without a
// connection, build statement and engine themselves. The fault tests repeat one script over
// streamed, prefetched and plain paged results where the same rows must come out.
class AODataSource : public DiveroTest::AODataSourceHarness
{
};
}  // namespace

TEST_F(AODataSource, ReadsTheSampleTableWithOnlyEndpointsCertificatesAndKeysSet)
{
    Prepare("SELECT * FROM sample ORDER BY id");
    DSI::IResult& result = Execute();
    // Stops the test on a mismatch, because cells up to index 16 are read below.
    ASSERT_EQ(17, result.GetSelectColumns()->GetColumnCount());
    const Rows rows = DiveroTest::ReadRows(result);
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ("1", rows[0][0]);
    EXPECT_EQ("alpha", rows[0][1]);
    EXPECT_EQ("12.50", rows[0][10]);
    EXPECT_EQ("second row", rows[1][16]);
    // Streaming is on by default; ProxyAPI checked the catalog, so no test query ran.
    EXPECT_EQ(1u, LoggedStreams().size());
    EXPECT_EQ(1u, Logged("GetCatalogs").size());
    // The one start is the query itself. The harness sets direct execution on the engine, so
    // Prepare sends no query of its own for the columns.
    EXPECT_EQ(std::vector<std::string>{"SELECT * FROM sample ORDER BY id"}, StartedQueries());
    // DSIDriverFactory filled in this number when the harness built the driver; it has to be the
    // ID of this process.
    EXPECT_EQ(static_cast<std::uint64_t>(::getpid()), m_instanceId);
}

TEST_F(AODataSource, SendsTheStartWithTheDefaultDatabaseAndNoWorkGroup)
{
    Prepare("SELECT 1");
    Execute();
    // The connection settings name no database, catalog, work group or output location, so the
    // body shows what the driver does by default: the location key is still sent, while catalog
    // and work group are left out.
    const std::vector<JsonValue> bodies = LoggedBodies("StartQueryExecution");
    ASSERT_EQ(1u, bodies.size());
    const auto start = bodies[0].View();
    EXPECT_EQ("default", start.GetObject("QueryExecutionContext").GetString("Database"));
    EXPECT_FALSE(start.GetObject("QueryExecutionContext").KeyExists("Catalog"));
    EXPECT_TRUE(start.GetObject("ResultConfiguration").KeyExists("OutputLocation"));
    EXPECT_FALSE(start.KeyExists("WorkGroup"));
}

TEST_F(AODataSource, AnswersTheFixedInformationQuestions)
{
    // Connecting is enough for these answers, no statement is needed. The numbers are compared
    // whole, so a single changed bit fails the test.
    m_connection->Connect(m_request);
    EXPECT_EQ("Zazire Divero",
              DiveroTest::Utf8Of(*m_connection->GetProperty(DSI::DSI_CONN_DBMS_NAME)->GetWStringValue()));
    EXPECT_EQ(0x955FFFu, m_connection->GetProperty(DSI::DSI_CONN_STRING_FUNCTIONS)->GetUInt32Value());
    EXPECT_EQ(0x80719Cu, m_connection->GetProperty(DSI::DSI_CONN_CONVERT_TINYINT)->GetUInt32Value());
    EXPECT_EQ(0xA2F99Du, m_connection->GetProperty(DSI::DSI_CONN_CONVERT_WVARCHAR)->GetUInt32Value());
    EXPECT_EQ(32767u, m_connection->GetProperty(DSI::DSI_CONN_MAX_BINARY_LITERAL_LEN)->GetUInt32Value());
    EXPECT_EQ(
        "AwsDataCatalog",
        DiveroTest::Utf8Of(*m_connection->GetProperty(DSI::DSI_CONN_CURRENT_CATALOG)->GetWStringValue()));
    EXPECT_EQ("1.1.0.0001-preview",
              DiveroTest::Utf8Of(*m_driver->GetProperty(DSI::DSI_DRIVER_DRIVER_VER)->GetWStringValue()));
}

// The same connection disconnected and connected again with other settings names the data source
// and the locale of the connect now.
TEST_F(AODataSource, AReconnectReportsTheNewDataSourceAndLocale)
{
    Set("DSN", "Sales");
    Set("LOCALE", "de-DE");
    m_connection->Connect(m_request);
    EXPECT_EQ("Sales", DiveroTest::Utf8Of(m_connection->GetDataSourceName()));
    EXPECT_EQ("de-DE", m_connection->GetLocale());

    m_connection->Disconnect();
    Set("DSN", "Stock");
    // Erased instead of set to another value: the second connect has to fall back to en-US, and a
    // locale kept from the first one would show as de-DE.
    m_request.m_settings.erase(Support::orlek_wstring("LOCALE"));
    m_connection->Connect(m_request);
    EXPECT_EQ("Stock", DiveroTest::Utf8Of(m_connection->GetDataSourceName()));
    EXPECT_EQ("en-US", m_connection->GetLocale());
}

TEST_F(AODataSource, AnUnknownCatalogFailsTheConnect)
{
    // The name is checked while connecting, so the error comes before any statement exists.
    Set("Catalog", "NoSuch");
    DiveroTest::ExpectError([&] { m_connection->Connect(m_request); }, "3D000", "AOInvalidCatalog");
}

TEST_F(AODataSource, SendsEscapesRewritten)
{
    Set("UseResultsetStreaming", "0");
    struct Case
    {
        const char* sql;
        const char* sent;
    };
    // LEFT(name, 3) turns into SUBSTR(name,1,3): the length moves to third place behind a start
    // position of 1. In the CONVERT case, the ODBC type name SQL_VARCHAR(20) becomes varchar(20)
    // inside a CAST.
    const Case cases[] = {
        {"SELECT {fn LEFT(name, 3)} FROM sample", "SELECT SUBSTR(name,1,3) FROM sample"},
        {"SELECT {fn CONVERT(id, SQL_VARCHAR(20))} FROM sample",
         "SELECT CAST(id AS varchar(20)) FROM sample"},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql);
        Prepare(c.sql);
        Execute();
        expected.push_back(c.sent);
    }
    // Compares the whole list, so each text must have been sent once, in this order, with no other
    // start between them.
    EXPECT_EQ(expected, StartedQueries());
}

TEST_F(AODataSource, RefusedEscapesSendNothing)
{
    struct Case
    {
        const char* sql;
        const char* state;
        const char* key;
    };
    const Case cases[] = {
        {"SELECT * FROM {oj sample a LEFT OUTER JOIN sample b ON a.id = b.id}", "22025",
         "AOUnsupportedOdbcEscape"},
        {"SELECT {fn SOUNDEX(name)} FROM sample", "42000", "AOUnsupportedScalarFn"},
        {"SELECT {fn SUBSTRING(name, 2)} FROM sample", "07001", "AOInvalidEscapeParams"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql);
        // The refusal comes out of Prepare, before there is anything to execute, which is why the
        // list of started queries is still empty at the end.
        DiveroTest::ExpectError([&] { Prepare(c.sql); }, c.state, c.key);
    }
    // The message names the call without the space after its comma: SUBSTRING(name, 2) is reported
    // as SUBSTRING(name,2).
    const std::vector<std::string> params = {"SUBSTRING(name,2)"};
    DiveroTest::ExpectError([&] { Prepare("SELECT {fn SUBSTRING(name, 2)} FROM sample"); }, "07001",
                            "AOInvalidEscapeParams", &params);
    EXPECT_TRUE(StartedQueries().empty());
}

// The reading of a text asks for the call's cancel and its query timeout, counted from the call's start,
// as it goes: a call cancelled or out of time ends there, and nothing is sent.
TEST_F(AODataSource, ACancelOrAPassedQueryTimeoutEndsTheReadingOfTheTextAndSendsNothing)
{
    const std::string sql = "SELECT {fn UCASE(name)} FROM sample WHERE id = ?";
    // Connects and creates the statement that OnCancel and SetProperty need. It is not executed,
    // so it leaves no start in the log.
    Prepare("SELECT 1");
    m_statement->OnCancel();
    DiveroTest::ExpectError([&] { Prepare(sql); }, "HY008", "AOAnalysisCancel");
    // Cleared so that the next Prepare meets the timeout and not the earlier cancel.
    m_statement->ClearCancel();

    m_statement->SetProperty(DSI::DSI_STMT_QUERY_TIMEOUT,
                             Support::AttributeData::MakeNewUIntNativeAttributeData(1));
    {
        // Makes the call look two seconds old, so the timeout of 1 s has passed before the reading
        // begins and the test need not wait. The message parameter is the timeout, 1, and not the
        // time gone by.
        const Support::CallStartScope call(std::chrono::steady_clock::now() - std::chrono::seconds(2));
        const std::vector<std::string> params = {"1"};
        DiveroTest::ExpectError([&] { Prepare(sql); }, "HYT00", "AOAnalysisTimeout", &params);
    }
    // With the scope closed the same text passes under the same timeout, since the time is no
    // longer counted from two seconds ago.
    Prepare(sql);
    EXPECT_TRUE(StartedQueries().empty());
}

TEST_F(AODataSource, PreparingBeforeAnyConnectIsConnectionNotOpen)
{
    // Built by hand, because the harness's own Prepare would connect first.
    m_statement.reset(m_connection->CreateStatement());
    m_engine.reset(m_statement->CreateDataEngine());
    DiveroTest::ExpectError([&] { m_engine->Prepare(Support::orlek_wstring("SELECT 1")); }, "08003",
                            "AOConnectionNotOpen");
}

TEST_F(AODataSource, PreparedStatementsCarryTheirColumnsBeforeExecution)
{
    m_connection->Connect(m_request);
    m_statement.reset(m_connection->CreateStatement());
    m_engine.reset(m_statement->CreateDataEngine());
    // Direct execution is not set on this engine, so Prepare has to ask the service for the
    // columns. It wraps the text in a query limited to 0 rows.
    m_executor.reset(
        m_engine->Prepare(Support::orlek_wstring("-- columns of sample\nSELECT id, name FROM sample;")));
    ASSERT_NE(nullptr, m_executor->GetPrepareMetadata());
    EXPECT_EQ(2, m_executor->GetPrepareMetadata()->GetColumnCount());
    // The closing semicolon is dropped, as it would end the statement inside the brackets. The
    // line break before the closing bracket keeps a text that ends in a -- comment from swallowing
    // it.
    EXPECT_EQ(
        std::vector<std::string>{
            "SELECT * FROM (-- columns of sample\nSELECT id, name FROM sample\n) T LIMIT 0"},
        StartedQueries());
}

namespace
{
// How the rows travel, as connection keys.
struct Transport
{
    // Goes into the trace message and into the query text, so the names have to differ from one
    // another.
    const char* name;
    const char* streaming;
    const char* multipleBuffering;
};
const Transport s_streamed = {"streamed", "1", "1"};
// Both run without streaming and differ in UseMultipleBuffering alone.
const Transport s_pagedTransports[] = {{"prefetched pages", "0", "1"}, {"pages", "0", "0"}};
}  // namespace

TEST_F(AODataSource, TwoThrottlesOrAStallStillGiveEveryRow)
{
    struct Case
    {
        const char* name;
        bool isStreamed;
        const char* requestTimeout;
        const char* members;
        // Requests sent again with the same content. Two throttles give 2: the skip of 1 lets the
        // first answer through, the second request is refused twice, and its third sending
        // succeeds. A stall of 1 s under a timeout of 10 s gives 0; one of 6 s under a timeout of
        // 1 s is cut and gives 1.
        std::size_t repeatedRequests;
    };
    // Each fault hits the second answer, so a retried request must keep its token; a stall
    // beyond the request timeout is cut by it and the request sent again.
    const Case cases[] = {
        {"stream throttled twice", true, "10",
         R"("faults": [{"operation": "GetQueryResultsStream", "kind": "too_many_requests", "count": 2, "skip": 1}])",
         2},
        {"stream stalled in its first response", true, "10", R"("stream_stall_seconds": 1)", 0},
        {"stream stalled within the timeout", true, "10",
         R"("faults": [{"operation": "GetQueryResultsStream", "kind": "stall", "seconds": 1, "skip": 1}])",
         0},
        {"stream stalled beyond the timeout", true, "1",
         R"("faults": [{"operation": "GetQueryResultsStream", "kind": "stall", "seconds": 6, "skip": 1}])",
         1},
        {"stream reset in its body", true, "10",
         R"("faults": [{"operation": "GetQueryResultsStream", "kind": "reset_mid_body", "skip": 1}])", 1},
        {"page throttled twice", false, "10",
         R"("faults": [{"operation": "GetQueryResults", "kind": "throttle", "count": 2, "skip": 1}])", 2},
        {"page stalled within the timeout", false, "10",
         R"("faults": [{"operation": "GetQueryResults", "kind": "stall", "seconds": 1, "skip": 1}])", 0},
        {"page stalled beyond the timeout", false, "1",
         R"("faults": [{"operation": "GetQueryResults", "kind": "stall", "seconds": 6, "skip": 1}])", 1},
        {"page reset in its body", false, "10",
         R"("faults": [{"operation": "GetQueryResults", "kind": "reset_mid_body", "skip": 1}])", 1},
    };
    for (const Case& c : cases)
    {
        std::vector<Transport> transports;
        if (c.isStreamed)
        {
            transports.push_back(s_streamed);
        }
        else
        {
            transports.assign(std::begin(s_pagedTransports), std::end(s_pagedTransports));
        }
        for (const Transport& transport : transports)
        {
            SCOPED_TRACE(std::string(c.name) + ", " + transport.name);
            Set("UseResultsetStreaming", transport.streaming);
            Set("UseMultipleBuffering", transport.multipleBuffering);
            Set("RequestTimeout", c.requestTimeout);
            // Prepare connects only while there is no statement. Without this the transport and
            // timeout of the run before would stay in use.
            Reconnect();
            // The case index, taken from the distance of c to the start of the array, and the
            // transport name make each run's text its own, so a script cannot match another run's
            // query.
            const std::string sql = OwnQuery("SELECT n FROM numbers WHERE n <= 10 ORDER BY n") + " " +
                                    std::to_string(&c - cases) + transport.name;
            // The runs share one request path. Skipping the entries logged so far keeps repeats of
            // earlier runs out of this one's count.
            const std::size_t logged = LocalDivero::ReadLog().size();
            const auto start = std::chrono::steady_clock::now();
            std::vector<std::string> values;
            // With four rows to a page the ten numbers need three answers: 3, 4 and 3 numbers when
            // paged, where the header takes a row, and 4, 4 and 2 when streamed. The fault on the
            // second answer thus has rows on both sides of it.
            RunScripted(sql, R"("page_size": 4, )" + std::string(c.members), values);
            EXPECT_EQ(DiveroTest::Numbers(10), values);
            // A stall of 6 s is never waited out.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
            EXPECT_EQ(c.repeatedRequests, RepeatedResultRequestsSince(logged));
        }
    }
}

TEST_F(AODataSource, ResponsesOfChangingSizesGiveEachOwnValues)
{
    // A response is written where the one before it was: a shorter body after a longer one, a
    // longer one after it, and a refused or cut attempt between two must each give their own
    // values, with nothing left of an earlier body.
    const std::vector<std::string> values = {
        std::string(3000, 'a'), std::string(2500, 'b'), "c", "d", std::string(4000, 'e'), "f"};
    std::string rows;
    for (const std::string& value : values)
    {
        // Each value becomes a JSON row of one cell; from the second row on, a comma goes in
        // front.
        rows += (rows.empty() ? R"([")" : R"(, [")") + value + R"("])";
    }
    struct Case
    {
        const char* name;
        const char* streamFault;
        const char* pageFault;
    };
    const Case cases[] = {
        {"one after another", "", ""},
        {"a refused request between two", R"("kind": "too_many_requests", "skip": 1)",
         R"("kind": "throttle", "skip": 1)"},
        {"a body cut between two", R"("kind": "reset_mid_body", "skip": 1)",
         R"("kind": "reset_mid_body", "skip": 1)"},
    };
    std::vector<Transport> transports = {s_streamed};
    // The streamed transport has to stay first, because the loop below recognises it by its place.
    transports.insert(transports.end(), std::begin(s_pagedTransports), std::end(s_pagedTransports));
    for (const Case& c : cases)
    {
        for (const Transport& transport : transports)
        {
            SCOPED_TRACE(std::string(c.name) + ", " + transport.name);
            // Compares addresses, so the loop variable has to be a reference: a copy would not
            // match front(), and the stream would get the fault meant for pages.
            const bool isStreamed = (&transport == &transports.front());
            Set("UseResultsetStreaming", transport.streaming);
            Set("UseMultipleBuffering", transport.multipleBuffering);
            Reconnect();
            const std::string sql =
                OwnQuery("SELECT s FROM sizes") + " " + std::to_string(&c - cases) + transport.name;
            const std::string fault = isStreamed ? c.streamFault : c.pageFault;
            // Without a fault the whole member is left out. Otherwise the leading comma joins it
            // to the rows before it, and the operation is the one that this transport calls.
            const std::string faults = fault.empty()
                                           ? std::string()
                                           : std::string(R"(, "faults": [{"operation": ")") +
                                                 (isStreamed ? "GetQueryResultsStream" : "GetQueryResults") +
                                                 R"(", )" + fault + "}]";
            const std::size_t logged = LocalDivero::ReadLog().size();
            std::vector<std::string> seen;
            // Streamed two rows at a time, the value text shrinks from 5500 characters to 2 and
            // grows again to 4001, so leftovers of a longer body would show.
            RunScripted(sql, R"("columns": ["s:varchar"], "page_size": 2, "rows": [)" + rows + "]" + faults,
                        seen);
            EXPECT_EQ(values, seen);
            // One fault costs one repeated request; without a fault there must be none.
            EXPECT_EQ(fault.empty() ? 0u : 1u, RepeatedResultRequestsSince(logged));
        }
    }
}

TEST_F(AODataSource, AFailedSecondPageFailsAfterTheFirstPagesRows)
{
    struct Case
    {
        const char* name;
        const char* members;
        const char* textPart;
        // 0 where the text must begin with textPart, npos where the part may stand anywhere in it.
        std::size_t textAt;
    };
    const Case cases[] = {
        {"a 500", R"("faults": [{"operation": "GetQueryResults", "kind": "server_error", "skip": 1}])",
         "Divero Error No: 130, HTTP Response Code: 500, Exception Name: InternalServerException, Error "
         "Message: ",
         0},
        {"a cut page", R"("malformed_pages": [2])",
         "HTTP Response Code: 200, Error Message: The results page is not valid JSON", std::string::npos},
    };
    for (const Case& c : cases)
    {
        for (const Transport& transport : s_pagedTransports)
        {
            SCOPED_TRACE(std::string(c.name) + ", " + transport.name);
            Set("UseResultsetStreaming", transport.streaming);
            Set("UseMultipleBuffering", transport.multipleBuffering);
            Reconnect();
            const std::string sql = OwnQuery("SELECT n FROM numbers WHERE n <= 10 ORDER BY n") + " " +
                                    std::to_string(&c - cases) + transport.name;
            // Declared outside the call that throws: RunScripted fills it while reading, so the
            // rows before the error are still here afterwards.
            std::vector<std::string> seen;
            const std::string text = DiveroTest::ThrownText(
                [&] { RunScripted(sql, R"("page_size": 4, )" + std::string(c.members), seen); }, "HY000",
                "AODiveroClientError");
            // Page 1 holds the header and three rows.
            EXPECT_EQ(DiveroTest::Numbers(3), seen);
            if (std::string::npos == c.textAt)
            {
                EXPECT_NE(std::string::npos, text.find(c.textPart)) << text;
            }
            else
            {
                EXPECT_EQ(c.textAt, text.find(c.textPart)) << text;
            }
            const std::vector<JsonValue> pages = LoggedBodies("GetQueryResults");
            // Guards the call to back() below. The log grows from run to run, and its last page
            // request belongs to the run just made, so it gives the execution ID to look for.
            ASSERT_FALSE(pages.empty());
            const std::string suffix =
                " [Execution ID: " + pages.back().View().GetString("QueryExecutionId") + "]";
            // A match exactly one suffix length before the end means that the text ends with the
            // execution ID.
            EXPECT_EQ(text.size() - suffix.size(), text.rfind(suffix)) << text;
        }
    }
}

TEST_F(AODataSource, AWrongSecretFailsTheConnectPromptly)
{
    Set("PWD", "wR0ngSecretKeyForTheLocalService");
    const auto start = std::chrono::steady_clock::now();
    const std::string text =
        DiveroTest::ThrownText([&] { m_connection->Connect(m_request); }, "28000", "AODiveroClientError");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(std::string::npos, text.find("InvalidSignatureException")) << text;
    // Looks for the beginning of the secret, so that a shortened copy of it in the text would be
    // found too.
    EXPECT_EQ(std::string::npos, text.find("wR0ngSecret")) << text;
    // Refused once: a wrong signature is not sent again.
    EXPECT_EQ(1u, Logged("GetCatalogs").size());
}

TEST_F(AODataSource, ThreeRefusedStreamRequestsFailAfterTheRowsBefore)
{
    Set("UseResultsetStreaming", "1");
    const std::string sql = OwnQuery("SELECT n FROM numbers WHERE n <= 10 ORDER BY n");
    std::vector<std::string> seen;
    const std::string text = DiveroTest::ThrownText(
        [&]
        {
            // The skip lets the first response through, and the three refusals then meet the
            // second request. Two refusals are still survived, as the throttle case above shows,
            // so the third is the one that ends the attempts.
            RunScripted(sql,
                        R"("page_size": 4, "faults": [{"operation": "GetQueryResultsStream",
                                                       "kind": "too_many_requests", "count": 3, "skip": 1}])",
                        seen);
        },
        "HY000", "AODiveroClientError");
    // A stream response's header line takes no place among its four rows.
    EXPECT_EQ(DiveroTest::Numbers(4), seen);
    EXPECT_EQ(0u, text.find("Divero Error No: 131, HTTP Response Code: 400, Exception Name: "
                            "TooManyRequestsException, Error Message: "))
        << text;
    // The first response, then three attempts at the second.
    EXPECT_EQ(4u, LoggedStreams().size());
}
