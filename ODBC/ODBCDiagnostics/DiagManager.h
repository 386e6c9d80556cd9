// The diagnostics of one ODBC handle: header, records, order and reading.
#pragma once

#include "ODBC/ODBCDiagnostics/DiagRecord.h"
#include "Support/CriticalSection.h"
#include "Support/IMessageSource.h"
#include "Support/IWarningListener.h"
#include "Support/SharedPtr.h"

#include <sql.h>
#include <sqlucode.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{
class IResult;
}  // namespace DSI

namespace ODBC
{

class DataWarningOrError;
class IParameterSetMapper;

extern const char* const TRUNCATION_WARNING_KEY;

// The records of one handle. Every handle owns one; texts are looked up when a record is posted.
// This comment is the whole rule of whose records a call reads; the code it names does no more.
//
// Words. A run: a synchronous call of a connection or statement that claimed the handle
// (ODBCTaskContainer, from its claim until its frame is done, RunEnd), a pending task (from its post until
// a poll takes its end), or the poll that took a task's end, until its frame is done. A call beside a run:
// one on another thread while the run holds the handle (ODBCTaskContainer::IsBesideRun). A long call:
// one that holds an environment, a descriptor or a connection without a run (an environment's SQLEndTran,
// a SQLCopyDesc into a descriptor, SQLGetInfo). A clear takes records; none takes one whose poster is still
// in the driver (below), so a clear leaves another thread's running call its records.
//
// The clears: Clear takes every other record; ClearAllButAside keeps the refusals posted aside too.
// - A call as it enters, where no run holds the handle: Clear. So every call on an environment or a
//   descriptor, which claim nothing, and every connection or statement call but the reads of records
//   (SQLGetDiagRec, SQLGetDiagField), the polls, which clear nothing, and SQLCancel, which clears a
//   statement's records only where nothing runs on it and it is synchronous with no task
//   (Statement::ClearRecordsWithoutRun).
// - A call beside a run clears nothing, but for the clear the run owes; SQLGetInfo too, which holds the
//   connection's lock while a connection's run may wait for it (Connection::ClearForNonCancelableCall).
// - Within a call, what the call posted itself: the SQLParamData that completes an execution, and a
//   transaction's begin that fails for a statement (ConnectionTransactionManager::PostBeginFailure).
// - The owed clear. A synchronous run owes, from its claim, a Clear of the records of the calls that ended
//   before it. Exactly one pays it (ODBCTaskContainer::TakeOwedClear): the run, once it has claimed the
//   handle (Dispatch::ClearEndedCallsRecords), or the first call met beside the run before that, whichever
//   comes first. The run then takes nothing that call posted, and no call met beside the run later clears,
//   not even once the run's call told its exit. The poll that takes a task's end owes none.
// - A connection's run, again once it holds the connection's lock (which a statement's execution may hold
//   long), or as it is refused at once beside a statement's task without that lock: ClearAllButAside
//   (Connection::RunCancelable, Connection::RefuseWithoutLock).
// - A statement's execution through its connection, before it waits for its turn at the connection's
//   lock: Clear; ClearAllButAside when it is the run of the statement's own task.
// - A task as it is posted: Clear, then ClearAllButAside once the task is seen by every later call (a call
//   that failed as the task came, finding no run, posted ahead of it). A task that fails: ClearAllButAside
//   before its record.
// - A call refused or failed at its frame with no run on the handle: Clear, then its record (a run claimed
//   meanwhile makes it a refusal posted aside, PutAside); a refusal beside a long call: Clear, then the
//   refusal aside.
//
// Where a refusal or failure posts. Beside a run: aside (PostErrorAside, or PostErrorNumbered then PutAside),
// after the run's records, never replacing them. Beside a long call: aside, after the long call's. Otherwise
// as the call's one record. A handle keeps 64 refusals aside at most: the oldest whose caller returned
// makes way.
//
// Whose records a call reads, once it returns:
// - Its own: every record its thread posted between its entry and its exit.
// - Those of another thread's call still in the driver when this call cleared (m_isLeftForItsCall).
// - The refusals posted aside beside the run, or the long call, that this call is, or is beside: they stay
//   on the handle for their callers, which have returned, and for the run's caller, until the next call
//   on the handle that clears them (above). So the caller of a synchronous run reads them after its own records; every poll of a task, one
//   that answers SQL_STILL_EXECUTING too, and the poll that takes its end read them after the task's
//   records; and a call refused beside a run reads the run's records and the earlier refusals before its
//   own. These are the only records a call reads of a call that returned before it began.
// - The poll that takes a task's end: the task's records, which the task posted on the pool and the poll
//   adopts as its own (AdoptOrphanedRecords), then the refusals above.
//
// A record's poster is still in the driver while the thread that posted it (m_poster) has told no exit
// since (HoldRecord::m_exits still m_posterExits) and its call still names this handle
// (HoldRecord::m_callHandle) or holds its slot (an entry or a counted hold). The clearing thread's own
// records never stay. A clear that takes records is numbered for a test host's witness under m_lock,
// before they go (Support::CancelWitness).
//
// The order a reader sees (SortRecords, on first read): by row; within a row, errors before warnings (the
// order ODBC prescribes); within one kind, the records posted since the last clear, then those a clear
// left for calls on other threads, then the refusals posted aside; otherwise in posting order.
//
// Locks: every record and every member is guarded by m_lock, but for the flags m_hasError and
// m_hasWarning (written under m_lock, read without it by the clear's first look), m_odbcVersion and
// m_handleNumber (atomics of their own) and what is fixed at construction. A poster's HoldRecord is read
// under m_lock, without the poster's help: each field the clear reads is an atomic its thread writes, and
// the poster posted under m_lock after it took its hold, so a hold still standing is seen.
class DiagManager : public Support::IWarningListener
{
public:
    struct CellCoordinate
    {
        std::int64_t m_row;
        std::uint16_t m_column;
    };

