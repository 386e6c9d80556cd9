// A page of query results kept raw until its rows are wanted; the token is cut out of the raw text.
#include "Divero/API/AOResultSetBuffer.h"

#include "AwsCore/Utils/Json/JsonDocumentReader.h"
#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "AwsCore/ZazireWebServiceResult.h"
#include "Divero/AOLogging.h"
#include "Divero/API/AOClientErrors.h"
#include "Divero/API/AOExecutionContext.h"
#include "Support/ILogger.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace Orlek
{
namespace Divero
{
namespace
{
const char* const LOG_CLASS = "AOResultSetBuffer";

// The member exactly as the service writes it, without blanks.
const char NEXT_TOKEN_MEMBER[] = "\"NextToken\":\"";
const std::size_t NEXT_TOKEN_MEMBER_LENGTH = sizeof(NEXT_TOKEN_MEMBER) - 1;

#define AO_BUFFER_ENTRANCE(function) AO_LOG_ENTRANCE(m_log, LOG_CLASS, function)

using JsonNode = rapidjson::Value;

// A member as the model's reader finds it: the first of that name, and not null.
const JsonNode* MemberOf(const JsonNode& in_object, const char* in_name)
{
    if (!in_object.IsObject())
    {
        return nullptr;
    }
    const JsonNode::ConstMemberIterator found = in_object.FindMember(in_name);
    return ((in_object.MemberEnd() == found) || found->value.IsNull()) ? nullptr : &found->value;
}

bool IsNamed(const JsonNode& in_name, const char* in_text, rapidjson::SizeType in_length)
{
    return (in_name.GetStringLength() == in_length) && (0 == std::memcmp(in_name.GetString(), in_text, in_length));
}

// The row shapes come in lower- and upper-camel spelling; the lower one wins when it is there.
// One pass finds the first member of each spelling.
template <rapidjson::SizeType LENGTH>
const JsonNode* MemberOfEitherSpelling(const JsonNode& in_object, const char (&in_lower)[LENGTH],
                                       const char (&in_upper)[LENGTH])
{
    if (!in_object.IsObject())
    {
        return nullptr;
    }
    const JsonNode* lower = nullptr;
    const JsonNode* upper = nullptr;
    for (const auto& member : in_object.GetObject())
    {
        if ((nullptr == lower) && IsNamed(member.name, in_lower, LENGTH - 1))
        {
            lower = &member.value;
        }
        else if ((nullptr == upper) && IsNamed(member.name, in_upper, LENGTH - 1))
        {
            upper = &member.value;
        }
    }
    if ((nullptr != lower) && !lower->IsNull())
    {
        return lower;
    }
    return ((nullptr != upper) && !upper->IsNull()) ? upper : nullptr;
}

// Whether objects and arrays nest more than 512 deep in the tree: for a text that was read as
// JSON, what the scan of its text before reading finds, found from the values instead of the bytes.
bool IsNestedTooDeep(const JsonNode& in_root)
{
    const std::size_t maximumDepth = 512;
    // Each entry: a container and the next of its children to visit.
    std::vector<std::pair<const JsonNode*, rapidjson::SizeType>> path;
    auto enter = [&path](const JsonNode& in_value)
    {
        if (in_value.IsObject() || in_value.IsArray())
        {
            path.emplace_back(&in_value, 0);
        }
    };
    enter(in_root);
    while (!path.empty())
    {
        if (path.size() > maximumDepth)
        {
            return true;
        }
        const JsonNode& container = *path.back().first;
        const rapidjson::SizeType next = path.back().second++;
        if (container.IsObject() && (next < container.MemberCount()))
        {
            enter((container.MemberBegin() + next)->value);
        }
        else if (container.IsArray() && (next < container.Size()))
        {
            enter(container[next]);
        }
        else
        {
            path.pop_back();
        }
    }
    return false;
}

// A datum's value: its text; a value that is there but not a string reads as
// empty text, and one that is missing or null as NULL.
AOCell ValueOf(const JsonNode& in_datum)
{
    const JsonNode* value = MemberOfEitherSpelling(in_datum, "varCharValue", "VarCharValue");
    if (nullptr == value)
    {
        return AOCell{nullptr, 0};
    }
    if (!value->IsString())
    {
        return AOCell{"", 0};
    }
    return AOCell{value->GetString(), value->GetStringLength()};
}
}  // namespace

// The page's own tree, which the row values point into.
struct AOResultSetBuffer::PageTree
{
    rapidjson::Document m_document;
};

AOResultSetBuffer::AOResultSetBuffer(Support::ILogger* in_log)
    : m_httpResponseCode(-1), m_numRows(0), m_log(in_log), m_isParsed(false), m_areRowsRead(false)
{
    AO_BUFFER_ENTRANCE("AOResultSetBuffer");
}

AOResultSetBuffer::~AOResultSetBuffer()
{
    AO_BUFFER_ENTRANCE("~AOResultSetBuffer");
}

Support::AutoPtr<Support::ErrorException>& AOResultSetBuffer::GetFetchError()
{
    AO_BUFFER_ENTRANCE("GetFetchError");
    return m_fetchError;
}

Aws::Http::HeaderValueCollection& AOResultSetBuffer::GetHttpHeader()
{
    AO_BUFFER_ENTRANCE("GetHttpHeader");
    return m_headers;
}

std::int32_t& AOResultSetBuffer::GetHttpResponseCode()
{
    AO_BUFFER_ENTRANCE("GetHttpResponseCode");
    return m_httpResponseCode;
}

std::uint64_t& AOResultSetBuffer::GetNumRows()
{
    AO_BUFFER_ENTRANCE("GetNumRows");
    if (!m_isParsed)
    {
        ParseData();
    }
    return m_numRows;
}

AOQueryResultsOutcome& AOResultSetBuffer::GetOutcome(bool in_parse)
{
    AO_BUFFER_ENTRANCE("GetOutcome");
    if (in_parse && !m_isParsed)
    {
        ParseData();
    }
    return m_outcome;
}

Aws::Client::AWSError<Aws::Divero::DiveroErrors>& AOResultSetBuffer::GetQueryResultOutcomeError()
{
    AO_BUFFER_ENTRANCE("GetQueryResultOutcomeError");
    return m_outcome.GetError();
}

std::string& AOResultSetBuffer::GetRawResponseBody()
{
    AO_BUFFER_ENTRANCE("GetRawResponseBody");
    return m_rawBody;
}

void AOResultSetBuffer::GetTokenFromUnparsedResp(std::string& out_token)
{
    AO_BUFFER_ENTRANCE("GetTokenFromUnparsedResp");
    out_token.clear();
    // A plain find stops at every quote of the page, and a page is mostly quotes: the skip
    // table moves past most bytes without comparing them.
    static const std::boyer_moore_horspool_searcher<const char*> s_member(
        NEXT_TOKEN_MEMBER, NEXT_TOKEN_MEMBER + NEXT_TOKEN_MEMBER_LENGTH);
    const char* const body = m_rawBody.data();
    const char* const bodyEnd = body + m_rawBody.size();
    const char* const member = std::search(body, bodyEnd, s_member);
    if (bodyEnd == member)
    {
        return;
    }
    const std::string::size_type start =
        static_cast<std::string::size_type>(member - body) + NEXT_TOKEN_MEMBER_LENGTH;
    const std::string::size_type end = m_rawBody.find('"', start);
    out_token.assign(m_rawBody, start, (std::string::npos == end) ? std::string::npos : end - start);
}

void AOResultSetBuffer::ParseData()
{
    AO_BUFFER_ENTRANCE("ParseData");
    if ((nullptr != m_log) && (Support::LOG_DEBUG < m_log->GetLogLevel()))
    {
        m_log->LogTrace(AO_LOG_NAMESPACE, LOG_CLASS, "ParseData", "Begin parsing JSON result.");
    }
    Aws::Utils::Json::JsonValue document;
    Aws::Http::HttpResponseCode status = Aws::Http::HttpResponseCode::OK;
    if (!m_rawBody.empty())
    {
        document = Aws::Utils::Json::JsonValue(m_rawBody);
        if (!document.WasParseSuccessful())
        {
            // A cut or garbled page must not read as the end of the rows.
            AOExecutionContext context;
            context.m_queryExecutionId = m_queryExecutionId;
            ThrowDiveroClientError(AO_NO_ERROR_TYPE, m_httpResponseCode, "",
                                   "The results page is not valid JSON: " + document.GetErrorMessage(),
                                   &context, true);
        }
        status = static_cast<Aws::Http::HttpResponseCode>(m_httpResponseCode);
    }
    // The document moves into the result: a page's tree is not copied to be read once.
    const Aws::ZazireWebServiceResult<Aws::Utils::Json::JsonValue> result(std::move(document), m_headers, status);
    m_outcome = AOQueryResultsOutcome(Aws::Divero::Model::GetQueryResultsResult(result));
    if ((nullptr != m_log) && (Support::LOG_DEBUG < m_log->GetLogLevel()))
    {
        m_log->LogTrace(AO_LOG_NAMESPACE, LOG_CLASS, "ParseData", "Finish parsing JSON result.");
    }
    m_numRows = m_outcome.GetResult().GetResultSet().GetRows().size();
    m_isParsed = true;
}

std::uint64_t AOResultSetBuffer::ReadRows()
{
    AO_BUFFER_ENTRANCE("ReadRows");
    if (m_areRowsRead)
    {
        return m_numRows;
    }
    m_rowValues.clear();
    m_rowStarts.assign(1, 0);
    if (!m_rawBody.empty())
    {
        // A fresh tree for every page: a reused one would keep every earlier page's storage.
        m_tree.reset(new PageTree());
        // Read as the outcome reads it, so that a page that is not JSON fails with the same error.
        if (!Aws::Utils::Json::ReadDocument(m_rawBody, m_tree->m_document).empty() ||
            IsNestedTooDeep(m_tree->m_document))
        {
            ParseData();
        }
        // The rows the outcome would hold, without a model object or a copied string for each value.
        const JsonNode* resultSet = MemberOf(m_tree->m_document, "ResultSet");
        const JsonNode* rows = (nullptr == resultSet) ? nullptr : MemberOf(*resultSet, "Rows");
        if ((nullptr != rows) && rows->IsArray())
        {
            for (const JsonNode& row : rows->GetArray())
            {
                const JsonNode* data = MemberOfEitherSpelling(row, "data", "Data");
                if ((nullptr != data) && data->IsArray())
                {
                    for (const JsonNode& datum : data->GetArray())
                    {
                        m_rowValues.push_back(ValueOf(datum));
                    }
                }
                m_rowStarts.push_back(m_rowValues.size());
            }
        }
    }
    m_numRows = m_rowStarts.size() - 1;
    m_areRowsRead = true;
    return m_numRows;
}

const AOCell* AOResultSetBuffer::GetRowValues(std::size_t in_row, std::size_t& out_count) const
{
    out_count = m_rowStarts[in_row + 1] - m_rowStarts[in_row];
    return m_rowValues.data() + m_rowStarts[in_row];
}

void AOResultSetBuffer::ResetHasParsedFlag()
{
    AO_BUFFER_ENTRANCE("ResetHasParsedFlag");
    m_isParsed = false;
    m_areRowsRead = false;
}

void AOResultSetBuffer::SetNumRows(std::uint64_t in_numRows)
{
    AO_BUFFER_ENTRANCE("SetNumRows");
    m_numRows = in_numRows;
}

void AOResultSetBuffer::SetQueryExecutionId(const std::string& in_queryExecutionId)
{
    m_queryExecutionId = in_queryExecutionId;
}
}  // namespace Divero
}  // namespace Orlek
