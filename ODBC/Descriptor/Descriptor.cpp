// The base of the four descriptor kinds: header, diagnostics, lock and the descriptor functions' frame.
#include "ODBC/Descriptor/Descriptor.h"

#include "DSI/IConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/ODBCDiagnostics/FailurePosting.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "Support/ComponentId.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <cstddef>
#include <cstring>
#include <functional>

namespace Orlek
{
namespace ODBC
{

namespace
{

// A descriptor's own lock, taken after the lock of the statement its fields are read from (an IRD's):
// the order an execution takes them in, so that a reader of an IRD never waits for an execution that
// waits for it.
class FieldLock
{
public:
    // Blocks until both locks are held. The descriptor must outlive this object, which keeps a
    // reference to its critical section.
    explicit FieldLock(Descriptor& io_descriptor)
        : m_statement(io_descriptor.GetStatementLock()), m_own(io_descriptor.GetCriticalSection())
    {
        // A descriptor without a statement lock returns null here, and its own lock is then
        // enough.
        if (nullptr != m_statement)
        {
            m_statement->Enter();
        }
        m_own.Enter();
    }
    ~FieldLock()
    {
        // Left in the reverse of the order of entry.
        m_own.Leave();
        if (nullptr != m_statement)
        {
            m_statement->Leave();
        }
    }

    // A copy would leave the same sections a second time for a single entry.
    FieldLock(const FieldLock&) = delete;
    FieldLock& operator=(const FieldLock&) = delete;

private:
    Support::CriticalSection* m_statement;
    Support::CriticalSection& m_own;
};

// The copy's locks, every one or none: a run holds its statement's lock and its descriptors' for as
// long as it runs, and the copy may meet one of them on either side (its source's statement runs, or
// its target is a descriptor a run uses). It waits for such a lock holding none of the others, so
// that no call needing one of those (a SQLBindCol on a statement whose ARD is the target, a
// SQLGetStmtAttr on the source's statement) waits behind that run through the copy, and a teardown
// waiting for such a call never waits for the run.
class CopyLocks
{
public:
    // Collects the sections in the order statement, first, second, then repeats until one pass has
    // entered them all. With sections S, A and B and B held elsewhere, the first pass enters S and
    // A, fails on B and leaves both; the second blocks on B alone, then tries S and A.
    CopyLocks(Support::CriticalSection* in_statement, Support::CriticalSection& in_first,
              Support::CriticalSection& in_second)
    {
        if (nullptr != in_statement)
        {
            m_sections[m_count++] = in_statement;
        }
        m_sections[m_count++] = &in_first;
        m_sections[m_count++] = &in_second;
        std::size_t waitedFor = 0;
        // The body is empty because a failed pass has already moved waitedFor to the busy section,
        // so the next pass blocks there instead of spinning.
        while (!EnterAllAfterWaitingFor(waitedFor))
        {
        }
    }
    ~CopyLocks()
    {
        // Counts down from m_count and indexes with i - 1, since an unsigned i could not go below
        // zero to end the loop.
        for (std::size_t i = m_count; i > 0; --i)
        {
            m_sections[i - 1]->Leave();
        }
    }

    CopyLocks(const CopyLocks&) = delete;
    CopyLocks& operator=(const CopyLocks&) = delete;

private:
    // Waits for io_waitFor's section alone, then tries the others in order; on one held elsewhere,
    // leaves all it entered and names that one to wait for next.
    bool EnterAllAfterWaitingFor(std::size_t& io_waitFor)
    {
        // The one blocking wait of a pass, made while this object holds none of its other
        // sections.
        m_sections[io_waitFor]->Enter();
        for (std::size_t i = 0; i < m_count; ++i)
        {
            // The section waited for is already held, so it is skipped; the rest are tried without
            // blocking.
            if ((i != io_waitFor) && !m_sections[i]->TryEnter())
            {
                // Sections before i were entered in this pass, so they are undone here, apart from
                // the one waited for.
                for (std::size_t j = 0; j < i; ++j)
                {
                    if (j != io_waitFor)
                    {
                        m_sections[j]->Leave();
                    }
                }
                // Left separately because it may lie after i, where the loop does not reach. With
                // io_waitFor at 2 and section 0 busy, the loop runs zero times and this is the
                // sole section to leave.
                m_sections[io_waitFor]->Leave();
                io_waitFor = i;
                return false;
            }
        }
        return true;
    }