    // A manager holds at most this many records; later posts are dropped.
    static constexpr std::size_t MAX_RECORDS = 32768;

    DiagManager(const Support::SharedPtr<Support::IMessageSource>& in_messageSource,
                const Support::orlek_wstring& in_serverName, const Support::orlek_wstring& in_connectionName);
    ~DiagManager() override;

    DiagManager(const DiagManager&) = delete;
    DiagManager& operator=(const DiagManager&) = delete;

    // SQL_DIAG_SERVER_NAME of every record: the data source of the connection, once it connected.
    Support::orlek_wstring GetServerName();
    void SetServerName(const Support::orlek_wstring& in_serverName);

    std::string GetLocale() override;
    void SetLocale(const std::string& in_locale) override;

    void PostError(Support::DiagState in_diagState, std::int32_t in_componentId,
                   const Support::orlek_wstring& in_messageKey,
                   const std::vector<Support::orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                   std::int32_t in_columnNumber) override;
    void PostError(Support::DiagState in_diagState, std::int32_t in_componentId,
                   const Support::orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                   std::int32_t in_columnNumber) override;
    void PostError(const Support::SQLState& in_sqlState, std::int32_t in_componentId,
                   const Support::orlek_wstring& in_messageKey,
                   const std::vector<Support::orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                   std::int32_t in_columnNumber) override;
    void PostError(const Support::SQLState& in_sqlState, std::int32_t in_componentId,
                   const Support::orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                   std::int32_t in_columnNumber) override;
    void PostError(Support::ErrorException& in_exception) override;
    // For a call refused while another call runs on the handle: clears nothing (the records are
    // the running call's) and ranks after that call's own records of the same kind.
    void PostErrorAside(Support::ErrorException& in_exception);
    // Posts as PostError and numbers the record, so that PutAside finds it again: 0 when it was dropped.
    std::uint64_t PostErrorNumbered(Support::ErrorException& in_exception);
    // Ranks the numbered record, when still held, as one PostErrorAside posted.
    void PutAside(std::uint64_t in_serial);
    // Clears every record but those posted aside.
    void ClearAllButAside();
    // The records no call in the driver holds (those a task posted on a pool worker) become the calling
    // thread's: they stay until its call returns, as if it had posted them.
    void AdoptOrphanedRecords();
    void PostPreformattedError(Support::DiagState in_diagState, std::int32_t in_nativeErrorCode,
                               const Support::orlek_wstring& in_text, std::int64_t in_rowNumber,
                               std::int32_t in_columnNumber) override;
    void PostPreformattedError(const Support::SQLState& in_sqlState, std::int32_t in_nativeErrorCode,
                               const Support::orlek_wstring& in_text, std::int64_t in_rowNumber,
                               std::int32_t in_columnNumber) override;
    void PostPreformattedWarning(Support::DiagState in_diagState, std::int32_t in_nativeErrorCode,
                                 const Support::orlek_wstring& in_text, std::int64_t in_rowNumber,
                                 std::int32_t in_columnNumber) override;
    void PostPreformattedWarning(const Support::SQLState& in_sqlState, std::int32_t in_nativeErrorCode,
                                 const Support::orlek_wstring& in_text, std::int64_t in_rowNumber,
                                 std::int32_t in_columnNumber) override;
    void PostWarning(Support::DiagState in_diagState, std::int32_t in_componentId,
                     const Support::orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                     std::int32_t in_columnNumber) override;
    void PostWarning(const Support::SQLState& in_sqlState, std::int32_t in_componentId,
                     const Support::orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                     std::int32_t in_columnNumber) override;
    void PostWarning(Support::DiagState in_diagState, std::int32_t in_componentId,
                     const Support::orlek_wstring& in_messageKey,
                     const std::vector<Support::orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                     std::int32_t in_columnNumber) override;
    void PostWarning(const Support::SQLState& in_sqlState, std::int32_t in_componentId,
                     const Support::orlek_wstring& in_messageKey,
                     const std::vector<Support::orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                     std::int32_t in_columnNumber) override;
    void PostWarning(Support::ErrorException& in_exception, Support::DiagState in_diagState) override;
    void PostWarning(Support::ErrorException& in_exception, const Support::SQLState& in_sqlState) override;

