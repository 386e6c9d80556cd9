// The diagnostics of one ODBC handle: posting, clearing, results and version.
#include "ODBC/ODBCDiagnostics/DiagManager.h"

#include "DSI/ExecutedSQLInfo.h"
#include "DSI/IResult.h"
#include "ODBC/ODBCDiagnostics/IParameterSetMapper.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/Driver/HandleSlots.h"
#include "ODBC/ODBCDiagnostics/StateUtilities.h"
#include "Support/CancelWitness.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/OrlekSettingReader.h"
#include "Support/Trace.h"

#include <algorithm>
#include <limits>

namespace Orlek
{
namespace ODBC
{

using Support::DiagState;
using Support::orlek_wstring;
using Support::SQLState;

// Collects the errors and warnings posted on one handle as a list of records and keeps the header
// fields of its latest result beside them. The posting methods settle text, native code and
// SQLSTATE, then end in AddRecord or, for truncation warnings, in AddTruncationRecord; both draw
// records from a pool to which clearing returns them. A lock guards the list, while the error and
// warning flags are atomics that can be read without it. Each record remembers the call that
// posted it, so that a clear on one thread spares the records of a call still running on another.
const char* const TRUNCATION_WARNING_KEY = MSG_KEY("StrRightTruncWarn");
// Only PostErrorAside enforces this bound. A record marked later by PutAside counts towards it but
// is not refused by it.
const std::ptrdiff_t MAX_ASIDE_RECORDS = 64;

namespace
{

const std::vector<orlek_wstring> NO_PARAMETERS;

// Both parts must match: the same key under another component is posted the ordinary way, with its
// text looked up for that component.
bool IsTruncationWarning(std::int32_t in_componentId, const orlek_wstring& in_messageKey)
{
    return (Support::ODBC_ERROR == in_componentId) &&
           (orlek_wstring(TRUNCATION_WARNING_KEY) == in_messageKey);
}

}  // namespace

DiagManager::DiagManager(const Support::SharedPtr<Support::IMessageSource>& in_messageSource,
                         const orlek_wstring& in_serverName, const orlek_wstring& in_connectionName)
    : m_serverName(in_serverName),
      m_connectionName(in_connectionName),
      m_truncationState(StateUtilities::GetODBC3xState(Support::DIAG_STR_RIGHT_TRUNC_WARNING)),
      m_messageSource(in_messageSource),
      m_parameterSetMapper(nullptr),
      m_truncationNativeErrorCode(-1),
      m_isTruncationTextCached(false),
      m_hasError(false),
      m_hasWarning(false),
      m_isSorted(false),
      m_odbcVersion(SQL_OV_ODBC3_80)
{
    SetLocale(Support::OrlekSettingReader::GetDriverLocale());
}

DiagManager::~DiagManager()
{
    Clear();
}

// Returned by value, so the caller's copy stays intact when another thread sets a new name.
orlek_wstring DiagManager::GetServerName()
{
    Support::CriticalSectionLock lock(m_lock);
    return m_serverName;
}

void DiagManager::SetServerName(const orlek_wstring& in_serverName)
{
    Support::CriticalSectionLock lock(m_lock);
    m_serverName = in_serverName;
}

std::string DiagManager::GetLocale()
{
    Support::CriticalSectionLock lock(m_lock);
    return m_locale;
}

void DiagManager::SetLocale(const std::string& in_locale)
{
    Support::CriticalSectionLock lock(m_lock);
    // Setting the same locale again keeps the cached truncation text and spares a reload.
    if (in_locale == m_locale)
    {
        return;
    }
    m_locale = in_locale;
    // Reloaded in the new locale by the next truncation warning.
    m_isTruncationTextCached = false;
}

// The conversion happens when a record is posted, so a later change of the ODBC version does not
// alter the states of records already in the list.
SQLState DiagManager::StateOf(DiagState in_diagState) const
{
    const SQLState state = StateUtilities::GetODBC3xState(in_diagState);
    if (SQL_OV_ODBC2 == m_odbcVersion.load())
    {
        return StateUtilities::ConvertODBC3xTo2xState(state);
    }
    return state;
}

// Appends a record to io_records, which owns it, and returns a plain pointer to it. A reused
// record still holds its former contents, so the caller has to set every field.
DiagRecord* DiagManager::DiagRecordPool::Acquire(RecordList& io_records)
{
    // With an empty list and a single spare, swapping the vectors moves the record and its buffer
    // without an allocation, which suits the common cycle of one post and one clear. It must be
    // exactly one: with three spares, the swap would put three records into the list for one post.
    if (io_records.empty() && (1 == m_records.size()))
    {
        io_records.swap(m_records);
    }
    else if (m_records.empty())
    {
        // Tested only where a record is created. The pool is empty here, so no spare adds to the
        // count, and reusing a spare later needs no test of its own.
        if (MAX_RECORDS <= io_records.size())
        {
            return nullptr;
        }
        io_records.emplace_back(new DiagRecord());
    }
    else
    {
        io_records.push_back(std::move(m_records.back()));
        m_records.pop_back();
    }
    return io_records.back().get();
}

// Takes over all records for reuse and leaves io_records empty on both paths: by the swap with an
// empty pool, or by the clear after the pointers have been moved out.
void DiagManager::DiagRecordPool::Reclaim(RecordList& io_records)
{
    if (m_records.empty())
    {
        m_records.swap(io_records);
        return;
    }
    for (std::unique_ptr<DiagRecord>& record : io_records)
    {
        m_records.push_back(std::move(record));
    }
    io_records.clear();
}

namespace
{

// The calling thread's call posted the record, under its thread's present count of exits; an exported
// call names its handle in its thread's holds, for as long as it is in the driver.
void MarkPostedHere(DiagRecord& io_record)
{
    const HoldRecord* own = HandleSlots::OwnRecord();
    io_record.m_poster = own;
    // A thread without a hold record leaves a null poster, which IsPosterStillIn reports as gone,
    // so such a record gets no protection from clears on other threads.
    io_record.m_posterExits = (nullptr == own) ? 0 : own->m_exits.load(std::memory_order_relaxed);
    HandleSlots::NameOwnCall(CallExit::OutermostHandle());
}

// Whether the call that posted the record is still in the driver on in_handle, the records' handle, or
// still holds its slot.
bool IsPosterStillIn(const DiagRecord& in_record, const void* in_handle)
{
    if (nullptr == in_record.m_poster)
    {
        return false;
    }
    const HandleSlot* slot = HandleSlots::Find(const_cast<void*>(in_handle));
    // A handle for which no slot is found counts as having no call in it, so the record is free to
    // go.
    return (nullptr != slot) && HandleSlots::IsHeldBy(in_record.m_poster, in_record.m_posterExits, slot, in_handle);
}

}  // namespace

// Null once the manager holds the most records it may.
DiagRecord* DiagManager::AcquireRecord()
{
    DiagRecord* record = m_recordPool.Acquire(m_records);
    if (nullptr != record)
    {
        // The new record stands at the end, so the list can no longer be taken as ordered.
        m_isSorted = false;
        MarkPostedHere(*record);
    }
    return record;
}

// The common end of all posts that bring their own text. It takes the lock itself, so callers may
// come with or without it.
void DiagManager::AddRecord(DiagState in_diagState, const SQLState& in_sqlState,
                            std::int32_t in_nativeErrorCode, const orlek_wstring& in_text,
                            std::int64_t in_rowNumber, std::int32_t in_columnNumber, bool in_isError)
{
    Support::CriticalSectionLock lock(m_lock);
    // Mapped before anything is changed: if the mapper throws, neither the flags nor the list have
    // been touched.
    const std::int64_t rowNumber = MapRow(in_rowNumber);
    (in_isError ? m_hasError : m_hasWarning).store(true);
    DiagRecord* record = AcquireRecord();
    // The flag is already up at this point, so HasError still reports an error whose record found
    // no room.
    if (nullptr == record)
    {
        ORLEK_TRACE(2, "%s", "Diagnostic record limit reached; record dropped.");
        return;
    }
    record->m_ownMessage = in_text;
    // Points into the record itself. This stays valid when the list is reordered or moved to
    // another vector, because the vectors move the owning pointers and not the records.
    record->m_message = &record->m_ownMessage;
    record->m_rowNumber = rowNumber;
    record->m_columnNumber = in_columnNumber;
    record->m_diagState = in_diagState;
    record->m_sqlState = in_sqlState;
    record->m_nativeErrorCode = in_nativeErrorCode;
    // The marks are reset because a reused record may carry those of its former post. A leftover
    // aside or serial mark would hide a new error from HasOwnError.
    record->m_isAside = false;
    record->m_isLeftForItsCall = false;
    record->m_serial = 0;
    record->m_isError = in_isError;
}

// Loads the text at the first truncation after construction or a change of locale and then returns
// the same member again and again. The caller must hold the lock, and the reference is good only
// as long as the manager.
const orlek_wstring& DiagManager::GetCachedTruncationWarning()
{
    if (m_isTruncationTextCached)
    {
        return m_truncationText;
    }
    m_truncationNativeErrorCode = -1;
    // Preset to the key, so there is a text even without a message source or after a lookup that
    // throws early.
    m_truncationText = orlek_wstring(TRUNCATION_WARNING_KEY);
    try
    {
        if (!m_messageSource.IsNull())
        {
            m_messageSource->LoadMessage(m_locale, orlek_wstring(TRUNCATION_WARNING_KEY), Support::ODBC_ERROR,
                                         m_truncationText, m_truncationNativeErrorCode);
        }
    }
    catch (...)
    {
        // The lookup may have set a code before it threw; resetting it makes sure the failure is
        // noticed below.
        m_truncationNativeErrorCode = -1;
        ORLEK_TRACE(1, "%s", "Truncation message lookup failed; the key stands for the text.");
    }
    // The code also stays -1 when there is no message source, so that case posts the extra warning
    // too, with the key as its text.
    if (-1 == m_truncationNativeErrorCode)
    {
        // The lookup failed: the text says why.
        PostPreformattedWarning(Support::DIAG_GENERAL_WARNING, -1, m_truncationText, -1, -1);
    }
    // Set after a failed lookup as well, so the failure is reported once per locale and not once
    // for each truncated cell.
    m_isTruncationTextCached = true;
    return m_truncationText;
}

// Truncation records share one text instead of copying it.
void DiagManager::AddTruncationRecord(DiagState in_diagState, std::int64_t in_rowNumber,
                                      std::int32_t in_columnNumber)
{
    // Fetched before a record is acquired, because a failed lookup posts a warning of its own.
    // That warning then precedes the truncation record, and no half-filled record is in the list
    // meanwhile.
    const orlek_wstring& text = GetCachedTruncationWarning();
    DiagRecord* record = AcquireRecord();
    m_hasWarning.store(true);
    if (nullptr == record)
    {
        return;
    }
    // The record refers to the manager's member, so a reload after a change of locale also shows
    // in truncation records posted earlier.
    record->m_message = &text;
    record->m_rowNumber = in_rowNumber;
    record->m_columnNumber = in_columnNumber;
    record->m_diagState = in_diagState;
    record->m_sqlState = StateUtilities::GetODBC3xState(in_diagState);
    record->m_nativeErrorCode = m_truncationNativeErrorCode;
    record->m_isAside = false;
    record->m_isLeftForItsCall = false;
    record->m_serial = 0;
    record->m_isError = false;
}

void DiagManager::PostTruncationWarnings(const CellCoordinate* in_cells, std::size_t in_count)
{
    // Comes before the assertion, so a null array is accepted when the count is zero.
    if (0 == in_count)
    {
        return;
    }
    ORLEK_ASSERT(in_cells);
    // One lock for the whole batch keeps records of other threads from landing between its
    // warnings.
    Support::CriticalSectionLock lock(m_lock);
    for (std::size_t i = 0; i < in_count; ++i)
    {
        // The rows of the cells are stored as given, even while a parameter set mapper is
        // registered.
        AddTruncationRecord(Support::DIAG_STR_RIGHT_TRUNC_WARNING, in_cells[i].m_row, in_cells[i].m_column);
    }
}

void DiagManager::PostError(Support::ErrorException& in_exception)
{
    // Held across the lookups so that text and native code come from the same locale. AddRecord
    // takes the lock again below, so it has to allow re-entry by the same thread.
    Support::CriticalSectionLock lock(m_lock);
    const orlek_wstring text = in_exception.GetMessageText(m_messageSource, m_locale);
    const std::int32_t nativeErrorCode = in_exception.GetNativeErrorCode(m_messageSource.Get(), m_locale);
    // A custom state is stored exactly as the exception gives it; only a state derived from the
    // key is converted for an ODBC 2 application.
    const SQLState state =
        in_exception.HasCustomState() ? in_exception.GetCustomState() : StateOf(in_exception.GetStateKey());
    AddRecord(in_exception.GetStateKey(), state, nativeErrorCode, text, in_exception.GetRowNumber(),
              in_exception.GetColumnNumber(), true);
}

// Posts an error that HasOwnError does not count and that ClearAllButAside leaves in place.
void DiagManager::PostErrorAside(Support::ErrorException& in_exception)
{
    Support::CriticalSectionLock lock(m_lock);
    // Calls refused beside a run post the same refusal again and again, as often as an application
    // retries: a few of them tell it, and the run's own records, posted last, must still find room. The
    // oldest whose call has returned makes way: a clear may take it any time, and this call's record
    // must stay with it.
    const std::ptrdiff_t aside = std::count_if(m_records.begin(), m_records.end(),
                                               [](const std::unique_ptr<DiagRecord>& in_record)
                                               { return in_record->m_isAside; });
    // With 64 records aside, one whose call has returned is removed, which leaves 63, and the new
    // one makes 64 again. If all 64 calls are still in the driver, the new refusal is dropped and
    // the list stays as it is.
    if (aside >= MAX_ASIDE_RECORDS)
    {
        const void* handle = m_handleNumber.load(std::memory_order_relaxed);
        const auto returned = std::find_if(m_records.begin(), m_records.end(),
                                           [handle](const std::unique_ptr<DiagRecord>& in_record)
                                           { return in_record->m_isAside && !IsPosterStillIn(*in_record, handle); });
        if (returned == m_records.end())
        {
            return;
        }
        // A record taken from its call, which has returned: to a test host's witness, a clear.
        Support::CancelWitness::Cleared(m_handleNumber);
        // The pointer is moved out before the erase, which would otherwise delete the record
        // instead of letting the pool keep it.
        RecordList gone;
        gone.push_back(std::move(*returned));
        m_records.erase(returned);
        m_recordPool.Reclaim(gone);
    }
    // Comparing the sizes tells whether the post got a record. Without this check, a post dropped
    // at the limit would put the mark on the last record of some other post.
    const std::size_t before = m_records.size();
    PostError(in_exception);
    if (m_records.size() > before)
    {
        m_records.back()->m_isAside = true;
    }
}

// Posts an error and returns a number by which PutAside can find its record later. Zero means that
// no record was added; it cannot be mistaken for a number, since the counter is raised before use
// and unnumbered records hold zero.
std::uint64_t DiagManager::PostErrorNumbered(Support::ErrorException& in_exception)
{
    Support::CriticalSectionLock lock(m_lock);
    const std::size_t before = m_records.size();
    PostError(in_exception);
    if (m_records.size() == before)
    {
        return 0;
    }
    m_records.back()->m_serial = ++m_lastSerial;
    return m_lastSerial;
}

// Clears the list except for the records in_isKept picks and those of calls still running on other
// threads, then sets the flags from what is left. The caller must hold the lock.
template <typename KeptT>
void DiagManager::KeepRecords(KeptT in_isKept)
{
    // The records of another thread's call that still holds the handle stay with it: a call that
    // clears beside it (an entry on another thread, say) would take them before that call's caller
    // could read them. Its holds are seen here: it posted under this lock, after it took them.
    const HoldRecord* own = HandleSlots::OwnRecord();
    const void* handle = m_handleNumber.load(std::memory_order_relaxed);
    // The calling thread's own records never count as live, so a call can clear what it has posted
    // itself although it is still in the driver.
    auto isLive = [&](const DiagRecord& in_record)
    { return (own != in_record.m_poster) && IsPosterStillIn(in_record, handle); };
    auto isStaying = [&](const std::unique_ptr<DiagRecord>& in_record)
    { return in_isKept(*in_record) || isLive(*in_record); };
    // A test host's witness numbers the clear once it has looked at the calls that posted the records (a
    // call whose exit it saw was numbered before) and before anything goes: a reader without the lock
    // finds no records as soon as the flags are down.
    if (std::none_of(m_records.begin(), m_records.end(), isStaying))
    {
        // The usual clear: every record goes, at the cost of the look above.
        Support::CancelWitness::Cleared(m_handleNumber);
        m_recordPool.Reclaim(m_records);
        m_hasError.store(false);
        m_hasWarning.store(false);
        return;
    }
    // The records are asked a second time here, and a call may have returned since the first look.
    // Lists and flags both follow the second answer, so they agree even if nothing stays after
    // all.
    RecordList kept;
    RecordList gone;
    bool hasError = false;
    bool hasWarning = false;
    for (std::unique_ptr<DiagRecord>& record : m_records)
    {
        if (isStaying(record))
        {
            // A record left for a call on another thread is not this call's: the records this call
            // posts next come before it.
            record->m_isLeftForItsCall = record->m_isLeftForItsCall || !in_isKept(*record);
            (record->m_isError ? hasError : hasWarning) = true;
            kept.push_back(std::move(record));
        }
        else
        {
            gone.push_back(std::move(record));
        }
    }
    Support::CancelWitness::Cleared(m_handleNumber);
    // By now m_records holds only emptied pointers; the swap moves them into the local vector,
    // where they vanish at the end of the method.
    m_records.swap(kept);
    m_recordPool.Reclaim(gone);
    // Stored only after the list is in place. If another call's error stays while this call's
    // warnings go, the error flag remains up and the warning flag goes down.
    m_hasError.store(hasError);
    m_hasWarning.store(hasWarning);
    m_isSorted = false;
}

// Makes the calling call the poster of records whose own call has returned. While this call is in
// the driver, a clear on another thread then leaves them alone, and its caller can still read
// them. Records whose poster is still in keep it.
void DiagManager::AdoptOrphanedRecords()
{
    // With both flags down there is nothing to adopt, and the lock is not needed to see that.
    if (!m_hasError.load() && !m_hasWarning.load())
    {
        return;
    }
    Support::CriticalSectionLock lock(m_lock);
    const void* handle = m_handleNumber.load(std::memory_order_relaxed);
    for (std::unique_ptr<DiagRecord>& record : m_records)
    {
        if (!IsPosterStillIn(*record, handle))
        {
            MarkPostedHere(*record);
        }
    }
}

// Clears like ClearPosted but keeps the records marked aside, and leaves the header fields
// untouched.
void DiagManager::ClearAllButAside()
{
    if (!m_hasError.load() && !m_hasWarning.load())
    {
        return;
    }
    Support::CriticalSectionLock lock(m_lock);
    KeepRecords([](const DiagRecord& in_record) { return in_record.m_isAside; });
}

// Marks a numbered error as aside after the fact. If its record has been cleared meanwhile,
// nothing happens. Pass a number that PostErrorNumbered returned and not its zero: unnumbered
// records hold zero, and the first of them would match.
void DiagManager::PutAside(std::uint64_t in_serial)
{
    Support::CriticalSectionLock lock(m_lock);
    for (std::unique_ptr<DiagRecord>& record : m_records)
    {
        if (record->m_serial == in_serial)
        {
            record->m_isAside = true;
            // The mark changes after the record was listed, so an order established earlier no
            // longer counts.
            m_isSorted = false;
            return;
        }
    }
}

// The overloads that take separate arguments pack them into an exception, so that text, native
// code and state are settled in one place, the overload above.
void DiagManager::PostError(DiagState in_diagState, std::int32_t in_componentId,
                            const orlek_wstring& in_messageKey,
                            const std::vector<orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                            std::int32_t in_columnNumber)
{
    Support::ErrorException error(in_diagState, in_componentId, in_messageKey, in_messageParams, in_rowNumber,
                                  in_columnNumber);
    PostError(error);
}

void DiagManager::PostError(DiagState in_diagState, std::int32_t in_componentId,
                            const orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                            std::int32_t in_columnNumber)
{
    Support::ErrorException error(in_diagState, in_componentId, in_messageKey, in_rowNumber, in_columnNumber);
    PostError(error);
}

void DiagManager::PostError(const SQLState& in_sqlState, std::int32_t in_componentId,
                            const orlek_wstring& in_messageKey,
                            const std::vector<orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                            std::int32_t in_columnNumber)
{
    Support::ErrorException error(in_sqlState, in_componentId, in_messageKey, in_messageParams, in_rowNumber,
                                  in_columnNumber);
    PostError(error);
}

void DiagManager::PostError(const SQLState& in_sqlState, std::int32_t in_componentId,
                            const orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                            std::int32_t in_columnNumber)
{
    Support::ErrorException error(in_sqlState, in_componentId, in_messageKey, in_rowNumber, in_columnNumber);
    PostError(error);
}

// Takes the text as final, without a lookup and without replacing parameters; only the state
// depends on the ODBC version.
void DiagManager::PostPreformattedError(DiagState in_diagState, std::int32_t in_nativeErrorCode,
                                        const orlek_wstring& in_text, std::int64_t in_rowNumber,
                                        std::int32_t in_columnNumber)
{
    AddRecord(in_diagState, StateOf(in_diagState), in_nativeErrorCode, in_text, in_rowNumber, in_columnNumber,
              true);
}

// A ready SQLSTATE is stored unconverted. As the caller names no DiagState, the record gets the
// general one.
void DiagManager::PostPreformattedError(const SQLState& in_sqlState, std::int32_t in_nativeErrorCode,
                                        const orlek_wstring& in_text, std::int64_t in_rowNumber,
                                        std::int32_t in_columnNumber)
{
    AddRecord(Support::DIAG_GENERAL_ERROR, in_sqlState, in_nativeErrorCode, in_text, in_rowNumber,
              in_columnNumber, true);
}

void DiagManager::PostPreformattedWarning(DiagState in_diagState, std::int32_t in_nativeErrorCode,
                                          const orlek_wstring& in_text, std::int64_t in_rowNumber,
                                          std::int32_t in_columnNumber)
{
    AddRecord(in_diagState, StateOf(in_diagState), in_nativeErrorCode, in_text, in_rowNumber, in_columnNumber,
              false);
}

void DiagManager::PostPreformattedWarning(const SQLState& in_sqlState, std::int32_t in_nativeErrorCode,
                                          const orlek_wstring& in_text, std::int64_t in_rowNumber,
                                          std::int32_t in_columnNumber)
{
    AddRecord(Support::DIAG_GENERAL_WARNING, in_sqlState, in_nativeErrorCode, in_text, in_rowNumber,
              in_columnNumber, false);
}

// A failed lookup does not fail the post: the record keeps whatever text there is.
void DiagManager::PostLoadedWarning(DiagState in_diagState, const SQLState& in_sqlState,
                                    std::int32_t in_componentId, const orlek_wstring& in_messageKey,
                                    const std::vector<orlek_wstring>& in_messageParams,
                                    std::int64_t in_rowNumber, std::int32_t in_columnNumber)
{
    // Held from the lookup to the post, so the locale cannot change while the text is being
    // loaded.
    Support::CriticalSectionLock lock(m_lock);
    // Text and code start as the key and -1, which is what the record shows when there is no
    // message source.
    orlek_wstring text = in_messageKey;
    std::int32_t nativeErrorCode = -1;
    try
    {
        if (!m_messageSource.IsNull())
        {
            m_messageSource->LoadMessage(m_locale, in_messageKey, in_componentId, in_messageParams, text,
                                         nativeErrorCode);
        }
    }
    catch (...)
    {
        ORLEK_TRACE(1, "%s", "Message lookup failed; the key stands for the text.");
    }
    AddRecord(in_diagState, in_sqlState, nativeErrorCode, text, in_rowNumber, in_columnNumber, false);
}

// Goes through the overload with parameters, since that is where a truncation warning is
// recognised.
void DiagManager::PostWarning(DiagState in_diagState, std::int32_t in_componentId,
                              const orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                              std::int32_t in_columnNumber)
{
    PostWarning(in_diagState, in_componentId, in_messageKey, NO_PARAMETERS, in_rowNumber, in_columnNumber);
}

// Skips the check for truncation: with a ready SQLSTATE, even that warning gets its own loaded
// text instead of the shared one.
void DiagManager::PostWarning(const SQLState& in_sqlState, std::int32_t in_componentId,
                              const orlek_wstring& in_messageKey, std::int64_t in_rowNumber,
                              std::int32_t in_columnNumber)
{
    PostLoadedWarning(Support::DIAG_GENERAL_WARNING, in_sqlState, in_componentId, in_messageKey,
                      NO_PARAMETERS, in_rowNumber, in_columnNumber);
}

void DiagManager::PostWarning(DiagState in_diagState, std::int32_t in_componentId,
                              const orlek_wstring& in_messageKey,
                              const std::vector<orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                              std::int32_t in_columnNumber)
{
    // Truncation can be reported for cell after cell, so it takes the path with the cached text.
    // Message parameters are not used on this path.
    if (IsTruncationWarning(in_componentId, in_messageKey))
    {
        Support::CriticalSectionLock lock(m_lock);
        // AddTruncationRecord stores the row as given, so it is mapped here; on the other path
        // AddRecord does the mapping.
        AddTruncationRecord(in_diagState, MapRow(in_rowNumber), in_columnNumber);
        return;
    }
    PostLoadedWarning(in_diagState, StateOf(in_diagState), in_componentId, in_messageKey, in_messageParams,
                      in_rowNumber, in_columnNumber);
}

void DiagManager::PostWarning(const SQLState& in_sqlState, std::int32_t in_componentId,
                              const orlek_wstring& in_messageKey,
                              const std::vector<orlek_wstring>& in_messageParams, std::int64_t in_rowNumber,
                              std::int32_t in_columnNumber)
{
    PostLoadedWarning(Support::DIAG_GENERAL_WARNING, in_sqlState, in_componentId, in_messageKey,
                      in_messageParams, in_rowNumber, in_columnNumber);
}

// Posts an exception as a warning under the state the caller chooses; the state held by the
// exception itself is not consulted.
void DiagManager::PostWarning(Support::ErrorException& in_exception, DiagState in_diagState)
{
    // A preformatted exception holds finished text where others hold a key, so it must not go
    // through the message lookup.
    if (in_exception.HasPreformattedMessage())
    {
        // The lock is not held here, so the locale is fetched as a copy through its locking
        // getter.
        PostPreformattedWarning(
            in_diagState, in_exception.GetNativeErrorCode(m_messageSource.Get(), GetLocale()),
            in_exception.GetMessageKeyOrText(), in_exception.GetRowNumber(), in_exception.GetColumnNumber());
        return;
    }
    PostWarning(in_diagState, in_exception.GetComponentId(), in_exception.GetMessageKeyOrText(),
                in_exception.GetMessageParams(), in_exception.GetRowNumber(), in_exception.GetColumnNumber());
}

void DiagManager::PostWarning(Support::ErrorException& in_exception, const SQLState& in_sqlState)
{
    if (in_exception.HasPreformattedMessage())
    {
        PostPreformattedWarning(
            in_sqlState, in_exception.GetNativeErrorCode(m_messageSource.Get(), GetLocale()),
            in_exception.GetMessageKeyOrText(), in_exception.GetRowNumber(), in_exception.GetColumnNumber());
        return;
    }
    PostWarning(in_sqlState, in_exception.GetComponentId(), in_exception.GetMessageKeyOrText(),
                in_exception.GetMessageParams(), in_exception.GetRowNumber(), in_exception.GetColumnNumber());
}

// A warning goes out under the state key the problem carries, while an error may also bring a
// custom state, which PostError honours.
void DiagManager::PostDataWarningOrError(DataWarningOrError& in_problem)
{
    if (in_problem.IsError())
    {
        PostError(in_problem);
        return;
    }
    PostWarning(in_problem, in_problem.GetStateKey());
}

// Turns a row of the data source into the application's parameter set while a mapper is
// registered. The mapper sees every row passed in, including the -1 posted after a failed
// truncation lookup, so it has to cope with that value. The caller must hold the lock.
std::int64_t DiagManager::MapRow(std::int64_t in_rowNumber)
{
    if (nullptr == m_parameterSetMapper)
    {
        return in_rowNumber;
    }
    return m_parameterSetMapper->MapDSIIParameterSetToApplicationParameterSet(in_rowNumber);
}

// Only one mapper can be registered at a time; a second one aborts the process. The manager keeps
// a plain pointer and does not delete it, so the mapper must be unregistered before it goes away.
void DiagManager::RegisterParameterSetMapper(IParameterSetMapper* in_mapper)
{
    Support::CriticalSectionLock lock(m_lock);
    if (nullptr != m_parameterSetMapper)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "%s",
                      "Calling RegisterParameterSetMapper() when a mapper is already registered!");
    }
    m_parameterSetMapper = in_mapper;
}