    // Room for the most a copy needs: one statement lock and two descriptor locks.
    Support::CriticalSection* m_sections[3] = {};
    std::size_t m_count = 0;
};

}  // namespace

namespace
{

const char* const CLASS_NAME = "Descriptor";

// An application's integer arrives in the pointer itself; the field's width decides how it is read.
struct NormalisedValue
{
    std::int16_t m_int16;
    std::uint16_t m_uint16;
    std::int32_t m_int32;
    std::uint32_t m_uint32;
    // Shared by the signed and unsigned native kinds.
    std::uint64_t m_native;
};

// Returns the address of a value as SetField expects it. For an INT16 field passed as the pointer
// value 3, m_int16 becomes 3 and its address is returned. That address points into io_local, which
// must therefore outlive its use.
void* Normalise(DescFieldType in_kind, void* in_value, NormalisedValue& io_local)
{
    switch (in_kind)
    {
        case DESC_FIELD_INT16:
            io_local.m_int16 = Support::VoidPtrConverter::GetInt16FromVoidPtr(in_value);
            return &io_local.m_int16;
        case DESC_FIELD_UINT16:
            io_local.m_uint16 = Support::VoidPtrConverter::GetUInt16FromVoidPtr(in_value);
            return &io_local.m_uint16;
        case DESC_FIELD_INT32:
            io_local.m_int32 = Support::VoidPtrConverter::GetInt32FromVoidPtr(in_value);
            return &io_local.m_int32;
        case DESC_FIELD_UINT32:
            io_local.m_uint32 = Support::VoidPtrConverter::GetUInt32FromVoidPtr(in_value);
            return &io_local.m_uint32;
        case DESC_FIELD_INT_NATIVE:
        case DESC_FIELD_UINT_NATIVE:
            io_local.m_native = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(in_value));
            return &io_local.m_native;
        default:
            // Other kinds are already what SetField takes, so the application's pointer goes
            // through unchanged.
            return in_value;
    }
}

// A type refusal becomes HY021 with the refusal's own key.
[[noreturn]] void ThrowInconsistent(const InvalidTypeException& in_exception)
{
    // The new exception carries just a component and a key, so parameters or finished text would
    // be lost; such an exception breaks the rule and aborts.
    if (in_exception.HasMessageParams() || in_exception.HasPreformattedMessage())
    {
        ::orlek_abort(__func__, "Descriptor/Descriptor", __LINE__, "Assertion Failed: %s",
                      "type exception without parameters");
    }
    throw Support::ErrorException(Support::DIAG_INCONSISTENT_DSCPTR_INFO, in_exception.GetComponentId(),
                                  in_exception.GetMessageKeyOrText());
}

}  // namespace

// in_parent must not be null, as the message source and server name are read from it here, and it
// is kept as a plain pointer for later calls. in_log may be null.
Descriptor::Descriptor(void* in_handle, Support::ILogger* in_log, Connection* in_parent, Support::LockRank in_rank)
    : m_handle(in_handle),
      m_diagMgr(in_parent->GetDSIConnection().GetMessageSource(), Support::orlek_wstring(L""),
                Support::orlek_wstring(L"")),
      m_log(in_log),
      m_lock(in_rank),
      m_parentConnection(in_parent)
{
    m_diagMgr.SetHandleNumber(in_handle);
    m_diagMgr.SetServerName(in_parent->GetDiagManager().GetServerName());
}

Descriptor::~Descriptor() {}

// The base refuses listeners; a descriptor kind that accepts them has to provide its own handling.
void Descriptor::RegisterListener(IDescriptorListener*)
{
    ORLEK_THROW(ODBCInternalException(MSG_KEY("CannotAssocNonExpDescWithDeleteListener")));
}

void Descriptor::UnregisterListener(IDescriptorListener*)
{
    ORLEK_THROW(ODBCInternalException(MSG_KEY("CannotAssocNonExpDescWithDeleteListener")));
}

void Descriptor::DropRecord(std::uint16_t)
{
    ORLEK_THROW(ODBCInternalException(MSG_KEY("CannotDropRecOfImplRowDesc")));
}

// The path for values in the form an application passes them, with integers inside the pointer.
// SetHeaderField and CopyRecordField already have SetField's form and call it directly.
void Descriptor::SetDescField(std::uint16_t in_recNumber, std::int16_t in_fieldId, void* in_value,
                              std::int32_t in_bufferLength)
{
    // Comes before the value is looked at, so a read-only field is refused whatever was passed for
    // it.
    RejectReadOnlyField(in_fieldId);
    const DescFieldType kind = DescriptorHelper::GetFieldType(
        in_fieldId, *m_parentConnection->GetDSIConnection().GetSqlDataTypeUtilities());
    // Relies on the order of DescFieldType: kinds after DESC_FIELD_UINT_NATIVE cannot be set this
    // way, so a new settable kind has to be placed before it.
    if (kind > DESC_FIELD_UINT_NATIVE)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidDescFieldType")));
    }
    // Lives until SetField returns; an integer field's address must not be kept beyond that call.
    NormalisedValue local = {};
    SetField(in_recNumber, in_fieldId, Normalise(kind, in_value, local), in_bufferLength);
}

