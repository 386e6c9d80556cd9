// Application descriptors (ARD, APD): the implicit ones of a statement and those an application allocates.
#include "ODBC/Descriptor/AppDescriptor.h"

#include "DSI/IConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptorLock.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/Descriptor/DescriptorValues.h"
#include "ODBC/Descriptor/IDescriptorListener.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "Support/ComponentId.h"
#include "Support/MessageKey.h"
#include "Support/SqlCDataTypeUtilities.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <cstring>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Keeps an application's buffer bindings as header fields and a vector of records indexed by
// record number, in which slot 0 is the bookmark and a null slot is a gap. Field calls take the
// descriptor lock and are routed by field id to the header, a record, or a custom field of the
// record's C type. Change counts and a generation let users of the records notice changes. The
// data-at-execution search walks the same records row by row. Explicit descriptors also track the
// listeners to notify when they are destroyed.
[[noreturn]] void ThrowInvalidField()
{
    ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, Support::ODBC_ERROR,
                                        MSG_KEY("InvalidDescFieldIdent")));
}

bool IsHeaderField(std::int16_t in_fieldId)
{
    switch (in_fieldId)
    {
        case SQL_DESC_ARRAY_SIZE:
        case SQL_DESC_ARRAY_STATUS_PTR:
        case SQL_DESC_BIND_OFFSET_PTR:
        case SQL_DESC_BIND_TYPE:
        case SQL_DESC_COUNT:
        case SQL_DESC_ALLOC_TYPE:
            return true;
        default:
            return false;
    }
}

// SQL_DESC_ENCODING is accepted beside the fields the record class lists, so it takes the record
// path and not the custom-field path.
bool IsRecordField(std::int16_t in_fieldId)
{
    return AppDescriptorRecord::IsSupportedField(in_fieldId) || (SQL_DESC_ENCODING == in_fieldId);
}

}  // namespace

// Slot 0 exists from the start even if it stays null, so a count of n goes with n + 1 slots. The
// default record answers reads of gaps. Slot 0's change count and the generation start at 1, which
// leaves 0 to mean a record that has never changed.
AppDescriptor::AppDescriptor(void* in_handle, Support::ILogger* in_log, bool in_isBookmarkCapable,
                             Connection* in_parent)
    : Descriptor(in_handle, in_log, in_parent, Support::LockRank::APP_DESCRIPTOR),
      m_records(1),
      m_defaultRecord(in_parent->GetDSIConnection(), nullptr, 0),
      m_isBookmarkCapable(in_isBookmarkCapable),
      m_bindOffsetInEffect(0),
      m_dsiConnection(&in_parent->GetDSIConnection()),
      m_changeCounts(1, 1),
      m_generation(1)
{
    m_header.SetArraySize(1);
    ::uuid_gen(m_identity);
    if (m_isBookmarkCapable)
    {
        // Made without IncrementChangeCount, because slot 0 already starts with a change count of
        // 1.
        m_records[0].reset(new AppDescriptorRecord(*m_dsiConnection, this, 0));
    }
}

AppDescriptor::~AppDescriptor() {}

bool AppDescriptor::IsSupportedHeaderField(std::int16_t in_fieldId)
{
    return IsHeaderField(in_fieldId);
}

// SQL_DESC_ALLOC_TYPE is also a header field, so SetDescField has to call this before routing, or
// the value would be passed on to be set. SetField itself does not make this check.
void AppDescriptor::RejectReadOnlyField(std::int16_t in_fieldId)
{
    if ((SQL_DESC_NUM_PREC_RADIX == in_fieldId) || (SQL_DESC_ALLOC_TYPE == in_fieldId))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, Support::ODBC_ERROR,
                                            MSG_KEY("ReadOnlyDescField")));
    }
}

