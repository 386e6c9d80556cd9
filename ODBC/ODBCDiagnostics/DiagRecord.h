// One diagnostic record and the header of a handle's diagnostics.
#pragma once

#include "Support/DiagState.h"
#include "Support/SQLState.h"
#include "Support/orlek_wstring.h"

#include <cstdint>

namespace Orlek
{
namespace ODBC
{

// Row counts and the dynamic function of the last execution. Guarded, as the records, by its manager's lock.
struct DiagHeader
{
    DiagHeader();
    void Reset();

    std::int64_t m_rowCount;
    std::int64_t m_cursorRowCount;
    Support::orlek_wstring m_dynamicFunction;
    std::int32_t m_dynamicFunctionCode;
};

struct HoldRecord;

// Records are pooled: a reused record keeps its string storage. Every field is guarded by the lock of the
// DiagManager that holds the record (its m_lock), which is also the only one that reads or writes it; the
// rule of whose record is whose is DiagManager's (DiagManager.h).
struct DiagRecord
{
    DiagRecord();
    DiagRecord(const DiagRecord&) = delete;
    DiagRecord& operator=(const DiagRecord&) = delete;

    // What the application reads. Guarded by the manager's lock, all of them.
    // The record's own copy of its text, unless m_message points elsewhere.
    Support::orlek_wstring m_ownMessage;
    // The text shown: the own message or a text the manager shares between records.
    const Support::orlek_wstring* m_message;
    std::int64_t m_rowNumber;
    std::int32_t m_columnNumber;
    Support::DiagState m_diagState;
    Support::SQLState m_sqlState;
    std::int32_t m_nativeErrorCode;
    // Whether m_sqlState is an error's (m_hasError) or a warning's. Guarded by the manager's lock.
    bool m_isError = false;

    // The bookkeeping of order and of whose record it is. Guarded by the manager's lock, all of them.
    // The place among the records of its row, computed from the fields above as the records are sorted.
    std::int32_t m_rank;
    // Posted by a call refused while another call ran on the handle: it ranks after that call's own
    // records of the same kind.
    bool m_isAside = false;
    // Left by a clear for the call on another thread that posted it, still in the driver: it ranks
    // after the clearing call's own records of the same kind, before the refusals posted beside a run.
    bool m_isLeftForItsCall = false;
    // Given by PostErrorNumbered, to find the record again; 0 otherwise.
    std::uint64_t m_serial = 0;
    // The holds of the thread that posted it (HandleSlots::OwnRecord), or that adopted it: while that
    // thread's call is in the driver on the handle, the record stays for it. Only compared and read
    // through its atomics: the HoldRecord is another thread's, and outlives every record.
    const HoldRecord* m_poster = nullptr;
    // Its count of exits then (HoldRecord::m_exits): once that count moved, the call has left.
    std::uint64_t m_posterExits = 0;
};

}  // namespace ODBC
}  // namespace Orlek