// Common frame of the descriptor functions: runs the body and turns its outcome into a return
// code. Exceptions stop here, so the bodies report errors by throwing and warnings by posting to
// m_diagMgr.
template <typename Body>
SQLRETURN Descriptor::RunFrame(const char* in_functionName, Body in_body)
{
    ORLEK_TRACE(4, "%s", "Entering function");
    LogEntrance(m_log, CLASS_NAME, in_functionName);
    // Drops the previous call's diagnostics first, so that the warning test at the end sees just
    // those of this call.
    m_diagMgr.Clear();
    try
    {
        // The inner try is needed because an exception thrown by a handler is not caught by its
        // sibling handlers. ThrowInconsistent throws from the inner handler, and the outer one
        // posts the result.
        try
        {
            in_body();
        }
        catch (const NoDataException&)
        {
            // Having no data is an outcome, not a failure, so nothing is posted for it here.
            return SQL_NO_DATA;
        }
        catch (const InvalidTypeException& e)
        {
            ThrowInconsistent(e);
        }
    }
    catch (...)
    {
        // Receives no exception argument and works on the one being handled, so it must be called
        // from inside a handler.
        return PostCurrentFailure(m_diagMgr, m_log, CLASS_NAME, in_functionName);
    }
    return m_diagMgr.HasWarning() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

void Descriptor::LogField(const char* in_functionName, std::int16_t in_fieldId)
{
    const char* name = DescriptorHelper::GetFieldName(in_fieldId);
    ORLEK_TRACE(3, "FieldIdentifier: %s (%d)", name, static_cast<int>(in_fieldId));
    // The logger is optional, and the level is tested first so that no arguments are formatted for
    // a message that would be dropped.
    if ((nullptr != m_log) && (Support::LOG_INFO <= m_log->GetLogLevel()))
    {
        m_log->LogInfo(ODBC_LOG_NAMESPACE, CLASS_NAME, in_functionName, "FieldIdentifier: %s (%d)", name,
                       static_cast<int>(in_fieldId));
    }
}

// The connection is asked first; without a pending statement task the descriptor's own test is not
// run.
bool Descriptor::IsBesideTask()
{
    return m_parentConnection->HasStatementTaskPending() && IsOfTaskBeside();
}

// Refuses negative numbers, which the cast would otherwise wrap: -1 would become record 65535.
// Zero passes, and an upper bound against the record count is not checked here.
std::uint16_t Descriptor::CheckRecordNumber(SQLSMALLINT in_recNumber)
{
    if (in_recNumber < 0)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidDescIndex")));
    }
    return static_cast<std::uint16_t>(in_recNumber);
}