// Reads and SetRecord refuse record 0 through this check, whereas SetField skips it silently on a
// descriptor without bookmarks.
void AppDescriptor::RejectBookmark(std::uint16_t in_recNumber) const
{
    if ((0 == in_recNumber) && !m_isBookmarkCapable)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                            MSG_KEY("BookmarkColumnNotSupported")));
    }
}

// A rowset of no rows would answer every fetch with success and no rows, so a loop that fetches until
// there is no data never ends. The implicit APD keeps its own rule for its parameter-set size.
void AppDescriptor::RefuseEmptyRowset(std::int16_t in_fieldId, const void* in_value) const
{
    if ((SQL_DESC_ARRAY_SIZE != in_fieldId) || !(m_isBookmarkCapable || IsExplicit()))
    {
        return;
    }
    std::uint64_t arraySize = 0;
    // The value arrives as an untyped pointer to 64 bits; copying it makes no demand on its
    // alignment.
    std::memcpy(&arraySize, in_value, sizeof(arraySize));
    if (0 == arraySize)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_ATTR_VAL, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidAttrVal")));
    }
}

// Null covers both a number beyond the slots and a gap between records. The slot test has to come
// first, because the vector is indexed without a bounds check.
AppDescriptorRecord* AppDescriptor::FindRecord(std::uint16_t in_recNumber)
{
    return HasRecordSlot(in_recNumber) ? m_records[in_recNumber].get() : nullptr;
}

// A number past the end is no data, while a gap reads as the default record. With records 1 and 3
// set, reading 2 gives defaults and reading 4 throws NoDataException. The default record is shared
// by all gaps, so the result must not be written to.
AppDescriptorRecord* AppDescriptor::GetRecordOrDefault(std::uint16_t in_recNumber)
{
    if (!HasRecordSlot(in_recNumber))
    {
        ORLEK_THROW(NoDataException(MSG_KEY("InvalidDescIndex")));
    }
    AppDescriptorRecord* record = m_records[in_recNumber].get();
    return (nullptr == record) ? &m_defaultRecord : record;
}

// Growing the vector moves only the owning pointers, so addresses of existing records stay valid.
// Asking for record 5 when the count is 2 leaves 3 and 4 as gaps and raises the count to 5.
AppDescriptorRecord* AppDescriptor::FindOrCreateRecord(std::uint16_t in_recNumber)
{
    if (!HasRecordSlot(in_recNumber))
    {
        m_records.resize(static_cast<std::size_t>(in_recNumber) + 1);
        m_header.SetCount(static_cast<std::int16_t>(in_recNumber));
    }
    // The change counts are not cut when records are dropped or the count shrinks. A record made
    // again therefore continues from its old number instead of repeating one that a reader may
    // have remembered.
    if (in_recNumber >= m_changeCounts.size())
    {
        m_changeCounts.resize(static_cast<std::size_t>(in_recNumber) + 1, 0);
    }
    if (!m_records[in_recNumber])
    {
        m_records[in_recNumber].reset(new AppDescriptorRecord(*m_dsiConnection, this, in_recNumber));
        IncrementChangeCount(in_recNumber);
    }
    return m_records[in_recNumber].get();
}

bool AppDescriptor::DynamicHasRecord(std::uint16_t in_recNumber)
{
    return nullptr != FindRecord(in_recNumber);
}

// A number beyond the counts answers 0 rather than failing, the same as a record that was never
// made.
std::uint64_t AppDescriptor::GetChangeCount(std::uint16_t in_recNumber) const
{
    return (in_recNumber < m_changeCounts.size()) ? m_changeCounts[in_recNumber] : 0;
}

// Raises the record's own count and the generation together, so a reader can compare one number
// for the whole descriptor before it looks at single records.
void AppDescriptor::IncrementChangeCount(std::uint16_t in_recNumber)
{
    if (in_recNumber >= m_changeCounts.size())
    {
        m_changeCounts.resize(static_cast<std::size_t>(in_recNumber) + 1, 0);
    }
    ++m_changeCounts[in_recNumber];
    ++m_generation;
}

