// The implementation parameter descriptor: the SQL side of every parameter, described by the application or
// the data source.
#include "ODBC/Descriptor/ImplParamDescriptor.h"

#include "DSI/DSIException.h"
#include "DSI/IConnection.h"
#include "DSI/IQueryExecutor.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/DataParamSource.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/Descriptor/DescriptorValues.h"
#include "ODBC/Descriptor/ImplParamSource.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "Support/ComponentId.h"
#include "Support/DMCharacteristics.h"
#include "Support/EncodingInfo.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/Trace.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Keeps the SQL-side records in a vector indexed by parameter number, where slot 0 is a
// placeholder, and adjusts the header's count as records are added or dropped. Records are filled
// by the application through the field and record setters, by CopyDesc from another descriptor, or
// by the data source, which calls back into RegisterParameter and GetParameter while
// PopulateParameters or UpdateParameters runs. The sources handed out in those callbacks live in
// m_parameterSources until FinishParameters clears them and checks every record. Locked methods
// call other locked methods, so m_lock has to be re-entrant on one thread.
[[noreturn]] void ThrowInvalidField()
{
    ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, Support::ODBC_ERROR,
                                        MSG_KEY("InvalidDescFieldIdent")));
}

}  // namespace

// m_records starts with slot 0 alone. The default record answers reads of slots that exist but
// hold no record.
ImplParamDescriptor::ImplParamDescriptor(void* in_handle, Support::ILogger* in_log, Statement* in_statement)
    : Descriptor(in_handle, in_log, in_statement->GetParentConnection(), Support::LockRank::IMPL_PARAM_DESCRIPTOR),
      m_records(1),
      m_defaultRecord(in_statement->GetParentConnection()->GetDSIConnection(), 0),
      m_isPopulating(false),
      m_statement(*in_statement)
{
}

ImplParamDescriptor::~ImplParamDescriptor() {}

bool ImplParamDescriptor::IsSupportedHeaderField(std::int16_t in_fieldId)
{
    return DescriptorHelper::IsImplHeaderField(in_fieldId);
}

// SetField does not consult this list, which lets CopyRecordsFrom write SQL_DESC_UNSIGNED although
// it is refused here.
void ImplParamDescriptor::RejectReadOnlyField(std::int16_t in_fieldId)
{
    switch (in_fieldId)
    {
        case SQL_DESC_UNSIGNED:
        case SQL_DESC_FIXED_PREC_SCALE:
        case SQL_DESC_CASE_SENSITIVE:
        case SQL_DESC_TYPE_NAME:
        case SQL_DESC_LOCAL_TYPE_NAME:
        case SQL_DESC_NUM_PREC_RADIX:
        case SQL_DESC_NULLABLE:
        case SQL_DESC_ALLOC_TYPE:
            ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_FIELD_IDENT, Support::ODBC_ERROR,
                                                MSG_KEY("ReadOnlyDescField")));
        default:
            return;
    }
}

// Slot 0 exists in the vector, so without this check a read of record 0 would be answered from the
// default record and a write would create a record there.
void ImplParamDescriptor::RejectBookmark(std::uint16_t in_recNumber) const
{
    if (0 == in_recNumber)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                            MSG_KEY("BookmarkColumnNotSupported")));
    }
}

// Records are held by unique_ptr, so the returned pointer survives growth of m_records but not the
// dropping of that record.
ImplParamDescriptorRecord* ImplParamDescriptor::FindRecord(std::uint16_t in_recNumber)
{
    return HasRecordSlot(in_recNumber) ? m_records[in_recNumber].get() : nullptr;
}

bool ImplParamDescriptor::DynamicHasRecord(std::uint16_t in_recNumber)
{
    return nullptr != FindRecord(in_recNumber);
}

// Past the end throws, an empty slot gives the default record, and a filled slot gives its own.
// After the count is set to 3 on a fresh descriptor, record 2 reads as defaults and record 4
// throws. The default record is shared by all empty slots, so callers must only read from it.
ImplParamDescriptorRecord* ImplParamDescriptor::GetRecordOrDefault(std::uint16_t in_recNumber)
{
    if (!HasRecordSlot(in_recNumber))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidDescIndex")));
    }
    ImplParamDescriptorRecord* record = m_records[in_recNumber].get();
    return (nullptr == record) ? &m_defaultRecord : record;
}