void DiagManager::UnregisterParameterSetMapper(IParameterSetMapper* in_mapper)
{
    Support::CriticalSectionLock lock(m_lock);
    // The caller has to name the mapper that is registered, so one user cannot remove the mapper
    // of another by mistake.
    if (in_mapper != m_parameterSetMapper)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "%s", "Unregistering mapper which wasn't registered!");
    }
    m_parameterSetMapper = nullptr;
}

void DiagManager::ClearPosted()
{
    Support::CriticalSectionLock lock(m_lock);
    // With nothing posted the method ends here, and the header fields keep their values.
    if (!m_hasError.load() && !m_hasWarning.load())
    {
        return;
    }
    // Nothing is kept by choice, so what remains afterwards belongs to calls still running on
    // other threads.
    KeepRecords([](const DiagRecord&) { return false; });
    // The header is reset only when the list is empty; while another call's records stay, its
    // header fields stay with them.
    if (m_records.empty())
    {
        m_header.Reset();
    }
}

// Fills the header fields from a new result, replacing those of the one before.
void DiagManager::OnNewResult(DSI::IResult& in_result)
{
    Support::CriticalSectionLock lock(m_lock);
    const DSI::ExecutedSQLInfo& info = in_result.GetExecutedSQLInfo();
    m_header.m_dynamicFunction = info.GetDescription();
    m_header.m_dynamicFunctionCode = info.GetCode();
    // Remains -1 if the result does not know its row count or the count does not fit.
    std::int64_t count = -1;
    std::uint64_t rowCount = 0;
    if (in_result.GetRowCount(rowCount))
    {
        // The header holds signed 64-bit counts. 9223372036854775807 is still stored, while one
        // more is traced and leaves -1, where a plain cast would give a negative number.
        if (static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) < rowCount)
        {
            ORLEK_TRACE(2, "Rowcount truncated, originally %llu", static_cast<unsigned long long>(rowCount));
        }
        else
        {
            count = static_cast<std::int64_t>(rowCount);
        }
    }
    const DSI::DSIResultType type = in_result.GetResultType();
    // The count goes to the field that suits the kind of result and the other field is set to -1,
    // so no count of an earlier result lingers. Any other kind aborts.
    switch (type)
    {
        case DSI::ROW_COUNT:
            m_header.m_rowCount = count;
            m_header.m_cursorRowCount = -1;
            break;
        case DSI::RESULT_SET:
            m_header.m_rowCount = -1;
            m_header.m_cursorRowCount = count;
            break;
        default:
            ORLEK_ABORT_INVALID_ENUM(type);
    }
}