// Lowering the count destroys the records above it, and raising it adds gaps. A count of 2 keeps
// slots 0 to 2, and a count of 0 still keeps slot 0, so a bookmark binding survives. The
// generation changes because pointers to destroyed records may still be held.
void AppDescriptor::ResizeToCount()
{
    m_records.resize(static_cast<std::size_t>(m_header.GetCount()) + 1);
    ++m_generation;
}

// The record must already exist, as its C type decides which custom fields there are. Null means
// no record or no such field, and both callers report either case as an invalid field identifier.
AppDescriptorRecord* AppDescriptor::CustomFieldRecord(std::uint16_t in_recNumber, std::int16_t in_fieldId)
{
    AppDescriptorRecord* record = FindRecord(in_recNumber);
    if (nullptr == record)
    {
        return nullptr;
    }
    Support::SqlCDataTypeUtilities& utilities = *m_dsiConnection->GetSqlCDataTypeUtilities();
    const std::int16_t cType = record->GetData()->GetMetadata()->GetCType();
    const bool isCustom =
        utilities.IsSupportedCustomType(cType) && utilities.IsSupportedCustomMetadataField(cType, in_fieldId);
    return isCustom ? record : nullptr;
}

void AppDescriptor::GetField(Support::IWarningListener* in_warnings, std::uint16_t in_recNumber,
                             std::int16_t in_fieldId, void* out_value, std::int32_t in_bufferLength,
                             std::int32_t* out_length, bool in_isLengthInChars)
{
    const AppDescriptorLock lock(*this);
    // Header fields ignore the record number, so they are answered before the bookmark check;
    // otherwise a header read with record 0 would be refused on a descriptor without bookmarks.
    if (IsHeaderField(in_fieldId))
    {
        m_header.GetField(in_fieldId, out_value, out_length);
        return;
    }
    if (IsRecordField(in_fieldId))
    {
        RejectBookmark(in_recNumber);
        GetRecordOrDefault(in_recNumber)
            ->GetField(in_warnings, in_fieldId, out_value, in_bufferLength, out_length, in_isLengthInChars);
        return;
    }
    // A gap gets no default record here, unlike the branch above: without a record of its own
    // there is no C type to define the field.
    AppDescriptorRecord* record = CustomFieldRecord(in_recNumber, in_fieldId);
    if (nullptr == record)
    {
        ThrowInvalidField();
    }
    record->GetCustomField(in_warnings, in_fieldId, out_value, in_bufferLength, out_length,
                           in_isLengthInChars);
}

void AppDescriptor::SetField(std::uint16_t in_recNumber, std::int16_t in_fieldId, void* in_value,
                             std::int32_t in_bufferLength)
{
    // SetRecord and CopyDesc already hold this lock when they call SetField, so it must be one
    // that the same thread can take again.
    const AppDescriptorLock lock(*this);
    // Every change comes here, also those of another statement whose APD this is too (its
    // SQLBindParameter, SQLFreeStmt(SQL_RESET_PARAMS), parameter attributes): SQLParamData and SQLPutData
    // of a statement waiting for data read it until need data ends.
    RefuseChangeInNeedData();
    if (IsHeaderField(in_fieldId))
    {
        // Checked before the header is touched, so a refused array size leaves the old one in
        // force.
        RefuseEmptyRowset(in_fieldId, in_value);
        m_header.SetField(in_fieldId, in_value);
        if (SQL_DESC_COUNT == in_fieldId)
        {
            // Runs after the header has stored the new count, because it reads the count back from
            // there.
            ResizeToCount();
        }
        return;
    }
    if (!IsRecordField(in_fieldId))
    {
        ThrowInvalidField();
    }
    // The APD has no bookmark parameter: setting its record 0 is quietly ignored.
    if ((0 != in_recNumber) || m_isBookmarkCapable)
    {
        FindOrCreateRecord(in_recNumber)->SetField(&m_diagMgr, in_fieldId, in_value, in_bufferLength);
    }
}

