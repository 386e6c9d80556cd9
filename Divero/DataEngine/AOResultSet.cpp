// Rows of a finished query page by page: the first page at construction, the next when one is used up.
#include "Divero/DataEngine/AOResultSet.h"

#include "Divero/AOLogging.h"
#include "Divero/API/AOClient.h"
#include "Divero/API/AOClientErrors.h"
#include "Divero/API/AOExecutionContext.h"
#include "Support/ILogger.h"

namespace Orlek
{
namespace Divero
{
namespace
{
namespace Model = Aws::Divero::Model;

// Serves rows from one page buffer at a time, with m_currentRow running up to m_endOfRows. When a
// page is used up, MoveToNextPageWithRows asks HasMoreBlocks and RetrieveNextBlock for another; a
// subclass can replace these two, provided it leaves m_currentBuffer on the page to read. The page
// token lives in the shared execution context.
const char* const LOG_CLASS = "AOResultSet";

#define AO_PAGED_ENTRANCE(function) AO_LOG_ENTRANCE(m_log, LOG_CLASS, function)
}  // namespace

AOResultSet::AOResultSet(DSI::IStatement& in_statement, AOClient& in_client, AOExecutionContext& io_context,
                         const DiveroSettings& in_settings, Support::ILogger* in_log, bool in_hasRowCount,
                         bool in_hasHeaderRow)
    : AOBaseResultSet(in_statement, in_client, in_settings, in_log, in_hasRowCount, in_hasHeaderRow),
      m_pageBuffer(in_log),
      m_currentBuffer(nullptr),
      m_context(io_context),
      m_currentRow(0),
      m_endOfRows(0)
{
    AO_PAGED_ENTRANCE("AOResultSet");
    m_client.FetchRows(m_context, m_pageBuffer);
    // A failed fetch is kept in the buffer, so it has to be thrown before StartFirstPage reads the
    // result.
    CheckAndThrowFetchError(m_pageBuffer);
    StartFirstPage();
}

AOResultSet::~AOResultSet()
{
    AO_PAGED_ENTRANCE("~AOResultSet");
}

void AOResultSet::StartFirstPage()
{
    const Model::ResultSet& page = m_pageBuffer.GetOutcome(true).GetResult().GetResultSet();
    m_context.m_resultSetMetadata = page.GetResultSetMetadata();
    UseBuffer(&m_pageBuffer);
    // Only the first row of the first page is the header of a select-like query.
    if (HasHeaderRow() && (m_currentRow < m_endOfRows))
    {
        ++m_currentRow;
    }
    InitializeColumns(m_context.m_resultSetMetadata.GetColumnInfo());
    ResetCells();
    CheckResultSetBlock();
}

void AOResultSet::UseBuffer(AOResultSetBuffer* in_buffer)
{
    m_currentBuffer = in_buffer;
    m_currentRow = 0;
    m_endOfRows = (nullptr == in_buffer) ? 0 : static_cast<std::size_t>(in_buffer->ReadRows());
}

void AOResultSet::DoCloseCursor()
{
    AO_PAGED_ENTRANCE("DoCloseCursor");
}

bool AOResultSet::HasMoreBlocks()
{
    AO_PAGED_ENTRANCE("HasMoreBlocks");
    return !m_context.m_nextToken.empty();
}

void AOResultSet::RetrieveNextBlock()
{
    AO_PAGED_ENTRANCE("RetrieveNextBlock");
    // Refills the same buffer, so the values of the previous page are gone afterwards.
    m_client.FetchRows(m_context, m_pageBuffer);
}

bool AOResultSet::MoveToNextRow()
{
    AO_PAGED_ENTRANCE("MoveToNextRow");
    m_client.CheckCancelFlag(m_context);
    // The first call does not advance, because m_currentRow already stands on the first data row.
    // The bound below keeps repeated calls after the end from running past it.
    if (m_isStarted)
    {
        if (m_currentRow < m_endOfRows)
        {
            ++m_currentRow;
        }
    }
    else
    {
        m_isStarted = true;
    }
    if ((m_currentRow >= m_endOfRows) && !MoveToNextPageWithRows())
    {
        return false;
    }
    std::size_t count = 0;
    const AOCell* values = m_currentBuffer->GetRowValues(m_currentRow, count);
    ParseCurrRow(values, count);
    return true;
}

bool AOResultSet::MoveToNextPageWithRows()
{
    // A page may be empty and still be followed by others, so the loop goes on until rows, an
    // error or the end.
    for (;;)
    {
        if (!HasMoreBlocks())
        {
            return false;
        }
        RetrieveNextBlock();
        if (nullptr == m_currentBuffer)
        {
            UseBuffer(nullptr);
            return false;
        }
        CheckAndThrowFetchError(*m_currentBuffer);
        if (0 < m_currentBuffer->ReadRows())
        {
            break;
        }
        m_client.CheckCancelFlag(m_context);
    }
    // Starts at row 0, with no header to skip on later pages.
    UseBuffer(m_currentBuffer);
    CheckResultSetBlock();
    return true;
}

void AOResultSet::CheckResultSetBlock()
{
    AO_PAGED_ENTRANCE("CheckResultSetBlock");
    if (m_currentRow < m_endOfRows)
    {
        std::size_t count = 0;
        m_currentBuffer->GetRowValues(m_currentRow, count);
        CheckRowWidth(count);
    }
    else
    {
        // No row is at hand to measure, so the column count stands in for its width.
        CheckRowWidth(GetColumnCount());
    }
}
}  // namespace Divero
}  // namespace Orlek