void DiagManager::OnNoResult()
{
    Support::CriticalSectionLock lock(m_lock);
    m_header.Reset();
}

void DiagManager::SetODBCVersion(std::uint32_t in_version)
{
    // Checked before the store, so a refused value leaves the version in force unchanged.
    if ((SQL_OV_ODBC2 != in_version) && (SQL_OV_ODBC3 != in_version) && (SQL_OV_ODBC3_80 != in_version))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_ATTR_VAL, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidAttrVal")));
    }
    m_odbcVersion.store(in_version);
}

// Compares by cases and not by size, so a value that is no known version yields false instead of
// an accidental match. With ODBC 3 set, asking for 3.80 gives false, while asking for 3 or 2 gives
// true.
bool DiagManager::IsAtLeastODBCVersion(std::uint32_t in_version) const
{
    const std::uint32_t version = m_odbcVersion.load();
    switch (in_version)
    {
        case SQL_OV_ODBC3_80:
            return SQL_OV_ODBC3_80 == version;
        case SQL_OV_ODBC3:
            return (SQL_OV_ODBC3 == version) || (SQL_OV_ODBC3_80 == version);
        case SQL_OV_ODBC2:
            return true;
        default:
            return false;
    }
}

// Answers for the whole handle without the lock, so errors set aside and those of other calls
// count as well.
bool DiagManager::HasError()
{
    return m_hasError.load();
}

