// Preparing Divero SQL: escapes rewritten, the statement classified, its executor created.
#include "Divero/DataEngine/AODataEngine.h"

#include "DSI/Client/DSIEmptyMetadataSource.h"
#include "DSI/Client/DSITableTypeOnlyMetadataSource.h"
#include "DSI/DSIException.h"
#include "DSI/DSIStmtPropertyKey.h"
#include "DSI/IStatement.h"
#include "Divero/AOErrors.h"
#include "Divero/AOLogging.h"
#include "Divero/AOReplacer.h"
#include "Divero/AOTextConversion.h"
#include "Divero/API/AOCatalogCallErrors.h"
#include "Divero/API/AOClient.h"
#include "Divero/API/AOQueryDeadline.h"
#include "Divero/Core/AOConnection.h"
#include "Divero/Core/AOStatement.h"
#include "Divero/Core/DiveroSettings.h"
#include "Divero/DataEngine/AOQueryExecutor.h"
#include "Divero/DataEngine/AOQueryTimeout.h"
#include "Divero/DataEngine/AOSqlText.h"
#include "Divero/DataEngine/Metadata/AOColumnsMetadataSource.h"
#include "Divero/DataEngine/Metadata/AOSchemaOnlyMetadataSource.h"
#include "Divero/DataEngine/Metadata/AOTablesMetadataSource.h"
#include "Divero/DataEngine/Metadata/AOTypeInfoMetadataSource.h"
#include "DriverSupport/Core/DSCatalogOnlyMetadataSource.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"
#include "Support/ODBCEscaper.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <functional>
#include <string_view>