// Callers must refuse record 0 first, since its slot exists and would be given a record.
ImplParamDescriptorRecord* ImplParamDescriptor::FindOrCreateRecord(std::uint16_t in_recNumber)
{
    if (!HasRecordSlot(in_recNumber))
    {
        // With slots 0 to 2 present, asking for record 5 adds slots 3 to 5 and makes the count 5;
        // slots 3 and 4 stay empty.
        m_records.resize(static_cast<std::size_t>(in_recNumber) + 1);
        m_header.SetCount(static_cast<std::int16_t>(in_recNumber));
    }
    if (!m_records[in_recNumber])
    {
        m_records[in_recNumber].reset(
            new ImplParamDescriptorRecord(m_parentConnection->GetDSIConnection(), in_recNumber));
    }
    return m_records[in_recNumber].get();
}

// With records 1 and 3 and a count of 3, dropping 3 lowers the count to 1, while dropping 1 leaves
// it at 3 because a higher record remains.
void ImplParamDescriptor::DropRecord(std::uint16_t in_recNumber)
{
    Support::CriticalSectionLock lock(m_lock);
    DropRecordSlot(m_records, m_header, in_recNumber);
}

void ImplParamDescriptor::DropRecords()
{
    Support::CriticalSectionLock lock(m_lock);
    m_records.clear();
    // Puts slot 0 back after the clear. Header fields other than the count and the allocation type
    // keep their values.
    m_records.resize(1);
    m_header.SetCount(0);
    m_header.SetAllocType(SQL_DESC_ALLOC_AUTO);
}

// A gap matters only up to in_count: with records 1 and 3 and a count of 3, asking for 1 passes
// and asking for 2 or 3 throws. Takes no lock itself.
void ImplParamDescriptor::CheckSequentialRecords(std::uint16_t in_count)
{
    if (!AreRecordsSequential(m_records, m_header.GetCount(), in_count))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_COUNT_FIELD_INCORRECT, Support::ODBC_ERROR,
                                            MSG_KEY("DescRecNotSeq")));
    }
}

// Which custom fields exist depends on the record's SQL type, so a record must exist and have its
// type before a custom field is recognised. A true result also tells callers that FindRecord will
// not return null while they hold the lock.
bool ImplParamDescriptor::IsCustomField(std::uint16_t in_recNumber, std::int16_t in_fieldId)
{
    ImplParamDescriptorRecord* record = FindRecord(in_recNumber);
    if (nullptr == record)
    {
        return false;
    }
    Support::SqlDataTypeUtilities& utilities =
        *m_parentConnection->GetDSIConnection().GetSqlDataTypeUtilities();
    const std::int16_t sqlType = record->GetMetadata()->GetSqlType();
    return utilities.IsSupportedType(sqlType) &&
           utilities.IsSupportedCustomMetadataField(sqlType, in_fieldId);
}

void ImplParamDescriptor::GetField(Support::IWarningListener* in_warnings, std::uint16_t in_recNumber,
                                   std::int16_t in_fieldId, void* out_value, std::int32_t in_bufferLength,
                                   std::int32_t* out_length, bool in_isLengthInChars)
{
    Support::CriticalSectionLock lock(m_lock);
    // Header fields belong to no record, so they are answered before the bookmark check and the
    // record number is ignored.
    if (DescriptorHelper::IsImplHeaderField(in_fieldId))
    {
        m_header.GetField(in_fieldId, out_value, out_length);
        return;
    }
    if (ImplParamDescriptorRecord::IsSupportedField(in_fieldId) || (SQL_DESC_ENCODING == in_fieldId) ||
        (SQL_DESC_DATA_TYPE_VERSION == in_fieldId))
    {
        RejectBookmark(in_recNumber);
        GetRecordOrDefault(in_recNumber)
            ->GetField(in_warnings, in_fieldId, out_value, in_bufferLength, out_length, in_isLengthInChars);
        // Rewrites the value in the caller's buffer after the record has filled it: the stored
        // type stays as it is, and only the reported one follows the statement's ODBC version.
        if ((SQL_DESC_CONCISE_TYPE == in_fieldId) && (nullptr != out_value))
        {
            std::int16_t* conciseType = static_cast<std::int16_t*>(out_value);
            *conciseType =
                DescriptorHelper::AdaptConciseTypeWithOdbcVersion(*conciseType, m_statement.GetODBCVersion());
        }
        return;
    }
    if (!IsCustomField(in_recNumber, in_fieldId))
    {
        ThrowInvalidField();
    }
    FindRecord(in_recNumber)
        ->GetCustomField(in_warnings, in_fieldId, out_value, in_bufferLength, out_length, in_isLengthInChars);
}

