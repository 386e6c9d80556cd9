// Preparing Divero SQL: escapes rewritten, the statement classified, its executor created.
#include "Divero/DataEngine/AODataEngine.h"

#include "DSI/Client/DSIEmptyMetadataSource.h"
#include "Divero/AOErrors.h"
#include "Divero/AOLogging.h"
#include "Divero/AOReplacer.h"
#include "Divero/AOTextConversion.h"
#include "Divero/Core/AOConnection.h"
#include "Divero/Core/AOStatement.h"
#include "Divero/Core/DiveroSettings.h"
#include "Divero/DataEngine/AOQueryExecutor.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/ODBCEscaper.h"

namespace Orlek
{
namespace Divero
{
namespace
{
const char* const LOG_CLASS = "AODataEngine";

#define AO_ENGINE_ENTRANCE(function) AO_LOG_ENTRANCE(GetLog(), LOG_CLASS, function)

// Line comments that end in a line break and block comments, each with the blanks after it.
const wchar_t* const COMMENTS_PATTERN =
    L"((--)(.)*(\\r\\n|\\n)+(\\s)*)|((\\/\\*)((.|\\r\\n|\\n)*?)(\\*\\/)(\\r\\n|\\n|\\s)*)";

const char* const SELECT_LIKE_KEYWORDS[] = {"SELECT", "WITH", "USING", "VALUES"};
const char* const SHOW_OR_DESCRIBE_KEYWORDS[] = {"DESCRIBE", "SHOW"};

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

AOConnection& ConnectionOf(AOStatement* in_statement)
{
    return *static_cast<AOConnection*>(in_statement->GetParentConnection());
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

AODataEngine::StatementKind AODataEngine::Classify(const Support::orlek_wstring& in_sqlQuery)
{
    Support::orlek_wstring text = in_sqlQuery;
    text.Trim();
    text.RegexReplace(Support::orlek_wstring(COMMENTS_PATTERN), Support::orlek_wstring(""), 0);
    const std::string start = ToUtf8(text);
    if (BeginsWithOneOf(start, SELECT_LIKE_KEYWORDS))
    {
        return SELECT_LIKE;
    }
    if (BeginsWithOneOf(start, SHOW_OR_DESCRIBE_KEYWORDS))
    {
        return SHOW_OR_DESCRIBE;
    }
    return ROW_COUNT;
}

DSI::IQueryExecutor* AODataEngine::Prepare(const Support::orlek_wstring& in_sqlQuery)
{
    AO_ENGINE_ENTRANCE("Prepare");
    // The wrapper of the connection's latest connect; none before the first.
    AOClient* client = ConnectionOf(static_cast<AOStatement*>(m_statement)).GetClient();
    if (nullptr == client)
    {
        ThrowAOError(Support::DIAG_CONN_NOT_OPEN, MSG_KEY("AOConnectionNotOpen"));
    }
    Support::ODBCEscaper escaper;
    AOReplacer replacer(m_settings.m_stringColumnLength);
    const std::string query = ToUtf8(escaper.Apply(replacer, in_sqlQuery));
    Support::ILogger* log = GetLog();
    AO_LOG_DEBUG(log, LOG_CLASS, "Prepare", "Query after escape: %s", query.c_str());
    const StatementKind kind = Classify(in_sqlQuery);
    return new AOQueryExecutor(*m_statement, log, query, IsDirectExecute(), *client, m_settings, m_catalog,
                               ROW_COUNT == kind, SELECT_LIKE == kind);
}

DSI::DSIMetadataSource* AODataEngine::MakeNewMetadataTable(
    DSI::DSIMetadataTableID, const DSI::DSIMetadataRestrictions& in_restrictions,
    const Support::orlek_wstring&, const Support::orlek_wstring&, bool)
{
    AO_ENGINE_ENTRANCE("MakeNewMetadataTable");
    return new DSI::DSIEmptyMetadataSource(in_restrictions);
}
}  // namespace Divero
}  // namespace Orlek
