// One page of query results: the raw answer, parsed into rows only when they are asked for, and the page's
// stored error.
#pragma once

#include "AwsCore/Client/AWSError.h"
#include "AwsCore/Http/HttpTypes.h"
#include "AwsCore/Utils/Outcome.h"
#include "Divero/API/AOPageRows.h"
#include "Divero/DataEngine/AOCell.h"
#include "ServiceClients/Divero/DiveroErrors.h"
#include "ServiceClients/Divero/Model/DiveroResults.h"
#include "Support/AutoPtr.h"
#include "Support/ErrorException.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Orlek
{
namespace Support
{
class ILogger;
}

namespace Divero
{
using AOQueryResultsOutcome = Aws::Utils::Outcome<Aws::Divero::Model::GetQueryResultsResult,
                                                  Aws::Client::AWSError<Aws::Divero::DiveroErrors>>;

// Used by one thread at a time; a worker fills it, the consumer parses it.
class AOResultSetBuffer
{
public:
    explicit AOResultSetBuffer(Support::ILogger* in_log);
    ~AOResultSetBuffer();

    AOResultSetBuffer(const AOResultSetBuffer&) = delete;
    AOResultSetBuffer& operator=(const AOResultSetBuffer&) = delete;

    // The error of the last fetch, kept for the consuming thread.
    Support::AutoPtr<Support::ErrorException>& GetFetchError();

    Aws::Http::HeaderValueCollection& GetHttpHeader();
    std::int32_t& GetHttpResponseCode();

    // Parses first when the page is not parsed yet.
    std::uint64_t& GetNumRows();

    // Parses first when asked to and the page is not parsed yet.
    AOQueryResultsOutcome& GetOutcome(bool in_parse);

    Aws::Client::AWSError<Aws::Divero::DiveroErrors>& GetQueryResultOutcomeError();
    std::string& GetRawResponseBody();
    // The block the next page is received into: that of the page before last, empty at first.
    std::string TakeReceivingBlock();
    // The received page becomes the raw answer; the last page's block, which the values ReadRows read
    // may point into, is kept unchanged until the next page is received into it.
    void PutReceivedBody(std::string&& in_body);

    // The next-page token cut out of the raw answer; empty when there is none.
    void GetTokenFromUnparsedResp(std::string& out_token);

    // Parses the raw answer into the outcome. A body that is not JSON throws
    // HY000 "AODiveroClientError" naming the execution id of the page.
    void ParseData();

    // The page's rows for a result set, read once per fetched page with the
    // values the outcome's rows hold: from the outcome when the page is parsed
    // already, else from the raw answer without building its tree. Answers the
    // row count as GetNumRows does. A body that is not JSON throws as ParseData
    // does.
    std::uint64_t ReadRows();

    // The values of a row ReadRows read; they point into the page and stay
    // valid until the next page fetched into this buffer is read.
    const AOCell* GetRowValues(std::size_t in_row, std::size_t& out_count) const;

    void ResetHasParsedFlag();
    void SetNumRows(std::uint64_t in_numRows);

    // The execution id the page belongs to, for the diagnostics of a bad page.
    void SetQueryExecutionId(const std::string& in_queryExecutionId);

    // Whether the raw body has been parsed into the outcome.
    bool IsParsed() const { return m_isParsed; }

private:
    // The outcome's rows as the values of ReadRows.
    void ReadOutcomeRows();

    AOQueryResultsOutcome m_outcome;
    std::string m_rawBody;
    std::string m_receivingBlock;
    Aws::Http::HeaderValueCollection m_headers;
    std::int32_t m_httpResponseCode;
    std::uint64_t m_numRows;
    Support::ILogger* m_log;
    Support::AutoPtr<Support::ErrorException> m_fetchError;
    bool m_isParsed;
    std::string m_queryExecutionId;
    // What ReadRows read: the page's text the values point into, the values of
    // all rows one after another, and where each row's values begin (one more
    // entry than rows).
    AOPageText m_pageText;
    std::vector<AOCell> m_rowValues;
    std::vector<std::size_t> m_rowStarts;
    bool m_areRowsRead;
};
}  // namespace Divero
}  // namespace Orlek