void ImplParamDescriptor::SetField(std::uint16_t in_recNumber, std::int16_t in_fieldId, void* in_value,
                                   std::int32_t in_bufferLength)
{
    Support::CriticalSectionLock lock(m_lock);
    if (DescriptorHelper::IsImplHeaderField(in_fieldId))
    {
        m_header.SetField(in_fieldId, in_value);
        if (SQL_DESC_COUNT == in_fieldId)
        {
            // The count decides which records exist. Lowering it from 5 to 2 destroys records 3 to
            // 5; raising it from 2 to 5 adds empty slots that get a record on their first write.
            m_records.resize(static_cast<std::size_t>(m_header.GetCount()) + 1);
        }
        return;
    }
    if (!ImplParamDescriptorRecord::IsSupportedField(in_fieldId) && (SQL_DESC_DATA_PTR != in_fieldId))
    {
        ThrowInvalidField();
    }
    // Has to come before FindOrCreateRecord, which would fill slot 0.
    RejectBookmark(in_recNumber);
    FindOrCreateRecord(in_recNumber)->SetField(in_fieldId, in_value, in_bufferLength);
}

void ImplParamDescriptor::SetDescField(std::uint16_t in_recNumber, std::int16_t in_fieldId, void* in_value,
                                       std::int32_t in_bufferLength)
{
    Support::CriticalSectionLock lock(m_lock);
    // An application may mark a parameter unnamed but not named. Here in_value carries the number
    // itself, not its address. Copying goes through SetField instead, so a source's SQL_NAMED is
    // not stopped by this check.
    if (SQL_DESC_UNNAMED == in_fieldId)
    {
        RejectBookmark(in_recNumber);
        if (SQL_NAMED == Support::VoidPtrConverter::GetInt16FromVoidPtr(in_value))
        {
            ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_ATTR_OPT_IDENT, Support::ODBC_ERROR,
                                                MSG_KEY("DescUnnamedNotAllowed")));
        }
    }
    else if (IsCustomField(in_recNumber, in_fieldId))
    {
        // Custom fields go straight to the record, bypassing the base class's handling of standard
        // fields.
        FindRecord(in_recNumber)->SetCustomField(in_fieldId, in_value, in_bufferLength);
        return;
    }
    Descriptor::SetDescField(in_recNumber, in_fieldId, in_value, in_bufferLength);
}

