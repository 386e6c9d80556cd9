// The base of the four descriptor kinds: header, diagnostics, lock and the descriptor functions' frame.
#pragma once

#include "ODBC/Descriptor/DescriptorHeader.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "Support/InterruptibleCriticalSection.h"

#include <sql.h>

#include <cstdint>

namespace Orlek
{
namespace Support
{
class ILogger;
class IWarningListener;
}  // namespace Support

namespace ODBC
{

class Connection;
class IDescriptorListener;

// The five descriptor functions run in one frame (trace, cleared diagnostics,
// lock, exception posting) and hand their work to the kind's operations.
class Descriptor
{
public:
    Descriptor(void* in_handle, Support::ILogger* in_log, Connection* in_parent, Support::LockRank in_rank);
    virtual ~Descriptor();

    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    virtual bool IsExplicit() const { return false; }
    // Whether a statement using the descriptor has an asynchronous function pending that the calling thread
    // does not run: the run holds the descriptor until it ends, so a call on it is refused (HY010) instead of
    // waiting. One load of the connection's count of pending tasks while no statement of it has one.
    bool IsBesideTask();
    // Whether the descriptor is a statement's own implementation descriptor while that statement runs a
    // function asynchronously: a copy from it is refused (HY010) rather than left to wait for the run.
    virtual bool IsOfAsynchronousRun() { return false; }
    // Whether a statement using the descriptor waits for data at execution: its SQLParamData and
    // SQLPutData read the records, so a change (a field, a record, a copy into it) is refused (HY010)
    // until need data ends.
    virtual bool IsOfNeedData() const { return false; }
    // An IRD or IPD: an execution takes its statement's application descriptors' locks before these.
    virtual bool IsImplementation() const { return false; }
    // The lock of the statement whose state the descriptor's fields are read from (an IRD's), null
    // for a descriptor with fields of its own: a reader that also holds descriptor locks takes it
    // first, in the order an execution takes them.
    virtual Support::CriticalSection* GetStatementLock() { return nullptr; }
    virtual void RegisterListener(IDescriptorListener* in_listener);
    virtual void UnregisterListener(IDescriptorListener* in_listener);
    virtual void GetField(Support::IWarningListener* in_warnings, std::uint16_t in_recNumber,
                          std::int16_t in_fieldId, void* out_value, std::int32_t in_bufferLength,
                          std::int32_t* out_length, bool in_isLengthInChars) = 0;
    // in_value points at a value already normalised to the field's kind, or is the pointer or string itself.
    virtual void SetField(std::uint16_t in_recNumber, std::int16_t in_fieldId, void* in_value,
                          std::int32_t in_bufferLength) = 0;
    virtual bool DynamicHasRecord(std::uint16_t in_recNumber) = 0;
    virtual void DropRecord(std::uint16_t in_recNumber);
    virtual void SetDescField(std::uint16_t in_recNumber, std::int16_t in_fieldId, void* in_value,
                              std::int32_t in_bufferLength);
    virtual void CopyDesc(Descriptor* in_source) = 0;
    virtual void GetRecord(Support::IWarningListener* in_warnings, std::uint16_t in_recNumber,
                           SQLWCHAR* out_name, std::int16_t in_bufferLength, std::int16_t* out_nameLength,
                           std::int16_t* out_type, std::int16_t* out_subType, std::int64_t* out_length,
                           std::int16_t* out_precision, std::int16_t* out_scale,
                           std::int16_t* out_nullable) = 0;
    virtual void SetRecord(std::uint16_t in_recNumber, std::int16_t in_type, std::int16_t in_subType,
                           std::int64_t in_length, std::int16_t in_precision, std::int16_t in_scale,
                           void* in_data, std::int64_t* in_stringLength, std::int64_t* in_indicator) = 0;
    virtual void RejectReadOnlyField(std::int16_t in_fieldId) = 0;
    virtual bool IsSupportedHeaderField(std::int16_t in_fieldId) = 0;

    SQLRETURN SQLCopyDesc(Descriptor* in_source);
    SQLRETURN SQLGetDescFieldW(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldId, SQLPOINTER out_value,
                               SQLINTEGER in_bufferLength, SQLINTEGER* out_length);
    SQLRETURN SQLGetDescRecW(SQLSMALLINT in_recNumber, SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                             SQLSMALLINT* out_nameLength, SQLSMALLINT* out_type, SQLSMALLINT* out_subType,
                             SQLLEN* out_length, SQLSMALLINT* out_precision, SQLSMALLINT* out_scale,
                             SQLSMALLINT* out_nullable);
    SQLRETURN SQLSetDescFieldW(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldId, SQLPOINTER in_value,
                               SQLINTEGER in_bufferLength);
    SQLRETURN SQLSetDescRec(SQLSMALLINT in_recNumber, SQLSMALLINT in_type, SQLSMALLINT in_subType,
                            SQLLEN in_length, SQLSMALLINT in_precision, SQLSMALLINT in_scale,
                            SQLPOINTER in_data, SQLLEN* in_stringLength, SQLLEN* in_indicator);

    void* GetHandle() const { return m_handle; }
    DiagManager& GetDiagManager() { return m_diagMgr; }
    Connection* GetParentConnection() const { return m_parentConnection; }
    Support::InterruptibleCriticalSection& GetCriticalSection() { return m_lock; }

    // The header's fields as they stand, for a caller already holding the lock that guards them.
    const DescriptorHeader& GetHeader() const { return m_header; }
    // Header access for the statement attributes mapped onto header fields.
    void GetHeaderField(std::int16_t in_fieldId, void* out_value, std::int32_t* out_length);
    void SetHeaderField(std::int16_t in_fieldId, void* in_value);
    // Under the lock; string fields are refused.
    void GetNonStringField(std::uint16_t in_recNumber, std::int16_t in_fieldId, void* out_value);
    void CopyCommonHeaderFields(Descriptor* in_source);
    void CopyCommonRecordFields(Descriptor* in_source, std::uint16_t in_sourceRecord,
                                std::uint16_t in_targetRecord);

protected:
    // IsBesideTask's look at the statements that use the descriptor, once one of the connection's has a task.
    virtual bool IsOfTaskBeside() { return false; }
    template <typename Body>
    SQLRETURN RunFrame(const char* in_functionName, Body in_body);
    void LogField(const char* in_functionName, std::int16_t in_fieldId);
    static std::uint16_t CheckRecordNumber(SQLSMALLINT in_recNumber);
    void RefuseChangeInNeedData() const;
    template <typename T>
    void CopyRecordField(Descriptor* in_source, std::uint16_t in_sourceRecord, std::uint16_t in_targetRecord,
                         std::int16_t in_fieldId);

    void* m_handle;
    DescriptorHeader m_header;
    DiagManager m_diagMgr;
    Support::ILogger* m_log;
    // Interruptible: a statement's call waiting for it while another statement's run holds it gives way
    // to a teardown of its statement (AppDescriptorLock).
    Support::InterruptibleCriticalSection m_lock;
    Connection* m_parentConnection;
};

}  // namespace ODBC
}  // namespace Orlek