    void PostDataWarningOrError(DataWarningOrError& in_problem);
    // One 01004 record per cell, all sharing the truncation text loaded once per locale.
    void PostTruncationWarnings(const CellCoordinate* in_cells, std::size_t in_count);
    // Clear's work, under the lock, when something was posted.
    void ClearPosted();
    // Loads the truncation text when needed; the caller holds the lock.
    const Support::orlek_wstring& GetCachedTruncationWarning();

    // Records go back to the pool and the header is reset, but only when
    // something was posted since the last clear: every statement call clears,
    // and without anything posted that costs two loads, inline.
    void Clear()
    {
        if (m_hasError.load() || m_hasWarning.load())
        {
            ClearPosted();
        }
    }

    // The number of the handle whose records these are: a clear leaves the records of calls holding it
    // on other threads, and a test host's witness (Support::CancelWitness) numbers the clears under it.
    // Given once the handle has its number.
    void SetHandleNumber(const void* in_handle) { m_handleNumber.store(in_handle, std::memory_order_relaxed); }

    // Without the lock, as Clear: nothing was posted since the last clear.
    bool HasNoRecords() const { return !m_hasError.load() && !m_hasWarning.load(); }

    void OnNewResult(DSI::IResult& in_result);
    void OnNoResult();

    SQLRETURN SQLGetDiagFieldW(SQLSMALLINT in_recordNumber, SQLSMALLINT in_diagIdentifier,
                               SQLPOINTER out_value, SQLSMALLINT in_bufferLength,
                               SQLSMALLINT* out_stringLength);
    SQLRETURN SQLGetDiagRecW(SQLSMALLINT in_recordNumber, SQLWCHAR* out_sqlState, SQLINTEGER* out_nativeError,
                             SQLWCHAR* out_messageText, SQLSMALLINT in_bufferLength,
                             SQLSMALLINT* out_textLength);

    // At most one mapper at a time; a second one, or unregistering another
    // than the registered one, is a programming error.
    void RegisterParameterSetMapper(IParameterSetMapper* in_mapper);
    void UnregisterParameterSetMapper(IParameterSetMapper* in_mapper);

    // 2, 3 or 380; anything else is refused with HY024 and changes nothing.
    void SetODBCVersion(std::uint32_t in_version);
    bool IsAtLeastODBCVersion(std::uint32_t in_version) const;
    std::uint32_t GetODBCVersion() const { return m_odbcVersion.load(); }

    // Read by every statement call to form its return code, so kept inline.
    bool HasWarning() const { return m_hasWarning.load(); }
    bool HasError();
    // An error of the handle's own call: not one that a call refused beside it posted aside, nor one that
    // another call numbered (PostErrorNumbered) and may still put aside.
    bool HasOwnError();
    bool HasRecordWithODBC3xState(const Support::SQLState& in_state);
    std::int32_t GetRecordCount();