void ImplParamDescriptor::GetRecord(Support::IWarningListener* in_warnings, std::uint16_t in_recNumber,
                                    SQLWCHAR* out_name, std::int16_t in_bufferLength,
                                    std::int16_t* out_nameLength, std::int16_t* out_type,
                                    std::int16_t* out_subType, std::int64_t* out_length,
                                    std::int16_t* out_precision, std::int16_t* out_scale,
                                    std::int16_t* out_nullable)
{
    Support::CriticalSectionLock lock(m_lock);
    RejectBookmark(in_recNumber);
    // Fetched before any output is written, so a number past the end throws with the caller's
    // buffers untouched.
    ImplParamDescriptorRecord* record = GetRecordOrDefault(in_recNumber);
    ReadRecordName(out_name, out_nameLength,
                   [&](void* out_value, std::int32_t* out_length) {
                       GetField(in_warnings, in_recNumber, SQL_DESC_NAME, out_value, in_bufferLength,
                                out_length, true);
                   });
    // These fields are fixed-width numbers, so the reads need no buffer length, length output or
    // warning listener.
    ReadRecordOutputs({{SQL_DESC_TYPE, out_type},
                       {SQL_DESC_DATETIME_INTERVAL_CODE, out_subType},
                       {SQL_DESC_OCTET_LENGTH, out_length},
                       {SQL_DESC_PRECISION, out_precision},
                       {SQL_DESC_SCALE, out_scale},
                       {SQL_DESC_NULLABLE, out_nullable}},
                      [record](std::int16_t in_fieldId, void* out_value)
                      { record->GetField(nullptr, in_fieldId, out_value, 0, nullptr, false); });
}

// The string length and indicator pointers are ignored, as an implementation descriptor has no
// such fields.
void ImplParamDescriptor::SetRecord(std::uint16_t in_recNumber, std::int16_t in_type, std::int16_t in_subType,
                                    std::int64_t in_length, std::int16_t in_precision, std::int16_t in_scale,
                                    void* in_data, std::int64_t*, std::int64_t*)
{
    RejectBookmark(in_recNumber);
    Support::CriticalSectionLock lock(m_lock);
    ImplParamDescriptorRecord* record = FindOrCreateRecord(in_recNumber);
    // SetType would take the interval code already stored in the record, not in_subType, so these
    // two types are set through the concise type. SQL_DATETIME with SQL_CODE_TIMESTAMP, for
    // example, is written as SQL_TYPE_TIMESTAMP.
    if ((SQL_DATETIME == in_type) || (SQL_INTERVAL == in_type))
    {
        std::int16_t conciseType = (SQL_DATETIME == in_type)
                                       ? DescriptorHelper::GetConciseTypeForDatetimeSubcode(in_subType)
                                       : DescriptorHelper::GetConciseTypeForIntervalSubcode(in_subType);
        record->SetField(SQL_DESC_CONCISE_TYPE, &conciseType, 0);
    }
    else
    {
        record->SetField(SQL_DESC_TYPE, &in_type, 0);
    }
    // Under ODBC's rules setting a type resets length, precision and scale to defaults, so the
    // caller's values are written after it.
    record->SetField(SQL_DESC_OCTET_LENGTH, &in_length, 0);
    record->SetField(SQL_DESC_PRECISION, &in_precision, 0);
    record->SetField(SQL_DESC_SCALE, &in_scale, 0);
    // Last, because setting the data pointer triggers the consistency check, which needs the other
    // fields in place.
    record->SetField(SQL_DESC_DATA_PTR, in_data, 0);
}

void ImplParamDescriptor::CopyOptionalField(Descriptor* in_source, std::uint16_t in_recNumber,
                                            std::int16_t in_fieldId)
{
    DescriptorHelper::SkipAbsentField(
        [&]()
        {
            // Zeroed and 32 bits wide so that a 16-bit field fits too. The field is both written
            // and read from the first byte, so a narrower value comes through intact. If the read
            // throws, SetField is not reached.
            std::int32_t value = 0;
            in_source->GetNonStringField(in_recNumber, in_fieldId, &value);
            SetField(in_recNumber, in_fieldId, &value, 0);
        });
}

void ImplParamDescriptor::CopyName(Descriptor* in_source, std::uint16_t in_recNumber)
{
    DescriptorHelper::SkipAbsentField(
        [&]()
        {
            // The first read, with a null buffer, only fetches the length in bytes. A
            // three-character name in a two-byte encoding gives 6, so the buffer takes 8 with room
            // for the terminator. Without that extra unit the second read would truncate the name
            // and raise a warning.
            std::int32_t length = 0;
            in_source->GetField(&m_diagMgr, in_recNumber, SQL_DESC_NAME, nullptr, 0, &length, false);
            const std::size_t unitSize =
                Support::EncodingInfo::GetNumBytesInCodeUnit(Support::orlek_wstring::s_driverManagerEncoding);
            std::vector<unsigned char> buffer(static_cast<std::size_t>(length) + unitSize, 0);
            in_source->GetField(&m_diagMgr, in_recNumber, SQL_DESC_NAME, buffer.data(),
                                static_cast<std::int32_t>(buffer.size()), &length, false);
            ORLEK_ASSERT(!m_diagMgr.HasWarning());
            // Passes the length without the terminator.
            SetField(in_recNumber, SQL_DESC_NAME, buffer.data(), length);
        });
}

