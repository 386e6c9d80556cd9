// The cursor over one result: per-column caches, bound-column conversion and SQLGetData.
#pragma once

#include "ODBC/DataProcessing/FixedWidthCellConverter.h"
#include "ODBC/DataProcessing/OutputDataMultipartConverter.h"
#include "Support/AutoPtr.h"
#include "Support/SqlCData.h"
#include "Support/SqlCTypeMetadata.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orlek
{
namespace Support
{
class SqlCData;
class SqlCDataPool;
class SqlTypeMetadata;
class TypeConversionInfo;
}  // namespace Support
namespace DSI
{
class IConnection;
class IResult;
class ODBCSemantics;
}  // namespace DSI

namespace ODBC
{

class AppDescriptor;
class AppDescriptorRecord;
class DiagManager;
class Statement;

enum CursorLocation : std::int32_t
{
    BEFORE_RESULT_SET = 0,
    IN_RESULT_SET = 1,
    AFTER_RESULT_SET = 2
};

class Cursor
{
public:
    Cursor(Statement& in_statement, DSI::IResult* in_result, DiagManager* in_diagMgr, bool in_useBookmarks,
           bool in_restrictGetDataOrder);
    virtual ~Cursor();

    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    virtual std::uint64_t GetCurrentRow() = 0;

    // Moves one rowset forward into the bound columns; SQLGetData then starts
    // afresh, and after a rowset of more than one row refuses every column.
    std::int16_t FetchRowset(std::int16_t in_orientation, std::int64_t in_offset, std::uint64_t in_rowsetSize,
                             AppDescriptor& in_ard, std::uint16_t* out_rowStatusArray, std::uint64_t* out_rowsFetched);
    // SQLGetData on the current row; SQL_NO_DATA comes as NoDataException.
    void GetData(AppDescriptor& in_ard, std::uint16_t in_column, std::int16_t in_targetType, void* out_targetValue,
                 std::int64_t in_bufferLength, std::int64_t* out_strLenOrInd);

    CursorLocation GetLocation() const { return m_location; }

protected:
    struct ColumnTypeInfo
    {
        Support::SqlTypeMetadata* m_metadata;
        std::int16_t m_sqlType;
        bool m_isCharOrBinary;
        // A time or timestamp, whose text may be longer than a buffer and is then read in parts.
        bool m_hasFraction;
        // Either of the two: the one test SQLGetData makes of a number's column before its converter.
        bool m_mayReadInParts;
    };

    struct RecordCache
    {
        RecordCache()
            : m_record(nullptr), m_cData(nullptr), m_changeCount(0), m_defaultTypeSize(0), m_isChanged(false)
        {
        }
        void Empty();

        // The bytes from one row's data to the next in a column-wise binding. Inline: a fetch asks it of
        // every bound column, and a SQLGetData loop fetches every row alone.
        std::int64_t ColumnWiseStep() const
        {
            return (0 != m_defaultTypeSize) ? m_defaultTypeSize : m_cData->GetMetadata()->GetBufferLength();
        }

        AppDescriptorRecord* m_record;
        Support::SqlCData* m_cData;
        std::uint64_t m_changeCount;
        // For SQL_C_DEFAULT, the size of the fixed-length type it stands for, or 0 when that type is of
        // variable length: the application's buffer length does not count for a fixed-length type. No
        // fixed-length C type is near 2^31 bytes; 32 bits keep the entry, which every bound cell of every
        // row indexes, at 48 bytes.
        std::int32_t m_defaultTypeSize;
        bool m_isChanged;
        Support::AutoPtr<OutputDataMultipartConverter> m_multipartConverter;
        Support::AutoPtr<FixedWidthCellConverter> m_fixedWidthConverter;
    };

    struct GetDataCache
    {
        GetDataCache() : m_cType(0), m_record(nullptr), m_changeCount(0) {}

        std::int16_t m_cType;
        Support::AutoPtr<Support::SqlCData> m_cData;
        AppDescriptorRecord* m_record;
        Support::AutoPtr<OutputDataMultipartConverter> m_multipartConverter;
        Support::AutoPtr<FixedWidthCellConverter> m_fixedWidthConverter;
        std::uint64_t m_changeCount;
        // The text of a time or timestamp read in parts that the application
        // has not read yet, in the target's encoding, and its C type.
        std::string m_textRest;
        std::int16_t m_textRestType = 0;
    };

    virtual std::int16_t DoFetchRowset(std::int16_t in_orientation, std::int64_t in_offset,
                                       std::uint64_t in_rowsetSize, AppDescriptor& in_ard,
                                       std::uint16_t* out_rowStatusArray, std::uint64_t* out_rowsFetched) = 0;
    virtual void CheckForGetDataErrors(std::uint16_t in_column);
    virtual void OnTruncation(std::uint64_t in_rowInRowset, std::uint16_t in_column) = 0;
    virtual void FlushTruncationWarnings() = 0;

    // Follows the ARD into the record caches; true when any binding changed.
    bool CheckBoundColumns(AppDescriptor& in_ard);
    void CreateConverters();
    // Converts the current row's bound cells; returns the row's status.
    std::uint16_t FetchRow(std::uint64_t in_rowInRowset);
    void CheckForIllegalConversion(std::int16_t in_sqlType, std::int16_t in_cType, std::uint16_t in_column);
    // The C type a multipart value is delivered as: SQL_C_DEFAULT resolved.
    std::int16_t ResolveMultipartType(std::uint16_t in_column, std::int16_t in_cType) const;
    std::int64_t DefaultTypeSize(std::uint16_t in_column, std::int16_t in_cType) const;
    bool NeedsMultipart(std::uint16_t in_column, std::int16_t in_cType) const;
    // A time or timestamp read as text with SQLGetData: its text in parts, as
    // long as the buffer holds the part before the fraction.
    bool IsDateTimeText(std::uint16_t in_column, const Support::SqlCTypeMetadata& in_target) const;
    // The first part of a value read in parts, when the column and the target make one: whether it did.
    [[gnu::always_inline]] bool StartInParts(GetDataCache& io_cache, std::uint16_t in_column, bool in_changed,
                                             std::int64_t* out_strLenOrInd);
    void StartDateTimeText(GetDataCache& io_cache, std::uint16_t in_column, std::int64_t* out_strLenOrInd);
    void ContinueDateTimeText(GetDataCache& io_cache, std::uint16_t in_column, std::int64_t* out_strLenOrInd);

    Statement& m_statement;
    std::vector<ColumnTypeInfo> m_columnTypeInfos;
    DSI::IResult* m_result;
    DiagManager* m_diagMgr;
    std::uint16_t m_columnCount;
    std::uint16_t m_highestBoundRecord;
    std::vector<RecordCache> m_recordCaches;
    std::vector<GetDataCache> m_getDataCaches;
    CursorLocation m_location;
    bool m_useBookmarks;
    bool m_restrictGetDataOrder;
    Support::TypeConversionInfo* m_typeConversionInfo;
    DSI::IConnection* m_connection;
    Support::SqlCDataPool* m_cDataPool;
    // The driver's semantics outlive every cursor: looked up once, not at every SQLGetData.
    DSI::ODBCSemantics* m_semantics;
    double m_ardId[2];
    bool m_hasArdId;
    // The generation of the ARD the bound columns were last checked against.
    std::uint64_t m_ardGeneration;
    std::uint16_t m_lastGetDataColumn;
    bool m_noDataOnRepeat;
    bool m_getDataStarted;
    std::vector<std::uint8_t> m_getDataAllowed;
    // A subclass's own refusal of SQLGetData on the current rowset, which its
    // CheckForGetDataErrors reports.
    bool m_refusesGetData;

private:
    // True when CheckForGetDataErrors would find no fault: the call of every
    // SQLGetData of a valid column costs these tests, without a virtual call;
    // the checks run to name the fault of a call refused here.
    bool IsGetDataAllowed(std::uint16_t in_column) const
    {
        return !m_refusesGetData && (0 != in_column) && (in_column <= m_columnCount) &&
               (in_column < m_getDataAllowed.size()) && (0 != m_getDataAllowed[in_column]) &&
               !(m_restrictGetDataOrder && (in_column < m_lastGetDataColumn)) && (IN_RESULT_SET == m_location);
    }
    // Converts one bound cell of the current row; true when it was cut.
    bool ConvertBoundCell(RecordCache& io_entry, std::uint16_t in_column, std::uint64_t in_rowInRowset);
    static bool IsTypedForExplicitTarget(const GetDataCache& in_cache, std::int16_t in_targetType);
    static FixedWidthCellConverter* ReadyConverter(GetDataCache& io_cache, bool in_changed);
    // The cache's cell typed for this call; true when its converter must be rebuilt.
    bool PrepareGetDataTarget(AppDescriptor& in_ard, GetDataCache& io_cache, std::uint16_t in_column,
                              std::int16_t in_targetType, std::int64_t in_bufferLength);
    void ContinueMultipart(GetDataCache& io_cache, std::uint16_t in_column, std::int16_t in_targetType,
                           bool in_changed, std::int64_t* out_strLenOrInd);
    void StartMultipart(GetDataCache& io_cache, std::uint16_t in_column, bool in_changed,
                        std::int64_t* out_strLenOrInd);
    void ConvertOneStep(GetDataCache& io_cache, std::uint16_t in_column, bool in_changed,
                        std::int64_t* out_strLenOrInd);
    // One part of a multipart value; the 01004 of a cut part is posted here.
    void ConvertPart(OutputDataMultipartConverter& io_converter, std::int64_t* out_strLenOrInd);
    void RunGetDataPreHook(std::uint16_t in_column, Support::SqlCData* in_cell);
    void CloseResultCursor();
};

}  // namespace ODBC
}  // namespace Orlek
