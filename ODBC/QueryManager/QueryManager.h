// What a statement holds once it has something to execute or fetch: the source of its current result.
#pragma once

#include "Support/AutoPtr.h"

#include <cstdint>

namespace Orlek
{
namespace DSI
{
class IColumns;
class IResult;
}  // namespace DSI

namespace ODBC
{

class Cursor;
class QueryExecutor;
class Statement;

// No lock of its own: the statement's lock serializes its use, and
// CancelOperation from another thread only forwards to the executor.
class QueryManager
{
public:
    explicit QueryManager(Statement& io_statement);
    virtual ~QueryManager();

    QueryManager(const QueryManager&) = delete;
    QueryManager& operator=(const QueryManager&) = delete;

    virtual QueryExecutor* GetQueryExecutor() = 0;
    virtual void NotifyDoneWithResults() {}
    virtual DSI::IResult* GetCurrentResult() = 0;
    virtual bool MoveToNextResult() { return false; }
    // The query's own count, whatever the application bound.
    virtual std::uint16_t GetNumParams() { return 0; }
    // The result columns known after preparation, or null.
    virtual DSI::IColumns* GetPrepareMetadata() = 0;

    void CancelOperation(bool in_isCallInProgress);
    // The IRD shows no columns until the statement populates it again; the
    // next fetch opens a new cursor over the then current result.
    void CloseCursor();

    // Opens the cursor on the first fetch; the data source hears of a new rowset size once.
    std::int16_t FetchRowset(std::int16_t in_orientation, std::int64_t in_offset, std::uint64_t in_rowsetSize,
                             std::uint16_t* out_rowStatusArray, std::uint64_t* out_rowsFetched);
    void InitializeCursor();
    std::uint64_t GetCursorRow();
    // SQL_NO_DATA comes as NoDataException.
    void GetData(std::uint16_t in_column, std::int16_t in_cType, void* out_value,
                 std::int64_t in_bufferLength, std::int64_t* out_lengthOrIndicator);
    bool IsCursorOnValidRow() const;
    // The rowset size last given to the data source's statement.
    std::uint64_t GetRowsetSize() const { return m_rowsetSize; }

protected:
    virtual void DoCancelOperation(bool in_isCallInProgress) = 0;

    Statement& m_statement;
    std::uint64_t m_rowsetSize;

private:
    void TellRowsetSize(std::uint64_t in_rowsetSize);

    Support::AutoPtr<Cursor> m_cursor;
};

}  // namespace ODBC
}  // namespace Orlek