void AppDescriptor::SetDescField(std::uint16_t in_recNumber, std::int16_t in_fieldId, void* in_value,
                                 std::int32_t in_bufferLength)
{
    RejectReadOnlyField(in_fieldId);
    if (IsHeaderField(in_fieldId) || IsRecordField(in_fieldId))
    {
        Descriptor::SetDescField(in_recNumber, in_fieldId, in_value, in_bufferLength);
        return;
    }
    const AppDescriptorLock lock(*this);
    // A custom field never creates a record, unlike an ordinary record field: the C type has to be
    // set first.
    AppDescriptorRecord* record = CustomFieldRecord(in_recNumber, in_fieldId);
    if (nullptr == record)
    {
        ThrowInvalidField();
    }
    record->SetCustomField(&m_diagMgr, in_fieldId, in_value, in_bufferLength);
}

void AppDescriptor::DropRecord(std::uint16_t in_recNumber)
{
    const AppDescriptorLock lock(*this);
    DropRecordSlot(m_records, m_header, in_recNumber);
    // An open cursor keeps the records of its bound columns from one fetch to the next while the
    // generation stays: it must let go of the deleted record before its next fetch writes through it.
    IncrementGeneration();
}

// The unnamed parameters are the name and nullability outputs, which are left untouched. The other
// values come from a single record, so a gap answers with defaults throughout.
void AppDescriptor::GetRecord(Support::IWarningListener*, std::uint16_t in_recNumber, SQLWCHAR*, std::int16_t,
                              std::int16_t*, std::int16_t* out_type, std::int16_t* out_subType,
                              std::int64_t* out_length, std::int16_t* out_precision, std::int16_t* out_scale,
                              std::int16_t*)
{
    const AppDescriptorLock lock(*this);
    RejectBookmark(in_recNumber);
    AppDescriptorRecord* record = GetRecordOrDefault(in_recNumber);
    ReadRecordOutputs({{SQL_DESC_TYPE, out_type},
                       {SQL_DESC_DATETIME_INTERVAL_CODE, out_subType},
                       {SQL_DESC_OCTET_LENGTH, out_length},
                       {SQL_DESC_PRECISION, out_precision},
                       {SQL_DESC_SCALE, out_scale}},
                      [record](std::int16_t in_fieldId, void* out_value)
                      { record->GetField(nullptr, in_fieldId, out_value, 0, nullptr, false); });
}

void AppDescriptor::SetRecord(std::uint16_t in_recNumber, std::int16_t in_type, std::int16_t in_subType,
                              std::int64_t in_length, std::int16_t in_precision, std::int16_t in_scale,
                              void* in_data, std::int64_t* in_stringLength, std::int64_t* in_indicator)
{
    const AppDescriptorLock lock(*this);
    RejectBookmark(in_recNumber);
    FindOrCreateRecord(in_recNumber);
    // SQL_DATETIME and SQL_INTERVAL say nothing definite without their subcode, so the two are
    // joined into one concise type. SQL_DATETIME with SQL_CODE_TIMESTAMP, for example, stands for
    // the timestamp type. For any other type in_subType is ignored.
    if (SQL_DATETIME == in_type)
    {
        std::int16_t conciseType = DescriptorHelper::GetConciseTypeForDatetimeSubcode(in_subType);
        SetField(in_recNumber, SQL_DESC_CONCISE_TYPE, &conciseType, 0);
    }
    else if (SQL_INTERVAL == in_type)
    {
        std::int16_t conciseType = DescriptorHelper::GetConciseTypeForIntervalSubcode(in_subType);
        SetField(in_recNumber, SQL_DESC_CONCISE_TYPE, &conciseType, 0);
    }
    else
    {
        SetField(in_recNumber, SQL_DESC_TYPE, &in_type, 0);
    }
    // These follow the type, because in ODBC setting a type can reset length, precision and scale
    // to its defaults and would undo values set earlier.
    SetField(in_recNumber, SQL_DESC_OCTET_LENGTH, &in_length, 0);
    SetField(in_recNumber, SQL_DESC_PRECISION, &in_precision, 0);
    SetField(in_recNumber, SQL_DESC_SCALE, &in_scale, 0);
    SetField(in_recNumber, SQL_DESC_OCTET_LENGTH_PTR, in_stringLength, 0);
    SetField(in_recNumber, SQL_DESC_INDICATOR_PTR, in_indicator, 0);
    // Last, because it runs the consistency check over everything set before.
    SetField(in_recNumber, SQL_DESC_DATA_PTR, in_data, 0);
}

