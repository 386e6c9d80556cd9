// A page of query results kept raw until its rows are wanted; the token is cut out of the raw text.
#include "Divero/API/AOResultSetBuffer.h"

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

// The first NextToken member of the text, in_end when there is none. A page is mostly quotes, and a
// capital N is rare in it: the library's byte search runs over the page, and only where it stops is
// the member compared. Where capitals are not rare after all, a skip table takes over from there.
const char* FindNextTokenMember(const char* in_begin, const char* in_end)
{
    const std::size_t mostFalseStops = 64;
    const char* at = in_begin;
    for (std::size_t falseStops = 0; falseStops < mostFalseStops; ++falseStops)
    {
        // The N is the member's second byte.
        const char* const letter =
            (in_end - at > 1) ? static_cast<const char*>(std::memchr(at + 1, 'N', in_end - at - 1)) : nullptr;
        if (nullptr == letter)
        {
            return in_end;
        }
        const char* const candidate = letter - 1;
        if ((static_cast<std::size_t>(in_end - candidate) >= NEXT_TOKEN_MEMBER_LENGTH) &&
            (0 == std::memcmp(candidate, NEXT_TOKEN_MEMBER, NEXT_TOKEN_MEMBER_LENGTH)))
        {
            return candidate;
        }
        at = letter;
    }
    static const std::boyer_moore_horspool_searcher<const char*> s_member(
        NEXT_TOKEN_MEMBER, NEXT_TOKEN_MEMBER + NEXT_TOKEN_MEMBER_LENGTH);
    return std::search(at, in_end, s_member);
}
}  // namespace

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

std::string AOResultSetBuffer::TakeReceivingBlock()
{
    return std::move(m_receivingBlock);
}

void AOResultSetBuffer::PutReceivedBody(std::string&& in_body)
{
    m_receivingBlock.swap(m_rawBody);
    m_rawBody = std::move(in_body);
}

void AOResultSetBuffer::GetTokenFromUnparsedResp(std::string& out_token)
{
    AO_BUFFER_ENTRANCE("GetTokenFromUnparsedResp");
    out_token.clear();
    const char* const body = m_rawBody.data();
    const char* const bodyEnd = body + m_rawBody.size();
    const char* const member = FindNextTokenMember(body, bodyEnd);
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
    // A page the outcome holds is not read a second time; one the reader in place leaves to the
    // model is read by the model, which also fails it as ParseData does.
    if (!m_rawBody.empty() &&
        (m_isParsed || !ReadPageRows(m_rawBody, m_pageText, m_rowValues, m_rowStarts)))
    {
        ReadOutcomeRows();
    }
    m_numRows = m_rowStarts.size() - 1;
    m_areRowsRead = true;
    return m_numRows;
}

void AOResultSetBuffer::ReadOutcomeRows()
{
    if (!m_isParsed)
    {
        ParseData();
    }
    m_rowValues.clear();
    m_rowStarts.assign(1, 0);
    // The values are kept in the page's text like those read in place: the outcome is replaced by a
    // failed fetch into this buffer, also on a prefetching thread, while the row may still be read.
    const std::vector<Aws::Divero::Model::Row>& rows = m_outcome.GetResult().GetResultSet().GetRows();
    std::size_t length = 0;
    for (const Aws::Divero::Model::Row& row : rows)
    {
        for (const Aws::Divero::Model::Datum& datum : row.GetData())
        {
            length += datum.GetVarCharValue().size() + 1;
        }
    }
    std::string& text = m_pageText.m_text;
    text.clear();
    text.reserve(length);
    for (const Aws::Divero::Model::Row& row : rows)
    {
        for (const Aws::Divero::Model::Datum& datum : row.GetData())
        {
            const std::string& value = datum.GetVarCharValue();
            m_rowValues.push_back(datum.VarCharValueHasBeenSet() ? AOCell{text.data() + text.size(), value.size()}
                                                                 : AOCell{nullptr, 0});
            text.append(value).push_back('\0');
        }
        m_rowStarts.push_back(m_rowValues.size());
    }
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