    const Support::SharedPtr<Support::IMessageSource>& GetMessageSource() const { return m_messageSource; }

private:
    typedef std::vector<std::unique_ptr<DiagRecord>> RecordList;

    // The records not in use, kept for the next posts.
    class DiagRecordPool
    {
    public:
        // A pooled or new record appended to io_records; null once io_records holds MAX_RECORDS.
        DiagRecord* Acquire(RecordList& io_records);
        // Every record of io_records comes back to the pool.
        void Reclaim(RecordList& io_records);

    private:
        RecordList m_records;
    };

    Support::SQLState StateOf(Support::DiagState in_diagState) const;
    DiagRecord* AcquireRecord();
    void AddRecord(Support::DiagState in_diagState, const Support::SQLState& in_sqlState,
                   std::int32_t in_nativeErrorCode, const Support::orlek_wstring& in_text,
                   std::int64_t in_rowNumber, std::int32_t in_columnNumber, bool in_isError);
    void AddTruncationRecord(Support::DiagState in_diagState, std::int64_t in_rowNumber,
                             std::int32_t in_columnNumber);
    std::int64_t MapRow(std::int64_t in_rowNumber);
    void PostLoadedWarning(Support::DiagState in_diagState, const Support::SQLState& in_sqlState,
                           std::int32_t in_componentId, const Support::orlek_wstring& in_messageKey,
                           const std::vector<Support::orlek_wstring>& in_messageParams,
                           std::int64_t in_rowNumber, std::int32_t in_columnNumber);
    void SortRecords();
    // Moves into io_kept the records that in_isKept keeps and those of calls still in the driver on
    // other threads, the rest back to the pool; m_hasError and m_hasWarning follow what stays.
    template <typename KeptT>
    void KeepRecords(KeptT in_isKept);
    void GetField(SQLSMALLINT in_recordNumber, SQLSMALLINT in_diagIdentifier, SQLINTEGER in_bufferLength,
                  bool in_isLengthInBytes, SQLPOINTER out_value, bool& out_isTruncated,
                  SQLINTEGER* out_stringLength);
    void GetStringField(const Support::orlek_wstring& in_text, SQLINTEGER in_bufferLength,
                        bool in_isLengthInBytes, SQLPOINTER out_value, bool& out_isTruncated,
                        SQLINTEGER* out_stringLength);
    const DiagRecord& GetRecord(SQLSMALLINT in_recordNumber);

    // Guarded by m_lock.
    DiagHeader m_header;
    // Fixed at construction.
    Support::orlek_wstring m_serverName;
    const Support::orlek_wstring m_connectionName;
    const Support::SQLState m_truncationState;
    // Guarded by m_lock.
    std::string m_locale;
    // Guards the records, the pool, the header and the truncation text; taken by posts and reads from
    // under any of the handle's other locks (LockRank::DIAGNOSTICS), recursively by a post inside a post.
    Support::CriticalSection m_lock{Support::LockRank::DIAGNOSTICS};
    // Guarded by m_lock.
    DiagRecordPool m_recordPool;
    // Guarded by m_lock, as every field of every record in it.
    RecordList m_records;
    // Fixed at construction.
    Support::SharedPtr<Support::IMessageSource> m_messageSource;
    // Guarded by m_lock.
    IParameterSetMapper* m_parameterSetMapper;
    // Guarded by m_lock, the three of them.
    Support::orlek_wstring m_truncationText;
    std::int32_t m_truncationNativeErrorCode;
    bool m_isTruncationTextCached;
    // Written under m_lock; atomic so that the clear and the checks of every call can find them unset without it.
    std::atomic<bool> m_hasError;
    std::atomic<bool> m_hasWarning;
    // Guarded by m_lock.
    bool m_isSorted;
    // Guarded by m_lock: the last number PostErrorNumbered gave.
    std::uint64_t m_lastSerial = 0;
    // No lock: an atomic set by the environment's SQL_ATTR_ODBC_VERSION and copied into each child handle
    // as it is made, read by posts as they map states.
    std::atomic<std::uint32_t> m_odbcVersion;
    // No lock: an atomic given once, as the handle is made (SetHandleNumber, every kind of handle); null
    // until then, when a clear keeps no record for another call.
    std::atomic<const void*> m_handleNumber{nullptr};
};

}  // namespace ODBC
}  // namespace Orlek