// Raises a function sequence error while the descriptor belongs to an execution waiting for data,
// whose bindings must not change under it.
void Descriptor::RefuseChangeInNeedData() const
{
    if (IsOfNeedData())
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR, MSG_KEY("FuncSeqErr")));
    }
}

// Copies in_source into this descriptor, which also receives the diagnostics.
SQLRETURN Descriptor::SQLCopyDesc(Descriptor* in_source)
{
    return RunFrame("SQLCopyDesc",
                    [&]()
                    {
                        // Tested before any lock is taken, so a call already out of sequence is
                        // refused without waiting.
                        RefuseChangeInNeedData();
                        // The source is tested too: a descriptor of an asynchronous run cannot be
                        // copied from until that run is over.
                        if (in_source->IsOfAsynchronousRun())
                        {
                            ORLEK_THROW(Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR,
                                                                MSG_KEY("FuncSeqErr")));
                        }
                        // Copying onto itself changes nothing and succeeds. It has to return
                        // before the locks, which would otherwise name the same section twice.
                        if (in_source == this)
                        {
                            return;
                        }
                        // An IRD reads its statement under the statement's lock, which an execution
                        // takes before the locks of its descriptors: taken here first as well, then the
                        // two descriptor locks in an execution's order (application descriptors before
                        // implementation ones, and among two of a kind, by address).
                        const bool isTargetFirst =
                            (IsImplementation() != in_source->IsImplementation())
                                ? !IsImplementation()
                                : std::less<const Descriptor*>()(this, in_source);
                        // For an IRD copied to an ARD the order is the IRD's statement, the ARD,
                        // then the IRD. For two ARDs there is no implementation side to go last,
                        // so the one at the lower address comes first.
                        const CopyLocks locks(in_source->GetStatementLock(),
                                              isTargetFirst ? m_lock : in_source->m_lock,
                                              isTargetFirst ? in_source->m_lock : m_lock);
                        // Again under the lock: an execution needing data marks its APD before it
                        // lets go of it.
                        RefuseChangeInNeedData();
                        // Runs with all the locks held, so the source cannot change halfway
                        // through.
                        CopyDesc(in_source);
                    });
}

SQLRETURN Descriptor::SQLGetDescFieldW(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldId, SQLPOINTER out_value,
                                       SQLINTEGER in_bufferLength, SQLINTEGER* out_length)
{
    LogField("SQLGetDescFieldW", in_fieldId);
    return RunFrame("SQLGetDescFieldW",
                    [&]()
                    {
                        // Held until the body ends, so the record check and the read see the same
                        // state.
                        const FieldLock lock(*this);
                        const std::uint16_t recNumber = CheckRecordNumber(in_recNumber);
                        // Fields other than the bind type go straight to the application's buffer,
                        // with the length counted in bytes.
                        if (SQL_DESC_BIND_TYPE != in_fieldId)
                        {
                            GetField(&m_diagMgr, recNumber, in_fieldId, out_value, in_bufferLength,
                                     out_length, false);
                            return;
                        }
                        // The header keeps the bind type 64 bits wide; applications read an SQLINTEGER.
                        std::uint64_t bindType = 0;
                        // Read into a local first: writing 8 bytes straight to the application's
                        // 4-byte SQLINTEGER would overwrite whatever follows it.
                        GetField(&m_diagMgr, recNumber, in_fieldId, &bindType, 0, nullptr, false);
                        if (nullptr != out_value)
                        {
                            // Keeps the low 32 bits, and memcpy puts no alignment demand on the
                            // application's buffer.
                            const std::uint32_t narrow = static_cast<std::uint32_t>(bindType);
                            std::memcpy(out_value, &narrow, sizeof(narrow));
                        }
                        // Reports 4, the size the application sees, not the 8 bytes held in the
                        // header.
                        if (nullptr != out_length)
                        {
                            *out_length = static_cast<SQLINTEGER>(sizeof(std::uint32_t));
                        }
                    });
}