void AppDescriptor::CopyPointerFields(Descriptor* in_source, std::uint16_t in_recNumber)
{
    // The data pointer stands last, so the consistency check it starts runs with the other two
    // pointers already in place.
    const std::int16_t pointerFields[] = {SQL_DESC_INDICATOR_PTR, SQL_DESC_OCTET_LENGTH_PTR,
                                          SQL_DESC_DATA_PTR};
    // Implementation descriptors have no buffers to copy.
    DescriptorHelper::SkipAbsentField(
        [&]()
        {
            for (std::int16_t fieldId : pointerFields)
            {
                void* pointer = nullptr;
                in_source->GetNonStringField(in_recNumber, fieldId, &pointer);
                // A pointer field takes the pointer itself as its value, while numeric fields are
                // passed by the address of a variable.
                SetField(in_recNumber, fieldId, pointer, 0);
            }
        });
}

void AppDescriptor::CopyDesc(Descriptor* in_source)
{
    const AppDescriptorLock lock(*this);
    CopyCommonHeaderFields(in_source);
    DescriptorHelper::SkipAbsentField(
        [&]()
        {
            // In ODBC these header fields belong to application descriptors, so an implementation
            // descriptor as the source may have none to give, and the copy goes on without them.
            std::uint64_t arraySize = 0;
            in_source->GetNonStringField(0, SQL_DESC_ARRAY_SIZE, &arraySize);
            m_header.SetArraySize(arraySize);
            void* bindOffsetPtr = nullptr;
            in_source->GetNonStringField(0, SQL_DESC_BIND_OFFSET_PTR, &bindOffsetPtr);
            m_header.SetField(SQL_DESC_BIND_OFFSET_PTR, bindOffsetPtr);
            std::uint64_t bindType = 0;
            in_source->GetNonStringField(0, SQL_DESC_BIND_TYPE, &bindType);
            m_header.SetField(SQL_DESC_BIND_TYPE, &bindType);
        });
    // The source's count is saved because the next step overwrites it in the header. Setting the
    // count to 0 through SetField discards the old records above slot 0, so bindings the source
    // does not have cannot survive the copy.
    const std::int16_t copiedCount = m_header.GetCount();
    std::int16_t zero = 0;
    SetField(0, SQL_DESC_COUNT, &zero, 0);
    m_header.SetCount(copiedCount);
    // The counter is 32 bits wide so that it can step past a count of 32767 and end the loop. Slot
    // 0 takes part only when this descriptor has a bookmark.
    for (std::int32_t recNumber = m_isBookmarkCapable ? 0 : 1; recNumber <= copiedCount; ++recNumber)
    {
        const std::uint16_t number = static_cast<std::uint16_t>(recNumber);
        // A gap in the source is skipped, so no record is made for it here.
        if (!in_source->DynamicHasRecord(number))
        {
            continue;
        }
        CopyCommonRecordFields(in_source, number, number);
        FindOrCreateRecord(number);
        // Pointers come after the common fields, so the check on the data pointer sees what was
        // copied before it.
        CopyPointerFields(in_source, number);
    }
}