namespace Orlek
{
namespace Divero
{
namespace
{
const char* const LOG_CLASS = "AODataEngine";

// Calls GetLog of the enclosing object, so it works only inside member functions.
#define AO_ENGINE_ENTRANCE(function) AO_LOG_ENTRANCE(GetLog(), LOG_CLASS, function)

// Classify compares only the first eight characters of the statement with these lists. A keyword
// longer than that would never match unless LONGEST_KEYWORD grows with it.
const char* const SELECT_LIKE_KEYWORDS[] = {"SELECT", "WITH", "USING", "VALUES"};
const char* const SHOW_OR_DESCRIBE_KEYWORDS[] = {"DESCRIBE", "SHOW"};
// The length of "DESCRIBE".
const std::int32_t LONGEST_KEYWORD = 8;

// The array size is deduced, so a keyword can be added to a list without changing a count. The
// match is on the beginning of the text and ignores case, so "select*" is found although no space
// follows the keyword.
template <std::size_t N>
bool BeginsWithOneOf(const std::string& in_text, const char* const (&in_keywords)[N])
{
    for (const char* keyword : in_keywords)
    {
        if (Support::DoesStringBeginWithCI(in_text, keyword))
        {
            return true;
        }
    }
    return false;
}

// The cast is not checked at run time: the parent of the statement has to be an AOConnection.
AOConnection& ConnectionOf(AOStatement* in_statement)
{
    return *static_cast<AOConnection*>(in_statement->GetParentConnection());
}

// The catalog list's names, as the service gave them (UTF-8, like every service text).
std::vector<Support::orlek_wstring> CatalogNames(AOClient& io_client)
{
    std::vector<Support::orlek_wstring> names;
    for (const AOCatalog& catalog : io_client.GetCatalogs())
    {
        names.push_back(FromUtf8(catalog.m_name));
    }
    return names;
}

// SQL_ATTR_NOSCAN on: the text goes to the service as written, escapes and all (Divero's own
// "LIKE 'a!_%' ESCAPE '!'" has no other way through, since the escape rewriting refuses it).
bool IsScanOff(DSI::IStatement& in_statement)
{
    const Support::AttributeValue noScan = in_statement.GetProperty(DSI::DSI_STMT_NOSCAN);
    // A statement without a value for this property counts as scanned, so its escapes are
    // rewritten.
    return (nullptr != noScan) && (SQL_NOSCAN_ON == noScan->GetUIntNativeValue());
}

// Ends the analysis of a statement's text, which a long text may make last, at a cancel of the call or
// at its query timeout, counted from the call's start as the query's own wait is.
std::function<void()> AnalysisInterruption(AOStatement& in_statement)
{
    // The returned function keeps a reference to the statement's cancel flag but its own copy of
    // the deadline, so it must not outlive the statement.
    const AOCancelFlag& cancel = in_statement.GetCatalogCancel();
    const AOQueryDeadline deadline(QueryTimeoutOf(in_statement));
    return [&cancel, deadline]()
    {
        // The cancel is tested before the deadline, so a call that is both cancelled and late is
        // reported as cancelled.
        if (cancel.IsSet())
        {
            ORLEK_THROW(DSI::OperationCanceledException(AO_ERROR_COMPONENT,
                                                        Support::orlek_wstring(MSG_KEY("AOAnalysisCancel"))));
        }
        if (deadline.HasPassed())
        {
            ThrowAOError(Support::DIAG_TIMEOUT_EXPIRED, MSG_KEY("AOAnalysisTimeout"),
                         {Support::NumberConverter::ConvertUInt64ToWString(deadline.GetSeconds())});
        }
    };
}

Support::orlek_wstring RewriteEscapes(const Support::orlek_wstring& in_sqlQuery, AOStatement& in_statement,
                                      const DiveroSettings& in_settings)
{
    Support::ODBCEscaper escaper;
    // Has to be set before Apply, which does the long work. The function it installs stops that
    // work by throwing, so no partly rewritten text is returned.
    escaper.SetInterruption(AnalysisInterruption(in_statement));
    AOReplacer replacer(in_settings.m_stringColumnLength);
    return escaper.Apply(replacer, in_sqlQuery);
}

// A catalog call's requests wait only while the statement is not cancelled: SQLCancel ends the wait.
AOClient::ShouldContinue WhileNotCancelled(const AOStatement& in_statement)
{
    // The flag is captured by reference and read anew at each check, so a cancel set on another
    // thread during the call is seen.
    const AOCancelFlag& cancel = in_statement.GetCatalogCancel();
    return [&cancel]() { return !cancel.IsSet(); };
}
}  // namespace

AODataEngine::AODataEngine(AOStatement* in_statement, const std::string& in_catalog)
    : DSIDataEngine(in_statement), m_settings(in_statement->GetSettings()), m_catalog(in_catalog)
{
    AO_ENGINE_ENTRANCE("AODataEngine");
}

AODataEngine::~AODataEngine()
{
    AO_ENGINE_ENTRANCE("~AODataEngine");
}

// Decides by the first word alone. "select 1" is SELECT_LIKE; "show tables" is cut to "show tab"
// and is SHOW_OR_DESCRIBE; "INSERT INTO t" matches no keyword and is ROW_COUNT.
AODataEngine::StatementKind AODataEngine::Classify(const Support::orlek_wstring& in_sqlQuery)
{
    // A view on the statement's own UTF-16 units, without a copy. The offset found in it counts
    // the same units that Substr takes below.
    const std::u16string_view units(in_sqlQuery.GetConstBuffer(),
                                    static_cast<std::size_t>(in_sqlQuery.GetLength()));
    // The keywords are short and ASCII: what lies beyond the longest of them decides nothing.
    const std::size_t first = AOSqlText::FirstWordOffset(units);
    const std::string start = ToUtf8(in_sqlQuery.Substr(static_cast<std::int32_t>(first), LONGEST_KEYWORD));
    if (BeginsWithOneOf(start, SELECT_LIKE_KEYWORDS))
    {
        return SELECT_LIKE;
    }
    if (BeginsWithOneOf(start, SHOW_OR_DESCRIBE_KEYWORDS))
    {
        return SHOW_OR_DESCRIBE;
    }
    // Whatever begins with none of the listed keywords is treated as a statement with a row count,
    // including statements that create or drop objects.
    return ROW_COUNT;
}

// Turns the application's text into an executor: escapes are rewritten unless scanning is off, the
// kind is taken from the first word, and both go to the executor with the statement's pending
// stops.
DSI::IQueryExecutor* AODataEngine::Prepare(const Support::orlek_wstring& in_sqlQuery)
{
    AO_ENGINE_ENTRANCE("Prepare");
    // Fetched first, so a statement without a connected client fails before its text is analysed.
    AOClient& client = GetClient();
    const std::string query = ToUtf8(
        IsScanOff(*m_statement)
            ? in_sqlQuery
            : RewriteEscapes(in_sqlQuery, *static_cast<AOStatement*>(m_statement), m_settings));
    Support::ILogger* log = GetLog();
    AO_LOG_DEBUG(log, LOG_CLASS, "Prepare", "Query after escape: %s", query.c_str());
    // Classified from the text as the application wrote it, not from the rewritten query.
    const StatementKind kind = Classify(in_sqlQuery);
    // The last two flags of the kind are never both true: a row count goes with ROW_COUNT and a
    // header row with SELECT_LIKE, while SHOW_OR_DESCRIBE has neither.
    return new AOQueryExecutor(*m_statement, log, query, IsDirectExecute(), client, m_settings, m_catalog,
                               ROW_COUNT == kind, SELECT_LIKE == kind,
                               &static_cast<AOStatement*>(m_statement)->GetPendingStops());
}

// Used when the connection's own list of table types is empty. The list is built at the first call
// and then shared, so the returned reference stays valid after the engine is gone.
const std::vector<Support::orlek_wstring>& AODataEngine::DEFAULT_TABLE_TYPE_LIST()
{
    static const std::vector<Support::orlek_wstring> s_tableTypes = {
        Support::orlek_wstring("EXTERNAL_TABLE"), Support::orlek_wstring("MANAGED_TABLE"),
        Support::orlek_wstring("SYSTEM TABLE"),   Support::orlek_wstring("TABLE"),
        Support::orlek_wstring("VIEW"),           Support::orlek_wstring("VIRTUAL_VIEW")};
    return s_tableTypes;
}

// Asks the connection at each call instead of keeping the pointer, so an engine made before a
// reconnect works with the newer wrapper. It returns a usable client or throws; callers need no
// null test.
AOClient& AODataEngine::GetClient()
{
    // The wrapper of the connection's latest connect; none before the first.
    AOClient* client = ConnectionOf(static_cast<AOStatement*>(m_statement)).GetClient();
    if (nullptr == client)
    {
        ThrowAOError(Support::DIAG_CONN_NOT_OPEN, MSG_KEY("AOConnectionNotOpen"));
    }
    return *client;
}

// Chooses the source of rows for a catalog function. Tables, catalogs, schemas and columns need
// the service, so they fail without a connected client and carry the statement's cancel check.
// Table types, type information and the empty result are answered without a client.
DSI::DSIMetadataSource* AODataEngine::MakeNewMetadataTable(
    DSI::DSIMetadataTableID in_tableId, const DSI::DSIMetadataRestrictions& in_restrictions,
    const Support::orlek_wstring&, const Support::orlek_wstring&, bool)
{
    AO_ENGINE_ENTRANCE("MakeNewMetadataTable");
    switch (in_tableId)
    {
        case DSI::DSI_TABLES_METADATA:
            return new AOTablesMetadataSource(m_statement, in_restrictions, &GetClient(),
                                              WhileNotCancelled(*static_cast<AOStatement*>(m_statement)));
        case DSI::DSI_CATALOGONLY_METADATA:
        {
            AOClient& client = GetClient();
            // The names go through RunCatalogRequests with the same cancel check that the other
            // sources receive, so SQLCancel ends this listing too.
            return new DriverSupport::DSCatalogOnlyMetadataSource(
                in_restrictions,
                RunCatalogRequests(WhileNotCancelled(*static_cast<AOStatement*>(m_statement)),
                                   [&client]() { return CatalogNames(client); }));
        }
        case DSI::DSI_SCHEMAONLY_METADATA:
            return new AOSchemaOnlyMetadataSource(m_statement, in_restrictions, &GetClient(),
                                                  WhileNotCancelled(*static_cast<AOStatement*>(m_statement)));
        case DSI::DSI_TABLETYPEONLY_METADATA:
            // A list set on the connection replaces the default one entirely; the two are not
            // merged.
            return new DSI::DSITableTypeOnlyMetadataSource(in_restrictions, m_settings.m_tableTypes.empty()
                                                                                ? DEFAULT_TABLE_TYPE_LIST()
                                                                                : m_settings.m_tableTypes);
        case DSI::DSI_COLUMNS_METADATA:
            return new AOColumnsMetadataSource(m_statement, in_restrictions, &GetClient(),
                                               WhileNotCancelled(*static_cast<AOStatement*>(m_statement)));
        case DSI::DSI_TYPE_INFO_METADATA:
            return new AOTypeInfoMetadataSource(in_restrictions, GetLog(), &m_settings);
        default:
            // Keys, privileges, statistics, special columns and procedures have
            // no rows here; ids out of range are refused by the base.
            return new DSI::DSIEmptyMetadataSource(in_restrictions);
    }
}
}  // namespace Divero
}  // namespace Orlek