SQLRETURN Descriptor::SQLGetDescRecW(SQLSMALLINT in_recNumber, SQLWCHAR* out_name,
                                     SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength,
                                     SQLSMALLINT* out_type, SQLSMALLINT* out_subType, SQLLEN* out_length,
                                     SQLSMALLINT* out_precision, SQLSMALLINT* out_scale,
                                     SQLSMALLINT* out_nullable)
{
    return RunFrame("SQLGetDescRecW",
                    [&]()
                    {
                        const FieldLock lock(*this);
                        const std::uint16_t recNumber = CheckRecordNumber(in_recNumber);
                        // The cast relies on SQLLEN being 64 bits wide. Passing m_diagMgr lets the
                        // read post warnings, which RunFrame turns into SQL_SUCCESS_WITH_INFO.
                        GetRecord(&m_diagMgr, recNumber, out_name, in_bufferLength, out_nameLength, out_type,
                                  out_subType, reinterpret_cast<std::int64_t*>(out_length), out_precision,
                                  out_scale, out_nullable);
                    });
}

SQLRETURN Descriptor::SQLSetDescFieldW(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldId, SQLPOINTER in_value,
                                       SQLINTEGER in_bufferLength)
{
    LogField("SQLSetDescFieldW", in_fieldId);
    return RunFrame("SQLSetDescFieldW",
                    [&]()
                    {
                        // Refuses early without waiting for the lock; the second test, under the
                        // lock, catches an execution that began to need data in between.
                        RefuseChangeInNeedData();
                        const FieldLock lock(*this);
                        RefuseChangeInNeedData();
                        const std::uint16_t recNumber = CheckRecordNumber(in_recNumber);
                        // Applications pass the bind type as an SQLINTEGER; the header keeps it 64 bits wide.
                        SQLPOINTER value = in_value;
                        if (SQL_DESC_BIND_TYPE == in_fieldId)
                        {
                            // Drops the upper half of the pointer, which an SQLINTEGER does not
                            // define: 0x100000018 becomes 24. SQLGetDescFieldW hands back the same
                            // 32 bits.
                            value = reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(
                                static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(in_value))));
                        }
                        SetDescField(recNumber, in_fieldId, value, in_bufferLength);
                    });
}

SQLRETURN Descriptor::SQLSetDescRec(SQLSMALLINT in_recNumber, SQLSMALLINT in_type, SQLSMALLINT in_subType,
                                    SQLLEN in_length, SQLSMALLINT in_precision, SQLSMALLINT in_scale,
                                    SQLPOINTER in_data, SQLLEN* in_stringLength, SQLLEN* in_indicator)
{
    return RunFrame("SQLSetDescRec",
                    [&]()
                    {
                        // The same pair of tests around the lock as in SQLSetDescFieldW.
                        RefuseChangeInNeedData();
                        const FieldLock lock(*this);
                        RefuseChangeInNeedData();
                        const std::uint16_t recNumber = CheckRecordNumber(in_recNumber);
                        // Hands over the whole record in one call, without the read-only test and
                        // conversion of SetDescField. The pointer casts rely on a 64-bit SQLLEN.
                        SetRecord(recNumber, in_type, in_subType, in_length, in_precision, in_scale, in_data,
                                  reinterpret_cast<std::int64_t*>(in_stringLength),
                                  reinterpret_cast<std::int64_t*>(in_indicator));
                    });
}

// Reads a header field as record 0, with no diagnostics to post to. It takes no lock itself, so a
// caller that needs a steady value must hold one.
void Descriptor::GetHeaderField(std::int16_t in_fieldId, void* out_value, std::int32_t* out_length)
{
    if (!IsSupportedHeaderField(in_fieldId))
    {
        // An unsupported field is an internal error here, while SetHeaderField answers with an
        // invalid field identifier.
        ORLEK_THROW(ODBCInternalException(MSG_KEY("DescFieldNotSupported")));
    }
    GetField(nullptr, 0, in_fieldId, out_value, 0, out_length, false);
}