// Tells whether an ordinary error is present: one neither set aside, nor left for a call on
// another thread, nor numbered. Unlike HasError it has to look at the records, so it takes the
// lock once the flag is up.
bool DiagManager::HasOwnError()
{
    if (!m_hasError.load())
    {
        return false;
    }
    Support::CriticalSectionLock lock(m_lock);
    return std::any_of(m_records.begin(), m_records.end(),
                       [](const std::unique_ptr<DiagRecord>& in_record)
                       {
                           return in_record->m_isError && !in_record->m_isAside && !in_record->m_isLeftForItsCall &&
                                  (0 == in_record->m_serial);
                       });
}

// Counts every record in the list, including those set aside or left for other calls.
std::int32_t DiagManager::GetRecordCount()
{
    Support::CriticalSectionLock lock(m_lock);
    return static_cast<std::int32_t>(m_records.size());
}

// Takes the state in its ODBC 3.x form. For an ODBC 2 application it is converted first, because
// StateOf has stored the records' states in 2.x form.
bool DiagManager::HasRecordWithODBC3xState(const SQLState& in_state)
{
    const SQLState wanted =
        (SQL_OV_ODBC2 == m_odbcVersion.load()) ? StateUtilities::ConvertODBC3xTo2xState(in_state) : in_state;
    Support::CriticalSectionLock lock(m_lock);
    for (const std::unique_ptr<DiagRecord>& record : m_records)
    {
        if (wanted == record->m_sqlState)
        {
            return true;
        }
    }
    return false;
}

}  // namespace ODBC
}  // namespace Orlek
