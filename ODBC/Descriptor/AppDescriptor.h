// Application descriptors (ARD, APD): the implicit ones of a statement and those an application allocates.
#pragma once

#include "ODBC/Descriptor/AppDescriptorRecord.h"
#include "ODBC/Descriptor/Descriptor.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace Orlek
{
namespace DSI
{
class IConnection;
}  // namespace DSI

namespace ODBC
{

class Statement;

// Records are indexed by number; slot 0 is the bookmark record, empty slots
// read as the default record. Each record number has a change count that
// grows whenever its binding changes, so that the cursor can keep converters
// for unchanged bindings.
class AppDescriptor : public Descriptor
{
public:
    AppDescriptor(void* in_handle, Support::ILogger* in_log, bool in_isBookmarkCapable,
                  Connection* in_parent);
    ~AppDescriptor() override;

    void GetField(Support::IWarningListener* in_warnings, std::uint16_t in_recNumber, std::int16_t in_fieldId,
                  void* out_value, std::int32_t in_bufferLength, std::int32_t* out_length,
                  bool in_isLengthInChars) override;
    void SetField(std::uint16_t in_recNumber, std::int16_t in_fieldId, void* in_value,
                  std::int32_t in_bufferLength) override;
    bool DynamicHasRecord(std::uint16_t in_recNumber) override;
    void DropRecord(std::uint16_t in_recNumber) override;
    void SetDescField(std::uint16_t in_recNumber, std::int16_t in_fieldId, void* in_value,
                      std::int32_t in_bufferLength) override;
    void CopyDesc(Descriptor* in_source) override;
    void GetRecord(Support::IWarningListener* in_warnings, std::uint16_t in_recNumber, SQLWCHAR* out_name,
                   std::int16_t in_bufferLength, std::int16_t* out_nameLength, std::int16_t* out_type,
                   std::int16_t* out_subType, std::int64_t* out_length, std::int16_t* out_precision,
                   std::int16_t* out_scale, std::int16_t* out_nullable) override;
    void SetRecord(std::uint16_t in_recNumber, std::int16_t in_type, std::int16_t in_subType,
                   std::int64_t in_length, std::int16_t in_precision, std::int16_t in_scale, void* in_data,
                   std::int64_t* in_stringLength, std::int64_t* in_indicator) override;
    void RejectReadOnlyField(std::int16_t in_fieldId) override;
    bool IsSupportedHeaderField(std::int16_t in_fieldId) override;

    // The record, or the default record for an empty slot; past the end: SQL_NO_DATA.
    AppDescriptorRecord* GetRecordOrDefault(std::uint16_t in_recNumber);
    AppDescriptorRecord* FindOrCreateRecord(std::uint16_t in_recNumber);
    // Null for an empty slot or past the end.
    AppDescriptorRecord* FindRecord(std::uint16_t in_recNumber);
    // SQLBindCol on the current ARD.
    void SqlBindCol(std::uint16_t in_column, std::int16_t in_cType, std::int64_t in_bufferLength,
                    void* in_data, std::int64_t* in_octetLengthPtr, std::int64_t* in_indicatorPtr);
    // 07002 unless records 1 to in_count all exist.
    void CheckSequentialRecords(std::uint16_t in_count);
    std::uint16_t GetNumContiguousBoundRecords();
    // The next parameter value sent at execution time, after the given position unless in_isFirst.
    bool FindNextNeedDataAtExecParamValue(bool in_isFirst, std::uint16_t& io_recNumber, std::uint64_t& io_row,
                                          std::uint64_t& io_parameterSet);

    bool IsOfNeedData() const override { return 0 != m_needDataStatements.load(std::memory_order_acquire); }
    // A statement using the descriptor as its APD enters or leaves need data.
    void EnterNeedData() { m_needDataStatements.fetch_add(1, std::memory_order_acq_rel); }
    void LeaveNeedData() { m_needDataStatements.fetch_sub(1, std::memory_order_acq_rel); }

    bool IsBookmarkCapable() const { return m_isBookmarkCapable; }
    std::int64_t GetBindOffsetInEffect() const { return m_bindOffsetInEffect; }
    void SetBindOffsetInEffect(std::int64_t in_offset) { m_bindOffsetInEffect = in_offset; }
    const double* GetIdentity() const { return m_identity; }
    std::uint64_t GetChangeCount(std::uint16_t in_recNumber) const;
    void IncrementChangeCount(std::uint16_t in_recNumber);
    // Grows with every change of any record and every record added or removed: a cursor that saw
    // this generation of this descriptor has nothing to look at again.
    std::uint64_t GetGeneration() const { return m_generation; }
    // A change a cursor must look at that leaves every converter as it is: a record bound or unbound.
    void IncrementGeneration() { ++m_generation; }

private:
    bool HasRecordSlot(std::uint16_t in_recNumber) const { return in_recNumber < m_records.size(); }
    void RejectBookmark(std::uint16_t in_recNumber) const;
    void RefuseEmptyRowset(std::int16_t in_fieldId, const void* in_value) const;
    void ResizeToCount();
    AppDescriptorRecord* CustomFieldRecord(std::uint16_t in_recNumber, std::int16_t in_fieldId);
    void CopyPointerFields(Descriptor* in_source, std::uint16_t in_recNumber);
    bool IsNeedDataAtExec(AppDescriptorRecord& io_record, std::uint64_t in_row);

    std::vector<std::unique_ptr<AppDescriptorRecord>> m_records;
    AppDescriptorRecord m_defaultRecord;
    bool m_isBookmarkCapable;
    std::int64_t m_bindOffsetInEffect;
    DSI::IConnection* m_dsiConnection;
    double m_identity[2];
    std::vector<std::uint64_t> m_changeCounts;
    std::uint64_t m_generation;
    std::atomic<int> m_needDataStatements{0};
};

// The ARD and APD every statement makes for itself.
class ImplicitAppDescriptor : public AppDescriptor
{
public:
    // in_owner: the statement the descriptor belongs to, which outlives it.
    ImplicitAppDescriptor(void* in_handle, Support::ILogger* in_log, bool in_isBookmarkCapable,
                          Connection* in_parent, Statement* in_owner = nullptr)
        : AppDescriptor(in_handle, in_log, in_isBookmarkCapable, in_parent), m_owner(in_owner)
    {
    }

protected:
    bool IsOfTaskBeside() override;

private:
    Statement* m_owner;
};

// Allocated by an application on a connection; any of that connection's
// statements may use it, and all of them fall back to their implicit
// descriptors when it is freed.
class ExplicitAppDescriptor : public AppDescriptor
{
public:
    ExplicitAppDescriptor(void* in_handle, Support::ILogger* in_log, Connection* in_parent);
    ~ExplicitAppDescriptor() override;

    bool IsExplicit() const override { return true; }
    void RegisterListener(IDescriptorListener* in_listener) override;
    void UnregisterListener(IDescriptorListener* in_listener) override;

protected:
    // Any of the statements that use it: each leaves the set before it is deleted.
    bool IsOfTaskBeside() override;

private:
    // Apart from the descriptor's lock, which an execution using it holds for the whole run: a statement
    // adopting or dropping the descriptor meanwhile (and a cancel of that statement) does not wait for it.
    Support::CriticalSection m_listenersLock{Support::LockRank::APP_DESCRIPTOR_LISTENERS};
    std::set<IDescriptorListener*> m_listeners;
};

}  // namespace ODBC
}  // namespace Orlek