// The type goes first, since setting it can reset other fields, and the buffer length precedes the
// data pointer, whose check covers what is already set. Binding a column above the count raises
// the count: column 4 bound first makes it 4, with 1 to 3 as gaps.
void AppDescriptor::SqlBindCol(std::uint16_t in_column, std::int16_t in_cType, std::int64_t in_bufferLength,
                               void* in_data, std::int64_t* in_octetLengthPtr, std::int64_t* in_indicatorPtr)
{
    const AppDescriptorLock lock(*this);
    AppDescriptorRecord* record = FindOrCreateRecord(in_column);
    record->SetField(&m_diagMgr, SQL_DESC_CONCISE_TYPE, &in_cType, 0);
    record->SetField(&m_diagMgr, SQL_DESC_OCTET_LENGTH, &in_bufferLength, 0);
    record->SetField(&m_diagMgr, SQL_DESC_DATA_PTR, in_data, 0);
    record->SetField(&m_diagMgr, SQL_DESC_OCTET_LENGTH_PTR, in_octetLengthPtr, 0);
    record->SetField(&m_diagMgr, SQL_DESC_INDICATOR_PTR, in_indicatorPtr, 0);
}

void AppDescriptor::CheckSequentialRecords(std::uint16_t in_count)
{
    if (!AreRecordsSequential(m_records, m_header.GetCount(), in_count))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_COUNT_FIELD_INCORRECT, Support::ODBC_ERROR,
                                            MSG_KEY("DescRecNotSeq")));
    }
}

// Stops at the first gap and leaves out slot 0: with records 1, 2 and 4 the answer is 2.
std::uint16_t AppDescriptor::GetNumContiguousBoundRecords()
{
    std::uint16_t count = 0;
    while (DynamicHasRecord(static_cast<std::uint16_t>(count + 1)))
    {
        ++count;
    }
    return count;
}

bool AppDescriptor::IsNeedDataAtExec(AppDescriptorRecord& io_record, std::uint64_t in_row)
{
    // Places the record on this row before its indicator and length are read, using the offset
    // kept in m_bindOffsetInEffect.
    io_record.SetOffset(in_row, m_header.GetBindType(), m_bindOffsetInEffect);
    const std::int64_t* indicator = io_record.GetRowIndicator();
    // NULL wins over the length: a NULL parameter has no data to wait for, even if its length asks
    // for it.
    if ((nullptr != indicator) && (SQL_NULL_DATA == *indicator))
    {
        return false;
    }
    const std::int64_t* length = io_record.GetRowOctetLength();
    // SQL_LEN_DATA_AT_EXEC(n) is stored as -100 - n, so 50 announced bytes read as -150 and pass
    // the comparison with the offset of -100. SQL_DATA_AT_EXEC is -2 and needs its own test, and
    // SQL_NTS, -3, matches neither.
    return (nullptr != length) && ((SQL_DATA_AT_EXEC == *length) || (*length <= SQL_LEN_DATA_AT_EXEC_OFFSET));
}