void Descriptor::SetHeaderField(std::int16_t in_fieldId, void* in_value)
{
    if (!IsSupportedHeaderField(in_fieldId))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidDescFieldIdent")));
    }
    // in_value is in SetField's form: the address of an integer, or the pointer itself for a
    // pointer field.
    SetField(0, in_fieldId, in_value, 0);
}

// Takes the locks itself. When a copy gets here through CopyRecordField, its thread already holds
// them, so the critical sections must allow the same thread to enter again.
void Descriptor::GetNonStringField(std::uint16_t in_recNumber, std::int16_t in_fieldId, void* out_value)
{
    const FieldLock lock(*this);
    if (nullptr == out_value)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidOutputBuff")));
    }
    // A string would need a buffer length and a place for its length, and this method passes
    // neither.
    if (DescriptorHelper::IsStringField(in_fieldId))
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("CannotGetStrDescFieldInNonStrMethod")));
    }
    GetField(nullptr, in_recNumber, in_fieldId, out_value, 0, nullptr, false);
}

// Takes over the record count and the status array pointer; the remaining header fields are left
// as the target had them.
void Descriptor::CopyCommonHeaderFields(Descriptor* in_source)
{
    std::int16_t count = 0;
    in_source->GetHeaderField(SQL_DESC_COUNT, &count, nullptr);
    m_header.SetCount(count);
    void* statusPtr = nullptr;
    in_source->GetHeaderField(SQL_DESC_ARRAY_STATUS_PTR, &statusPtr, nullptr);
    // Copies the address, not the array, so both descriptors then refer to the same application
    // memory. As a pointer field it is passed as itself, not by its address.
    m_header.SetField(SQL_DESC_ARRAY_STATUS_PTR, statusPtr);
}

// The two record numbers are separate, so a record may be copied to another position. Buffer and
// indicator pointers are not among the fields copied here.
void Descriptor::CopyCommonRecordFields(Descriptor* in_source, std::uint16_t in_sourceRecord,
                                        std::uint16_t in_targetRecord)
{
    // The concise type goes first: setting it resets the type's defaults, which the later fields overwrite.
    CopyRecordField<std::int16_t>(in_source, in_sourceRecord, in_targetRecord, SQL_DESC_CONCISE_TYPE);
    CopyRecordField<std::int16_t>(in_source, in_sourceRecord, in_targetRecord,
                                  SQL_DESC_DATETIME_INTERVAL_CODE);
    CopyRecordField<std::int32_t>(in_source, in_sourceRecord, in_targetRecord,
                                  SQL_DESC_DATETIME_INTERVAL_PRECISION);
    // Comes after the interval fields and, like them, has to follow the concise type to survive
    // its defaults.
    CopyRecordField<std::int16_t>(in_source, in_sourceRecord, in_targetRecord, SQL_DESC_PRECISION);
    CopyRecordField<std::int16_t>(in_source, in_sourceRecord, in_targetRecord, SQL_DESC_SCALE);
    CopyRecordField<std::uint64_t>(in_source, in_sourceRecord, in_targetRecord, SQL_DESC_LENGTH);
    CopyRecordField<std::int64_t>(in_source, in_sourceRecord, in_targetRecord, SQL_DESC_OCTET_LENGTH);
}

// T must have exactly the field's width: GetNonStringField receives just an address, and a
// narrower T would be written past its end.
template <typename T>
void Descriptor::CopyRecordField(Descriptor* in_source, std::uint16_t in_sourceRecord,
                                 std::uint16_t in_targetRecord, std::int16_t in_fieldId)
{
    T value = 0;
    in_source->GetNonStringField(in_sourceRecord, in_fieldId, &value);
    // Passes the address of the value, so this suits integer fields; a pointer field would need
    // the pointer itself.
    SetField(in_targetRecord, in_fieldId, &value, 0);
}

}  // namespace ODBC
}  // namespace Orlek
