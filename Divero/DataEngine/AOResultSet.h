// The paged result set: one GetQueryResults page at a time, read on the fetching thread.
#pragma once

#include "Divero/API/AOResultSetBuffer.h"
#include "Divero/DataEngine/AOBaseResultSet.h"

#include <vector>

namespace Orlek
{
namespace Divero
{
struct AOExecutionContext;

class AOResultSet : public AOBaseResultSet
{
public:
    // Reads the first page at once; its failure is thrown from here.
    AOResultSet(DSI::IStatement& in_statement, AOClient& in_client, AOExecutionContext& io_context,
                const DiveroSettings& in_settings, Support::ILogger* in_log, bool in_hasRowCount,
                bool in_hasHeaderRow);

    ~AOResultSet() override;

protected:
    void DoCloseCursor() override;
    bool MoveToNextRow() override;
    void CheckResultSetBlock() override;

    // Whether the service has more pages.
    virtual bool HasMoreBlocks();

    // Brings the next page into the current buffer; service errors wait in it.
    virtual void RetrieveNextBlock();

    // For subclasses that hand their own buffers over: the rows of the buffer
    // become current (none for a null buffer).
    void UseBuffer(AOResultSetBuffer* in_buffer);

    AOResultSetBuffer m_pageBuffer;
    AOResultSetBuffer* m_currentBuffer;
    AOExecutionContext& m_context;

private:
    // Makes the first page current and builds the columns from it.
    void StartFirstPage();
    // Moves to the next page holding rows; false at the end of the result.
    bool MoveToNextPageWithRows();

    // The current row of the current buffer, and its row count.
    std::size_t m_currentRow;
    std::size_t m_endOfRows;
};
}  // namespace Divero
}  // namespace Orlek