void ImplParamDescriptor::CopyDesc(Descriptor* in_source)
{
    Support::CriticalSectionLock lock(m_lock);
    // A refused copy (an application descriptor as the source ends it with HY091) leaves the descriptor
    // as it was, the statement's parameters with it: the records it had are set aside until the copy is
    // whole.
    const DescriptorHeader header = m_header;
    std::vector<std::unique_ptr<ImplParamDescriptorRecord>> kept;
    // Swapping moves only pointers, so restoring the old records needs no allocation, and their
    // addresses are unchanged after a rollback.
    kept.swap(m_records);
    try
    {
        CopyRecordsFrom(in_source);
    }
    catch (...)
    {
        m_records.swap(kept);
        m_header = header;
        throw;
    }
}

void ImplParamDescriptor::CopyRecordsFrom(Descriptor* in_source)
{
    CopyCommonHeaderFields(in_source);
    // Kept in a local because FindOrCreateRecord rewrites the header's count as records are
    // created: after record 1 it reads 1, whatever the source's count was.
    const std::int16_t copiedCount = m_header.GetCount();
    // Starts over from slot 0 alone, whatever size the vector has by now; it grows again as
    // records are copied.
    m_records.clear();
    m_records.resize(1);
    m_header.SetCount(copiedCount);
    try
    {
        void* rowsProcessed = nullptr;
        in_source->GetHeaderField(SQL_DESC_ROWS_PROCESSED_PTR, &rowsProcessed, nullptr);
        m_header.SetField(SQL_DESC_ROWS_PROCESSED_PTR, rowsProcessed);
    }
    catch (const Support::ErrorException&)
    {
        // Application descriptors have no rows-processed pointer.
    }
    // The counter is wider than the count, so stepping past 32767 cannot overflow it.
    for (std::int32_t recNumber = 1; recNumber <= copiedCount; ++recNumber)
    {
        const std::uint16_t number = static_cast<std::uint16_t>(recNumber);
        // Gaps in the source stay gaps: copying records 1 and 3 leaves slot 2 empty.
        if (!in_source->DynamicHasRecord(number))
        {
            continue;
        }
        CopyCommonRecordFields(in_source, number, number);
        std::int16_t isUnsigned = 0;
        // Read without CopyOptionalField, so a source that refuses this field ends the whole copy
        // and CopyDesc rolls it back.
        in_source->GetNonStringField(number, SQL_DESC_UNSIGNED, &isUnsigned);
        SetField(number, SQL_DESC_UNSIGNED, &isUnsigned, 0);
        CopyOptionalField(in_source, number, SQL_DESC_PARAMETER_TYPE);
        CopyOptionalField(in_source, number, SQL_DESC_CASE_SENSITIVE);
        CopyOptionalField(in_source, number, SQL_DESC_UNNAMED);
        CopyName(in_source, number);
    }
}

// The descriptor owns the source; the data source gets a bare pointer that is good only until
// m_parameterSources is cleared. Each call adds a new source, even for a record that already has
// one.
DSI::IParameterSource* ImplParamDescriptor::AddSource(ImplParamDescriptorRecord* in_record)
{
    m_parameterSources.emplace_back(new AutoPopulateParamSource(in_record));
    return m_parameterSources.back().get();
}