// Finds the next parameter whose data is sent at execution, resuming after the position in the io_
// arguments, which are ignored on the first call and written only on success. Rows count ignored
// entries and parameter sets do not: if row 2 of 3 is ignored, row 3 is parameter set 2.
bool AppDescriptor::FindNextNeedDataAtExecParamValue(bool in_isFirst, std::uint16_t& io_recNumber,
                                                     std::uint64_t& io_row, std::uint64_t& io_parameterSet)
{
    const SQLUSMALLINT* operations = static_cast<const SQLUSMALLINT*>(m_header.GetArrayStatusPtr());
    const std::uint64_t rowCount = m_header.GetArraySize();
    const std::uint16_t lastRecord = static_cast<std::uint16_t>(m_header.GetCount());
    std::uint64_t row = 1;
    std::uint64_t parameterSet = 1;
    std::uint16_t startRecord = 1;
    if (!in_isFirst)
    {
        // With 3 records, a position at record 2 of row 1 resumes at record 3 of that row, while
        // one at record 3 resumes at record 1 of row 2 and the next parameter set.
        const bool isRowDone = io_recNumber >= lastRecord;
        row = isRowDone ? io_row + 1 : io_row;
        parameterSet = isRowDone ? io_parameterSet + 1 : io_parameterSet;
        startRecord = isRowDone ? 1 : static_cast<std::uint16_t>(io_recNumber + 1);
    }
    // Only the first row visited may start in the middle; the step sets startRecord back to 1 for
    // later rows, also after an ignored one.
    for (; row <= rowCount; ++row, startRecord = 1)
    {
        // Rows count from 1 and the status array from 0. Without an array no row is ignored.
        if ((nullptr != operations) && (SQL_PARAM_IGNORE == operations[row - 1]))
        {
            continue;
        }
        for (std::uint32_t recNumber = startRecord; recNumber <= lastRecord; ++recNumber)
        {
            AppDescriptorRecord* record = FindRecord(static_cast<std::uint16_t>(recNumber));
            if ((nullptr != record) && IsNeedDataAtExec(*record, row))
            {
                io_recNumber = static_cast<std::uint16_t>(recNumber);
                io_row = row;
                io_parameterSet = parameterSet;
                return true;
            }
        }
        ++parameterSet;
    }
    return false;
}

// Bookmarks are allowed because an application may use this descriptor as an ARD, where record 0
// is the bookmark column.
ExplicitAppDescriptor::ExplicitAppDescriptor(void* in_handle, Support::ILogger* in_log, Connection* in_parent)
    : AppDescriptor(in_handle, in_log, true, in_parent)
{
    m_header.SetAllocType(SQL_DESC_ALLOC_USER);
}

ExplicitAppDescriptor::~ExplicitAppDescriptor()
{
    // Each statement unregisters itself while it drops the descriptor, so walk a copy. A statement that
    // moved off this descriptor just before the free planned may still be leaving its call: its
    // unregistering is seen through the lock.
    std::set<IDescriptorListener*> listeners;
    {
        Support::CriticalSectionLock lock(m_listenersLock);
        listeners = m_listeners;
    }
    for (IDescriptorListener* listener : listeners)
    {
        // No exception may leave a destructor, and a listener that fails must not keep the
        // remaining ones from being told.
        try
        {
            listener->DropDescriptor(this);
        }
        catch (...)
        {
            ORLEK_TRACE(1, "%s", "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
        }
    }
}

// The lock is held during the calls, so no other thread can remove a listener while it is being
// asked. HasPendingTaskBeside must not register or unregister here, as that would change the set
// during the walk.
bool ExplicitAppDescriptor::IsOfTaskBeside()
{
    Support::CriticalSectionLock lock(m_listenersLock);
    for (IDescriptorListener* listener : m_listeners)
    {
        if (listener->HasPendingTaskBeside())
        {
            return true;
        }
    }
    return false;
}

// Only the owning statement is asked, as there is no listener set here; without an owner the
// answer is false.
bool ImplicitAppDescriptor::IsOfTaskBeside()
{
    return (nullptr != m_owner) && m_owner->IsBesideTask();
}

// The set holds a listener once however often it registers, so a single UnregisterListener removes
// it.
void ExplicitAppDescriptor::RegisterListener(IDescriptorListener* in_listener)
{
    Support::CriticalSectionLock lock(m_listenersLock);
    m_listeners.insert(in_listener);
}

// Erasing a listener that is not in the set does nothing, so a repeated call is harmless.
void ExplicitAppDescriptor::UnregisterListener(IDescriptorListener* in_listener)
{
    Support::CriticalSectionLock lock(m_listenersLock);
    m_listeners.erase(in_listener);
}

}  // namespace ODBC
}  // namespace Orlek