DSI::IParameterSource* ImplParamDescriptor::RegisterParameter(std::uint16_t in_parameterNumber)
{
    if (0 == in_parameterNumber)
    {
        ORLEK_THROW(DSI::CallbackException(Support::ODBC_ERROR, MSG_KEY("InvalidParamRegistIndex")));
    }
    Support::CriticalSectionLock lock(m_lock);
    // Parameters can be registered only from inside PopulateParameters' callback; at other times
    // the flag is false and the call is refused.
    if (!m_isPopulating)
    {
        ORLEK_THROW(DSI::BadStateException(Support::ODBC_ERROR, MSG_KEY("ParamRegistNotPermit")));
    }
    // The caller is the data source, so a descriptor error is turned into a CallbackException. One
    // that already is a CallbackException is caught first and passes unchanged.
    try
    {
        return AddSource(FindOrCreateRecord(in_parameterNumber));
    }
    catch (const DSI::CallbackException&)
    {
        throw;
    }
    catch (const Support::ErrorException& e)
    {
        ThrowAsCallbackException(e);
    }
}

// Never creates a record: an unknown parameter yields null. It does not depend on m_isPopulating,
// so it also works during UpdateParameters.
DSI::IParameterSource* ImplParamDescriptor::GetParameter(std::uint16_t in_parameterNumber)
{
    if (0 == in_parameterNumber)
    {
        ORLEK_THROW(DSI::CallbackException(Support::ODBC_ERROR, MSG_KEY("InvalidParamRegistIndex")));
    }
    Support::CriticalSectionLock lock(m_lock);
    ImplParamDescriptorRecord* record = FindRecord(in_parameterNumber);
    return (nullptr == record) ? nullptr : AddSource(record);
}

// Callers hold m_lock. The sources go first, so none is left if a check throws. The first
// inconsistent record ends the loop, and the records themselves stay in place.
void ImplParamDescriptor::FinishParameters()
{
    m_parameterSources.clear();
    for (std::unique_ptr<ImplParamDescriptorRecord>& record : m_records)
    {
        if (record)
        {
            record->CheckConsistency(record->GetMetadata()->GetSqlType(), record->GetMetadata());
        }
    }
}

void ImplParamDescriptor::PopulateParameters(DSI::IQueryExecutor* in_executor)
{
    Support::CriticalSectionLock lock(m_lock);
    // Opens RegisterParameter for the callback. The lock is held throughout, and the callback
    // takes it again on the same thread.
    m_isPopulating = true;
    try
    {
        in_executor->PopulateParameters(this);
    }
    catch (...)
    {
        m_isPopulating = false;
        m_parameterSources.clear();
        throw;
    }
    // Closed before the checks, so a throw from FinishParameters cannot leave registration open.
    m_isPopulating = false;
    FinishParameters();
}

ExecuteParamSource* ImplParamDescriptor::MakeNewExecuteParamSource(std::uint16_t in_recNumber,
                                                                   bool in_isInput)
{
    // FindRecord returns null for an empty slot, so the record has to exist before a source is
    // built on it.
    ORLEK_ASSERT(DynamicHasRecord(in_recNumber));
    return new ExecuteParamSource(FindRecord(in_recNumber), in_isInput, false);
}

PushParamSource* ImplParamDescriptor::MakeNewPushParamSource(std::uint16_t in_recNumber)
{
    ORLEK_ASSERT(DynamicHasRecord(in_recNumber));
    return new PushParamSource(FindRecord(in_recNumber));
}

// m_isPopulating stays false here, so the data source can revise existing parameters through
// GetParameter, but RegisterParameter refuses to add any.
void ImplParamDescriptor::UpdateParameters(DSI::IQueryExecutor* in_executor)
{
    Support::CriticalSectionLock lock(m_lock);
    try
    {
        in_executor->UpdateParameters(*this);
    }
    catch (...)
    {
        m_parameterSources.clear();
        throw;
    }
    FinishParameters();
}

// The descriptor belongs to one statement, so that statement alone answers for its asynchronous
// state.
bool ImplParamDescriptor::IsOfAsynchronousRun()
{
    return m_statement.HasRunningTask();
}

bool ImplParamDescriptor::IsOfTaskBeside()
{
    return m_statement.IsBesideTask();
}

}  // namespace ODBC
}  // namespace Orlek
