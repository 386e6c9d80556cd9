// The cursor over one result: per-column caches, bound-column conversion and SQLGetData.
#include "ODBC/Cursor/Cursor.h"

#include "DSI/IColumn.h"
#include "DSI/IConnection.h"
#include "DSI/IResult.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/AppDescriptorRecord.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "Support/ComponentId.h"
#include "Support/CriticalSection.h"
#include "Support/DiagState.h"
#include "Support/EncodingInfo.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/SqlCData.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlCTypeMetadataFactory.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/Trace.h"
#include "Support/TypeConversionInfo.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Since this does not return, a caller can go on to use a pointer after the check without an else
// branch.
[[noreturn]] void Broken(int in_line, const char* in_condition)
{
    ::orlek_abort("Cursor", "Cursor/Cursor", in_line, "Assertion Failed: %s", in_condition);
}

[[noreturn]] void ThrowColumnError(Support::DiagState in_state, const char* in_key, std::uint16_t in_column)
{
    ORLEK_THROW(Support::ErrorException(in_state, Support::ODBC_ERROR, in_key, 0, in_column));
}

// SQL_C_DEFAULT counts as well, because StartInParts asks this for character and binary columns,
// and ResolveMultipartType settles the real type later.
bool IsCharOrBinaryCType(const Support::SqlCTypeMetadata& in_metadata)
{
    return in_metadata.IsBinaryType() || in_metadata.IsCharacterType() || in_metadata.IsWideCharacterType() ||
           (SQL_C_DEFAULT == in_metadata.GetCType());
}

}  // namespace

// Puts the entry into the state of an unbound column. The record and the cell belong to the
// descriptor and are merely forgotten, while the converters are dropped. m_isChanged ends up false
// here, so CheckBoundColumns has to raise it after the call.
void Cursor::RecordCache::Empty()
{
    m_record = nullptr;
    m_cData = nullptr;
    m_changeCount = 0;
    m_defaultTypeSize = 0;
    m_isChanged = false;
    m_multipartConverter.Attach(nullptr);
    m_fixedWidthConverter.Attach(nullptr);
}

Cursor::Cursor(Statement& in_statement, DSI::IResult* in_result, DiagManager* in_diagMgr, bool in_useBookmarks,
               bool in_restrictGetDataOrder)
    : m_statement(in_statement),
      m_result(in_result),
      m_diagMgr(in_diagMgr),
      m_columnCount(0),
      m_highestBoundRecord(0),
      m_location(BEFORE_RESULT_SET),
      m_useBookmarks(in_useBookmarks),
      m_restrictGetDataOrder(in_restrictGetDataOrder),
      m_ardId{0, 0},
      m_hasArdId(false),
      m_ardGeneration(0),
      m_lastGetDataColumn(0),
      m_noDataOnRepeat(true),
      m_getDataStarted(false),
      m_refusesGetData(false)
{
    // Each bound cell of every row finds its entry by index: at six words, one scaled add.
    static_assert(sizeof(RecordCache) <= 6 * sizeof(void*), "a bound column's cache entry outgrew six words");
    if (nullptr == m_result)
    {
        Broken(__LINE__, "m_result");
    }
    if (nullptr == m_diagMgr)
    {
        Broken(__LINE__, "m_diagMgr");
    }
    m_connection = &in_statement.GetParentConnection()->GetDSIConnection();
    m_typeConversionInfo = m_connection->GetTypeConversionInfo();
    m_cDataPool = m_connection->GetSqlCDataPool();
    Driver* driver = Driver::GetDriver();
    // A missing driver is tolerated at this point. RunGetDataPreHook is what insists on the
    // semantics, at the first SQLGetData.
    m_semantics = (nullptr == driver) ? nullptr : driver->GetSemantics();
    DSI::IColumns* columns = m_result->GetSelectColumns();
    // A result without a column list counts as having zero columns, which also keeps the loop
    // below from touching the null pointer.
    m_columnCount = (nullptr == columns) ? 0 : columns->GetColumnCount();
    if ((0 == m_columnCount) && (nullptr != in_statement.GetLog()))
    {
        in_statement.GetLog()->LogWarning("Orlek::ODBC", "Cursor", "Cursor",
                                          "Treating the result set as a row count because no columns have been "
                                          "returned.");
    }
    m_columnTypeInfos.resize(m_columnCount);
    m_getDataCaches.resize(m_columnCount);
    // The record caches are indexed by the ODBC column number, which starts at 1, so slot 0 stays
    // unused. The type infos and the SQLGetData caches start at 0 and are reached with the column
    // number less one. Three columns give sizes 4, 3 and 3.
    m_recordCaches.resize(m_columnCount + 1u);
    for (std::uint16_t i = 0; i < m_columnCount; ++i)
    {
        // A data source that describes fewer columns than it counts fails the
        // statement, not the application's process.
        DSI::IColumn* column = columns->GetColumn(i);
        Support::SqlTypeMetadata* metadata = (nullptr == column) ? nullptr : column->GetMetadata();
        if (nullptr == metadata)
        {
            ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidSrcData")));
        }
        ColumnTypeInfo& info = m_columnTypeInfos[i];
        info.m_metadata = metadata;
        info.m_sqlType = metadata->GetSqlType();
        info.m_isCharOrBinary =
            metadata->IsBinaryType() || metadata->IsCharacterType() || metadata->IsWideCharacterType();
        // Both the ODBC 3 codes and the older ODBC 2 codes are tested, as a data source may
        // describe a column with either. Dates are left out because they have no fraction.
        info.m_hasFraction = (SQL_TYPE_TIMESTAMP == info.m_sqlType) || (SQL_TYPE_TIME == info.m_sqlType) ||
                             (SQL_TIMESTAMP == info.m_sqlType) || (SQL_TIME == info.m_sqlType);
        // Worked out once here so that GetData can pass over StartInParts for columns such as
        // integers with a single test.
        info.m_mayReadInParts = info.m_isCharOrBinary || info.m_hasFraction;
    }
}

Cursor::~Cursor()
{
    // The result is closed before the cells go back to the pool that they were taken from.
    CloseResultCursor();
    for (GetDataCache& cache : m_getDataCaches)
    {
        if (!cache.m_cData.IsNull())
        {
            m_cDataPool->Release(cache.m_cData);
        }
    }
}

// An ErrorException raised while closing is posted as a warning, since the rows have been
// delivered by then. Anything else is logged and posted as a general error.
void Cursor::CloseResultCursor()
{
    try
    {
        m_result->CloseCursor();
    }
    catch (Support::ErrorException& e)
    {
        if (e.HasCustomState())
        {
            m_diagMgr->PostWarning(e, e.GetCustomState());
        }
        else
        {
            m_diagMgr->PostWarning(e, e.GetStateKey());
        }
    }
    catch (...)
    {
        // The reporting can fail too. That failure is swallowed, because the destructor calls this
        // method and an exception that leaves a destructor ends the program.
        try
        {
            Support::ErrorException::LogCurrentException(m_statement.GetLog(), "Orlek::ODBC", "Cursor", "~Cursor");
            m_diagMgr->PostError(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR, MSG_KEY("GenErr"), -1, -1);
        }
        catch (...)
        {
        }
    }
}

// After the fetch, the SQLGetData state starts over: no column counts as started, so the first
// call on the new row begins a value and does not continue one from the row before.
std::int16_t Cursor::FetchRowset(std::int16_t in_orientation, std::int64_t in_offset, std::uint64_t in_rowsetSize,
                                 AppDescriptor& in_ard, std::uint16_t* out_rowStatusArray,
                                 std::uint64_t* out_rowsFetched)
{
    const std::int16_t result =
        DoFetchRowset(in_orientation, in_offset, in_rowsetSize, in_ard, out_rowStatusArray, out_rowsFetched);
    m_getDataStarted = false;
    m_lastGetDataColumn = 0;
    // An emptied list makes CheckForGetDataErrors refuse every column after a rowset of several
    // rows. Its size also no longer matches, which keeps CheckBoundColumns from returning early at
    // the next fetch and makes it rebuild the list.
    if (1 != in_rowsetSize)
    {
        m_getDataAllowed.clear();
    }
    return result;
}

// Brings the record caches in line with the application row descriptor and returns whether some
// entry changed. Changes are found by comparison: the identity tells one descriptor from another,
// the generation covers the descriptor as a whole, and a change count covers each column. Each
// entry that differs is marked with m_isChanged, which CreateConverters reads and clears.
bool Cursor::CheckBoundColumns(AppDescriptor& in_ard)
{
    const double* identity = in_ard.GetIdentity();
    const bool idChanged = !m_hasArdId || (0 != std::memcmp(identity, m_ardId, sizeof(m_ardId)));
    // A fetch of one row after another with the same bindings, as every row read with SQLGetData is
    // (a rowset of several rows cleared what SQLGetData may read).
    if (!idChanged && (in_ard.GetGeneration() == m_ardGeneration) && (m_getDataAllowed.size() == m_columnCount + 1u))
    {
        return false;
    }
    bool changed = false;
    std::uint16_t highest = 0;
    for (std::uint16_t c = 1; c <= m_columnCount; ++c)
    {
        RecordCache& entry = m_recordCaches[c];
        // Change counts of two different descriptors say nothing about each other. Under a new
        // identity each filled entry is therefore emptied first, which sends a bound column
        // through the full check below.
        if (idChanged && (nullptr != entry.m_record))
        {
            entry.Empty();
            entry.m_isChanged = true;
            changed = true;
        }
        AppDescriptorRecord* record = in_ard.FindRecord(c);
        // A column counts as bound when its record has a data buffer. A record with a null buffer
        // is treated like no record, and the branch below then empties its entry.
        if ((nullptr != record) && (nullptr != record->GetData()->GetBuffer()))
        {
            highest = c;
            const std::uint64_t changeCount = in_ard.GetChangeCount(c);
            if ((nullptr == entry.m_record) || (entry.m_changeCount != changeCount))
            {
                // This throws before the entry takes over the record and its change count, so a
                // repeated fetch with the same binding is checked again and does not slip through
                // as unchanged.
                CheckForIllegalConversion(m_columnTypeInfos[c - 1].m_sqlType,
                                          record->GetData()->GetMetadata()->GetCType(), c);
                entry.m_record = record;
                entry.m_cData = record->GetData();
                entry.m_changeCount = changeCount;
                entry.m_defaultTypeSize = static_cast<std::int32_t>(
                    DefaultTypeSize(c, record->GetData()->GetMetadata()->GetCType()));
                entry.m_isChanged = true;
                changed = true;
            }
        }
        else if (nullptr != entry.m_record)
        {
            entry.Empty();
            entry.m_isChanged = true;
            changed = true;
        }
        // Without the order restriction SQLGetData may ask for any column, so the result is told
        // to keep the data of each one, bound or not.
        if (!m_restrictGetDataOrder)
        {
            m_result->SetDataNeeded(static_cast<std::uint16_t>(c - 1), true);
        }
    }
    m_highestBoundRecord = highest;
    m_getDataAllowed.resize(m_columnCount + 1u, m_restrictGetDataOrder ? 0 : 1);
    if (m_restrictGetDataOrder)
    {
        // SQLGetData is opened for the columns behind the highest bound one. With five columns and
        // column 3 the highest bound, these are columns 4 and 5.
        for (std::uint16_t c = static_cast<std::uint16_t>(highest + 1); c <= m_columnCount; ++c)
        {
            m_getDataAllowed[c] = 1;
        }
        for (std::uint16_t c = 1; c <= m_columnCount; ++c)
        {
            // The result counts its columns from 0, while the lists here count from 1.
            m_result->SetDataNeeded(static_cast<std::uint16_t>(c - 1),
                                    (1 == m_getDataAllowed[c]) || (nullptr != m_recordCaches[c].m_record));
        }
    }
    // Identity and generation are stored last. If a conversion check throws in the loop, the old
    // values remain and the next fetch does not take the early return.
    std::memcpy(m_ardId, identity, sizeof(m_ardId));
    m_hasArdId = true;
    m_ardGeneration = in_ard.GetGeneration();
    return changed;
}

// Both sides have to be character or binary data. An integer column bound as SQL_C_CHAR thus gets
// a fixed-width converter, although its target is text.
bool Cursor::NeedsMultipart(std::uint16_t in_column, std::int16_t in_cType) const
{
    if (!m_columnTypeInfos[in_column - 1].m_isCharOrBinary)
    {
        return false;
    }
    return (SQL_C_BINARY == in_cType) || (SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType) ||
           (SQL_C_DEFAULT == in_cType);
}

// An explicit type passes through unchanged. SQL_C_DEFAULT becomes the C type that the
// connection's conversion rules give for the column's own type, so that converters are made for
// and compared by a concrete type.
std::int16_t Cursor::ResolveMultipartType(std::uint16_t in_column, std::int16_t in_cType) const
{
    if (SQL_C_DEFAULT != in_cType)
    {
        return in_cType;
    }
    return Support::TypeConversionInfo::GetSqlTypeForTDWType(
        m_typeConversionInfo->GetCDefaultType(m_columnTypeInfos[in_column - 1].m_metadata->GetTDWType()));
}

// A size other than 0 comes back just for SQL_C_DEFAULT that resolves to a fixed-length type.
// Explicit types and variable-length defaults give 0.
std::int64_t Cursor::DefaultTypeSize(std::uint16_t in_column, std::int16_t in_cType) const
{
    if (SQL_C_DEFAULT != in_cType)
    {
        return 0;
    }
    Support::SqlCTypeMetadataFactory factory;
    const Support::AutoPtr<Support::SqlCTypeMetadata> resolved =
        factory.CreateNewSqlCTypeMetadata(ResolveMultipartType(in_column, in_cType));
    return resolved->IsFixedLength() ? resolved->GetFixedSize() : 0;
}

// Gives each bound column the one converter its types need and keeps it over later fetches. An
// entry holds at most one of the two kinds, so making one drops the other. ConvertBoundCell relies
// on this when it picks the kind by testing which pointer is set. An unchanged entry that has its
// converter is skipped.
void Cursor::CreateConverters()
{
    for (std::uint16_t c = 1; c <= m_columnCount; ++c)
    {
        RecordCache& entry = m_recordCaches[c];
        if (nullptr == entry.m_cData)
        {
            entry.m_multipartConverter.Attach(nullptr);
            entry.m_fixedWidthConverter.Attach(nullptr);
            continue;
        }
        const std::int16_t cType = entry.m_cData->GetMetadata()->GetCType();
        if (NeedsMultipart(c, cType))
        {
            // A converter made here goes on to the set-up below whatever m_isChanged says, because
            // it has no target yet.
            if (entry.m_multipartConverter.IsNull())
            {
                entry.m_multipartConverter = OutputDataMultipartConverter::MakeNewResultSetMultipartConverter(
                    *m_connection, m_diagMgr, c, m_result, true);
                entry.m_fixedWidthConverter.Attach(nullptr);
            }
            else if (!entry.m_isChanged)
            {
                continue;
            }
            const std::int16_t target = ResolveMultipartType(c, cType);
            OutputDataMultipartStrategy* strategy = entry.m_multipartConverter->GetStrategy();
            // A strategy is tied to its target type. It is replaced when the type differs, while a
            // mere change of buffer keeps it and just renews the target.
            if ((nullptr == strategy) || (strategy->GetTargetType() != target))
            {
                entry.m_multipartConverter->InitializeStrategy(target);
            }
            entry.m_multipartConverter->GetStrategy()->SetTarget(entry.m_cData);
        }
        else
        {
            if (entry.m_fixedWidthConverter.IsNull())
            {
                entry.m_fixedWidthConverter.Attach(new FixedWidthCellConverter(*m_connection, m_result, m_diagMgr, c));
                entry.m_multipartConverter.Attach(nullptr);
            }
            else if (!entry.m_isChanged)
            {
                continue;
            }
            entry.m_fixedWidthConverter->Renew(entry.m_cData);
        }
        entry.m_isChanged = false;
    }
}

// Returns true when a character or binary value was cut. The fixed-width path returns false, so
// FetchRow learns of trouble there through exceptions. Bound columns have separate length and
// indicator pointers, whereas SQLGetData passes one pointer for both.
bool Cursor::ConvertBoundCell(RecordCache& io_entry, std::uint16_t in_column, std::uint64_t in_rowInRowset)
{
    std::int64_t* lengthPtr = io_entry.m_record->GetRowOctetLength();
    std::int64_t* indicatorPtr = io_entry.m_record->GetRowIndicator();
    if (!io_entry.m_multipartConverter.IsNull())
    {
        OutputDataMultipartConverter& converter = *io_entry.m_multipartConverter;
        // The converter serves each row of the column in turn and would otherwise carry on with
        // the value of the previous row.
        converter.StartNewValue();
        converter.SetRowNumber(static_cast<std::int64_t>(in_rowInRowset));
        return converter.GetStrategy()->Convert(lengthPtr, indicatorPtr);
    }
    if (io_entry.m_fixedWidthConverter.IsNull())
    {
        Broken(__LINE__, "converter");
    }
    (void)in_column;
    io_entry.m_fixedWidthConverter->ConvertFixedWidthType(lengthPtr, indicatorPtr,
                                                          static_cast<std::int64_t>(in_rowInRowset));
    return false;
}

// Converts the bound cells of one row from left to right and returns the row status. Each cell has
// its own try block, so a failing column is posted to the diagnostics and the columns after it are
// still delivered.
std::uint16_t Cursor::FetchRow(std::uint64_t in_rowInRowset)
{
    // The row number is cast to a signed type below, and a larger value would turn negative.
    if (in_rowInRowset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    {
        Broken(__LINE__, "ORLEK_SIGNED_NATIVE_MAX >= in_rowInRowset");
    }
    if (m_highestBoundRecord > m_columnCount)
    {
        Broken(__LINE__, "m_highestBoundRecord <= m_columnCount");
    }
    std::uint16_t status = SQL_ROW_SUCCESS;
    bool truncated = false;
    const std::int64_t row = static_cast<std::int64_t>(in_rowInRowset);
    for (std::uint16_t c = 1; c <= m_highestBoundRecord; ++c)
    {
        RecordCache& entry = m_recordCaches[c];
        // Columns below the highest bound one may be unbound, and they have neither a converter
        // nor offsets to move.
        if (nullptr == entry.m_record)
        {
            continue;
        }
        try
        {
            if (ConvertBoundCell(entry, c, in_rowInRowset))
            {
                truncated = true;
                OnTruncation(in_rowInRowset, c);
            }
        }
        catch (DataWarningOrError& e)
        {
            e.SetColumnNumber(c, true);
            e.SetRowNumber(row, true);
            m_diagMgr->PostDataWarningOrError(e);
            // An error sticks. If column 1 fails and column 2 raises a warning, the row stays at
            // SQL_ROW_ERROR.
            status = ((SQL_ROW_ERROR == status) || e.IsError()) ? SQL_ROW_ERROR : SQL_ROW_SUCCESS_WITH_INFO;
        }
        catch (...)
        {
            Support::ErrorException e = Support::ErrorException::GetCurrentExceptionAsErrorException(Support::ODBC_ERROR);
            e.SetColumnNumber(c, true);
            e.SetRowNumber(row, true);
            m_diagMgr->PostError(e);
            status = SQL_ROW_ERROR;
        }
        // Truncation lifts the status from plain success alone, so it does not weaken an error set
        // by an earlier column.
        if ((SQL_ROW_SUCCESS == status) && truncated)
        {
            status = SQL_ROW_SUCCESS_WITH_INFO;
        }
        // The offsets move on even when the cell failed, since the next row must land in its own
        // slot. With a data step of 8, the cell offset runs 0, 8, 16 over three rows.
        entry.m_record->SetRowOffset(entry.m_record->GetRowOffset() + entry.m_record->GetLengthStep());
        entry.m_cData->SetOffset(entry.m_cData->GetOffset() + entry.m_record->GetDataStep());
    }
    return status;
}

void Cursor::CheckForIllegalConversion(std::int16_t in_sqlType, std::int16_t in_cType, std::uint16_t in_column)
{
    if (!m_typeConversionInfo->CanConvertSqlToC(in_sqlType, in_cType))
    {
        ThrowColumnError(Support::DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, MSG_KEY("DataConvNotSupported"),
                         in_column);
    }
}

// Finds the reason why a column may not be read, and the order of the tests decides which error
// the application sees. Column 0 and numbers beyond the column count must throw here, because
// GetData goes on to index its cache with the number less one. If no test applies, the method
// returns and the read proceeds.
void Cursor::CheckForGetDataErrors(std::uint16_t in_column)
{
    if (in_column > m_columnCount)
    {
        ThrowColumnError(Support::DIAG_INVALID_DSCPTR_INDEX, MSG_KEY("InvalidColNumInResultSet"), in_column);
    }
    if (0 == in_column)
    {
        if (m_useBookmarks)
        {
            ORLEK_THROW(ODBCInternalException(MSG_KEY("BookmarkColumnNotSupported")));
        }
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                            MSG_KEY("BookmarkColumnNotSupported")));
    }
    // The size test comes first because FetchRowset may have emptied the list, and indexing it
    // then would read out of range.
    if ((in_column >= m_getDataAllowed.size()) || (0 == m_getDataAllowed[in_column]))
    {
        ThrowColumnError(Support::DIAG_INVALID_DSCPTR_INDEX, MSG_KEY("InvalidColNumInResultSet"), in_column);
    }
    // Asking for column 2 after column 4 is refused under the restriction. It also clears
    // m_noDataOnRepeat, so a repeated call for column 4 with nothing left reports an error and not
    // the end of the data, until some read succeeds again.
    if (m_restrictGetDataOrder && (in_column < m_lastGetDataColumn))
    {
        m_noDataOnRepeat = false;
        ThrowColumnError(Support::DIAG_INVALID_DSCPTR_INDEX, MSG_KEY("NotAllowedToGetSpecifiedColumn"), in_column);
    }
    if (IN_RESULT_SET != m_location)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_CURSOR_STATE, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidCursorPos")));
    }
}

// Makes the cached cell match the requested C type, taking it from the pool on first use. An
// explicit type is handled without the descriptor. SQL_ARD_TYPE and SQL_C_DEFAULT go through the
// descriptor's record under its lock, and SQL_ARD_TYPE cannot do without that record. The returned
// flag becomes the in_changed that the converter methods receive.
bool Cursor::PrepareGetDataTarget(AppDescriptor& in_ard, GetDataCache& io_cache, std::uint16_t in_column,
                                  std::int16_t in_targetType, std::int64_t in_bufferLength)
{
    bool changed = false;
    if ((SQL_ARD_TYPE != in_targetType) && (SQL_C_DEFAULT != in_targetType))
    {
        if (io_cache.m_cData.IsNull())
        {
            io_cache.m_cData = m_cDataPool->Get(in_targetType);
            changed = true;
        }
        else if ((io_cache.m_cType != in_targetType) || (nullptr != io_cache.m_record))
        {
            // A cell last set up from a descriptor record is typed afresh even if the C type is
            // the same, because its length, precision and scale came from that record.
            io_cache.m_record = nullptr;
            io_cache.m_changeCount = 0;
            io_cache.m_cData->SetSqlCType(in_targetType);
            changed = true;
        }
        if (io_cache.m_cData->GetMetadata()->IsCharacterType())
        {
            io_cache.m_cData->GetMetadata()->SetLengthOrIntervalPrecision(static_cast<std::uint64_t>(in_bufferLength));
        }
        return changed;
    }
    // Another thread could change the descriptor through its own handle, so the record is found
    // and its metadata copied while the lock is held.
    Support::CriticalSectionLock lock(in_ard.GetCriticalSection());
    AppDescriptorRecord* record = in_ard.FindRecord(in_column);
    if ((SQL_ARD_TYPE == in_targetType) && (nullptr == record))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidDescIndex")));
    }
    const std::int16_t cType =
        (SQL_ARD_TYPE == in_targetType) ? record->GetData()->GetMetadata()->GetCType() : std::int16_t(SQL_C_DEFAULT);
    if (io_cache.m_cData.IsNull())
    {
        io_cache.m_cData = m_cDataPool->Get(cType);
    }
    else
    {
        io_cache.m_cData->SetSqlCType(cType);
    }
    Support::SqlCTypeMetadata* cellMetadata = io_cache.m_cData->GetMetadata();
    if (nullptr == cellMetadata)
    {
        Broken(__LINE__, "cTypeMeta");
    }
    if (nullptr == record)
    {
        return false;
    }
    const std::uint64_t changeCount = in_ard.GetChangeCount(in_column);
    if ((io_cache.m_record == record) && m_hasArdId &&
        (0 == std::memcmp(in_ard.GetIdentity(), m_ardId, sizeof(m_ardId))) && (io_cache.m_changeCount == changeCount))
    {
        return false;
    }
    io_cache.m_record = record;
    io_cache.m_changeCount = changeCount;
    const Support::SqlCTypeMetadata& recordMetadata = *record->GetData()->GetMetadata();
    cellMetadata->SetLengthOrIntervalPrecision(recordMetadata.GetLengthOrIntervalPrecision());
    cellMetadata->SetPrecision(recordMetadata.GetPrecision());
    cellMetadata->SetScale(recordMetadata.GetScale());
    return true;
}

// What PrepareGetDataTarget keeps unchanged: an explicit C type (neither SQL_ARD_TYPE nor
// SQL_C_DEFAULT) equal to the one the cell holds from the last call, without an ARD record.
bool Cursor::IsTypedForExplicitTarget(const GetDataCache& in_cache, std::int16_t in_targetType)
{
    return (in_targetType == in_cache.m_cType) && (SQL_ARD_TYPE != in_targetType) &&
           (SQL_C_DEFAULT != in_targetType) && (nullptr == in_cache.m_record) && !in_cache.m_cData.IsNull();
}

// The one-step converter when ConvertOneStep would use it as it is: the target kept its type and the
// size of its buffer.
FixedWidthCellConverter* Cursor::ReadyConverter(GetDataCache& io_cache, bool in_changed)
{
    FixedWidthCellConverter* converter = io_cache.m_fixedWidthConverter.Get();
    if (in_changed || (nullptr == converter) || !converter->IsMadeFor(*io_cache.m_cData->GetMetadata()))
    {
        return nullptr;
    }
    return converter;
}

// Inline: every SQLGetData runs the hook.
inline void Cursor::RunGetDataPreHook(std::uint16_t in_column, Support::SqlCData* in_cell)
{
    if (nullptr == m_semantics)
    {
        Broken(__LINE__, "!m_odbcSemantics.IsNull()");
    }
    m_semantics->SqlGetDataPreHook(&m_statement.GetDSIStatement(), in_column,
                                 m_columnTypeInfos[in_column - 1].m_metadata, in_cell);
}

// Converts the next part of a value for SQLGetData and posts a warning if data is left. The row
// number is 1 because SQLGetData reads from a rowset of one row, and the caller's single pointer
// serves as both length and indicator.
void Cursor::ConvertPart(OutputDataMultipartConverter& io_converter, std::int64_t* out_strLenOrInd)
{
    io_converter.SetRowNumber(1);
    OutputDataMultipartStrategy& strategy = *io_converter.GetStrategy();
    const bool calculateTotal = strategy.GetCalculateTotalLength();
    // The strategy outlives this call, so its setting is put back afterwards on the normal path
    // and on the exception path alike.
    strategy.SetCalculateTotalLength(false);
    bool truncated = false;
    try
    {
        truncated = strategy.Convert(out_strLenOrInd, out_strLenOrInd);
    }
    catch (...)
    {
        strategy.SetCalculateTotalLength(calculateTotal);
        throw;
    }
    strategy.SetCalculateTotalLength(calculateTotal);
    if (truncated)
    {
        const DiagManager::CellCoordinate cell = {1, io_converter.GetColumn()};
        m_diagMgr->PostTruncationWarnings(&cell, 1);
    }
}

// Serves a repeated SQLGetData on the same column. An integer column has no multipart converter,
// so its second call ends in NoDataException at once. A long text goes on from where the last part
// stopped until HasMore turns false.
void Cursor::ContinueMultipart(GetDataCache& io_cache, std::uint16_t in_column, std::int16_t in_targetType,
                               bool in_changed, std::int64_t* out_strLenOrInd)
{
    OutputDataMultipartConverter* converter = io_cache.m_multipartConverter.Get();
    if ((nullptr == converter) || !converter->GetStrategy()->HasMore())
    {
        if (m_noDataOnRepeat)
        {
            ORLEK_THROW(NoDataException(MSG_KEY("NoMoreDataToFetch")));
        }
        ThrowColumnError(Support::DIAG_INVALID_DSCPTR_INDEX, MSG_KEY("NotAllowedToGetSpecifiedColumn"), in_column);
    }
    // The resolved types are compared. Reading the first part as SQL_C_CHAR and the next as
    // SQL_C_DEFAULT is accepted when the default of the column is SQL_C_CHAR.
    const std::int16_t requested =
        ResolveMultipartType(in_column, (SQL_ARD_TYPE == in_targetType) ? io_cache.m_cType : in_targetType);
    if (requested != converter->GetStrategy()->GetTargetType())
    {
        ThrowColumnError(Support::DIAG_GENERAL_ERROR, MSG_KEY("ChangeTypesInMultipartSQLGetDataNotSupported"),
                         in_column);
    }
    if (in_changed)
    {
        converter->GetStrategy()->SetTarget(io_cache.m_cData.Get());
    }
    try
    {
        ConvertPart(*converter, out_strLenOrInd);
    }
    catch (...)
    {
        // After a failure the position inside the value is unreliable. Without a converter, the
        // next call for this column takes the branch for no more data and does not resume in the
        // middle.
        io_cache.m_multipartConverter.Attach(nullptr);
        throw;
    }
}

// Reads the first part of a character or binary value. A converter left from an earlier row is
// rewound with StartNewValue, and its strategy is replaced when the target type has changed. The
// cell is then set as target before the first part is converted.
void Cursor::StartMultipart(GetDataCache& io_cache, std::uint16_t in_column, bool in_changed,
                            std::int64_t* out_strLenOrInd)
{
    Support::SqlCData* cell = io_cache.m_cData.Get();
    const std::int16_t target = ResolveMultipartType(in_column, cell->GetMetadata()->GetCType());
    try
    {
        if (!io_cache.m_multipartConverter.IsNull())
        {
            io_cache.m_multipartConverter->StartNewValue();
            if (in_changed && (io_cache.m_multipartConverter->GetStrategy()->GetTargetType() != target))
            {
                io_cache.m_multipartConverter->InitializeStrategy(target);
            }
        }
        else
        {
            // The cache keeps one kind of converter at a time, as ContinueMultipart and
            // ReadyConverter draw their conclusions from which pointer is set.
            io_cache.m_fixedWidthConverter.Attach(nullptr);
            CheckForIllegalConversion(m_columnTypeInfos[in_column - 1].m_sqlType, cell->GetMetadata()->GetCType(),
                                      in_column);
            io_cache.m_multipartConverter = OutputDataMultipartConverter::MakeNewResultSetMultipartConverter(
                *m_connection, m_diagMgr, in_column, m_result, false);
            io_cache.m_multipartConverter->InitializeStrategy(target);
        }
        io_cache.m_multipartConverter->GetStrategy()->SetTarget(cell);
        ConvertPart(*io_cache.m_multipartConverter, out_strLenOrInd);
    }
    catch (...)
    {
        // A converter that failed during set-up or conversion is not kept, so the next start
        // builds a new one.
        io_cache.m_multipartConverter.Attach(nullptr);
        throw;
    }
}

// Converts a value that is delivered in a single call. The converter is reused from row to row and
// renewed when the cell changed or when IsMadeFor finds that the metadata, such as the buffer
// size, no longer fits.
void Cursor::ConvertOneStep(GetDataCache& io_cache, std::uint16_t in_column, bool in_changed,
                            std::int64_t* out_strLenOrInd)
{
    if (io_cache.m_fixedWidthConverter.IsNull())
    {
        // With no multipart converter left, a repeated call for this column reports the end of the
        // data.
        io_cache.m_multipartConverter.Attach(nullptr);
        CheckForIllegalConversion(m_columnTypeInfos[in_column - 1].m_sqlType,
                                  io_cache.m_cData->GetMetadata()->GetCType(), in_column);
        io_cache.m_fixedWidthConverter.Attach(new FixedWidthCellConverter(*m_connection, m_result, m_diagMgr, in_column));
        // A converter just created has not seen the cell yet, so this forces the Renew below.
        in_changed = true;
    }
    if (in_changed || !io_cache.m_fixedWidthConverter->IsMadeFor(*io_cache.m_cData->GetMetadata()))
    {
        io_cache.m_fixedWidthConverter->Renew(io_cache.m_cData.Get());
    }
    io_cache.m_fixedWidthConverter->ConvertFixedWidthType(out_strLenOrInd, out_strLenOrInd, 1);
}

bool Cursor::IsDateTimeText(std::uint16_t in_column, const Support::SqlCTypeMetadata& in_target) const
{
    return m_columnTypeInfos[in_column - 1].m_hasFraction &&
           ((SQL_C_CHAR == in_target.GetCType()) || (SQL_C_WCHAR == in_target.GetCType()));
}

// Lets a time or timestamp be read as text in several calls. For "2024-01-02 03:04:05.123" and a
// 21-byte SQL_C_CHAR buffer, 20 characters have room and 19 stand before the point, so the text is
// cut: the first call delivers up to the point and the second delivers "123". With 20 bytes the
// room is just 19, and the one-step conversion decides the outcome.
void Cursor::StartDateTimeText(GetDataCache& io_cache, std::uint16_t in_column, std::int64_t* out_strLenOrInd)
{
    io_cache.m_textRest.clear();
    Support::SqlCData* cell = io_cache.m_cData.Get();
    Support::SqlCTypeMetadata* metadata = cell->GetMetadata();
    std::uint8_t* const buffer = cell->GetBuffer();
    const std::int64_t length = metadata->GetOctetLength();
    const std::int64_t unit = Support::EncodingInfo::GetNumBytesInCodeUnit(metadata->GetEncoding());

    // The whole text first, in room that holds any time or timestamp. A
    // converter keeps the room of the target it was made for: each of the two
    // steps makes its own.
    std::uint8_t whole[64 * 4];
    std::int64_t wholeLength = 0;
    // The cell is lent to the local array for one conversion. Buffer and length are restored on
    // both paths, because the cell outlives the array.
    cell->SetBuffer(whole);
    metadata->SetOctetLength(sizeof(whole));
    try
    {
        ConvertOneStep(io_cache, in_column, true, &wholeLength);
    }
    catch (...)
    {
        cell->SetBuffer(buffer);
        metadata->SetOctetLength(length);
        throw;
    }
    cell->SetBuffer(buffer);
    metadata->SetOctetLength(length);

    // Counts the code units before the decimal point. Without a fraction the count reaches the end
    // of the text, "03:04:05" giving 8, so such a text is either delivered whole or left to the
    // one-step conversion.
    std::int64_t fixedUnits = 0;
    while ((fixedUnits * unit < wholeLength) && ('.' != whole[fixedUnits * unit]))
    {
        ++fixedUnits;
    }
    // A NULL, a read of the length alone, and a cut buffer that cannot hold
    // the part before the fraction and its point (22003) are what one step
    // makes of them.
    const std::int64_t room = length / unit - 1;
    if ((wholeLength < 0) || (nullptr == buffer) || ((room < wholeLength / unit) && (room <= fixedUnits)))
    {
        ConvertOneStep(io_cache, in_column, true, out_strLenOrInd);
        return;
    }
    // The full text is queued here even when it fits. ContinueDateTimeText then moves out the
    // first part, or all of it.
    io_cache.m_textRest.assign(reinterpret_cast<const char*>(whole), static_cast<std::size_t>(wholeLength));
    io_cache.m_textRestType = metadata->GetCType();
    ContinueDateTimeText(io_cache, in_column, out_strLenOrInd);
}

// A part fills the buffer less its terminator; the indicator says what was
// left before it, and 01004 that some is left after it.
void Cursor::ContinueDateTimeText(GetDataCache& io_cache, std::uint16_t in_column, std::int64_t* out_strLenOrInd)
{
    Support::SqlCData* cell = io_cache.m_cData.Get();
    Support::SqlCTypeMetadata* metadata = cell->GetMetadata();
    // On the first part the types agree, as StartDateTimeText has just stored this one. On a later
    // part a different type drops the rest of the text before the error is thrown.
    if (metadata->GetCType() != io_cache.m_textRestType)
    {
        io_cache.m_textRest.clear();
        ThrowColumnError(Support::DIAG_GENERAL_ERROR, MSG_KEY("ChangeTypesInMultipartSQLGetDataNotSupported"),
                         in_column);
    }
    std::string& rest = io_cache.m_textRest;
    if (nullptr != out_strLenOrInd)
    {
        *out_strLenOrInd = static_cast<std::int64_t>(rest.size());
    }
    std::uint8_t* const buffer = cell->GetBuffer();
    const std::int64_t unit = Support::EncodingInfo::GetNumBytesInCodeUnit(metadata->GetEncoding());
    const std::int64_t length = metadata->GetOctetLength();
    std::size_t moved = 0;
    // A buffer shorter than one code unit cannot even take the terminator, and the subtraction
    // below would go negative before the cast to an unsigned size. A 10-byte buffer with 2-byte
    // units takes (10 / 2 - 1) * 2 = 8 bytes of text and 2 zero bytes. Without a buffer nothing is
    // moved and the text stays queued.
    if ((nullptr != buffer) && (length >= unit))
    {
        moved = std::min(rest.size(), static_cast<std::size_t>((length / unit - 1) * unit));
        std::memcpy(buffer, rest.data(), moved);
        std::memset(buffer + moved, 0, static_cast<std::size_t>(unit));
    }
    rest.erase(0, moved);
    if (!rest.empty())
    {
        const DiagManager::CellCoordinate coordinate = {1, in_column};
        m_diagMgr->PostTruncationWarnings(&coordinate, 1);
    }
}

// Performs the first read if the value can be split, and tells GetData whether it did. GetData
// calls it inside a condition, so a true result means the data is already in the buffer. A
// character column read into an integer target returns false and goes on to the one-step
// conversion.
inline bool Cursor::StartInParts(GetDataCache& io_cache, std::uint16_t in_column, bool in_changed,
                                 std::int64_t* out_strLenOrInd)
{
    const Support::SqlCTypeMetadata& target = *io_cache.m_cData->GetMetadata();
    if (m_columnTypeInfos[in_column - 1].m_isCharOrBinary && IsCharOrBinaryCType(target))
    {
        StartMultipart(io_cache, in_column, in_changed, out_strLenOrInd);
        return true;
    }
    if (IsDateTimeText(in_column, target))
    {
        StartDateTimeText(io_cache, in_column, out_strLenOrInd);
        return true;
    }
    return false;
}

// Sets up the cached cell for the requested type, points it at the caller's buffer, runs the hook
// and then picks one of four paths: continue a started value, start one in parts, use the ready
// one-step converter, or prepare one first. The bookkeeping at the end is reached after a
// successful read, so an exception leaves the last column and the started flag as they were.
void Cursor::GetData(AppDescriptor& in_ard, std::uint16_t in_column, std::int16_t in_targetType,
                     void* out_targetValue, std::int64_t in_bufferLength, std::int64_t* out_strLenOrInd)
{
    if (!IsGetDataAllowed(in_column))
    {
        CheckForGetDataErrors(in_column);
    }
    // Column 0 has been refused by now, so the subtraction cannot wrap around.
    GetDataCache& cache = m_getDataCaches[in_column - 1];
    Support::SqlCData* cell = cache.m_cData.Get();
    bool changed = false;
    if (IsTypedForExplicitTarget(cache, in_targetType))
    {
        // Each row of a SQLGetData loop asks a column for the C type of the row before: the cell
        // stays as it is, as SQLFetch keeps unchanged bindings, and so does its converter while the
        // buffer keeps its size.
        if (cell->GetMetadata()->IsCharacterType())
        {
            cell->GetMetadata()->SetLengthOrIntervalPrecision(static_cast<std::uint64_t>(in_bufferLength));
        }
    }
    else
    {
        changed = PrepareGetDataTarget(in_ard, cache, in_column, in_targetType, in_bufferLength);
        cell = cache.m_cData.Get();
    }
    Support::SqlCTypeMetadata* cellMetadata = cell->GetMetadata();
    cache.m_cType = cellMetadata->GetCType();
    // The cell is kept between calls while the application may pass a different buffer each time,
    // so buffer, offset and length are set anew even when the type is unchanged.
    cell->SetBuffer(static_cast<std::uint8_t*>(out_targetValue));
    cell->SetOffset(0);
    cellMetadata->SetOctetLength(in_bufferLength);
    RunGetDataPreHook(in_column, cell);

    // Only a target whose size the buffer length gives can be asked for its
    // length alone; a fixed-width target ignores the buffer length, and its
    // value must still end in SQL_NO_DATA at the next call.
    bool probe = false;
    // The metadata is fetched from the cell again because the hook has just received the cell and
    // could have altered it.
    if ((0 == in_bufferLength) && cache.m_multipartConverter.IsNull() && !cell->GetMetadata()->IsFixedLength())
    {
        CheckForIllegalConversion(m_columnTypeInfos[in_column - 1].m_sqlType, cell->GetMetadata()->GetCType(),
                                  in_column);
        if (nullptr != out_strLenOrInd)
        {
            *out_strLenOrInd = SQL_NO_TOTAL;
        }
        // The conversion below still runs and may replace SQL_NO_TOTAL with a real length. The
        // flag makes sure afterwards that the call does not count as a read.
        probe = true;
    }
    if (m_getDataStarted && (m_lastGetDataColumn == in_column))
    {
        // An empty rest means that the value was no split date or time text, or that its last part
        // is out. For such text no multipart converter exists, so ContinueMultipart then reports
        // the end of the data.
        if (cache.m_textRest.empty())
        {
            ContinueMultipart(cache, in_column, in_targetType, changed, out_strLenOrInd);
        }
        else
        {
            ContinueDateTimeText(cache, in_column, out_strLenOrInd);
        }
    }
    else if (m_columnTypeInfos[in_column - 1].m_mayReadInParts &&
             StartInParts(cache, in_column, changed, out_strLenOrInd))
    {
        // Its first part is read.
    }
    else if (FixedWidthCellConverter* converter = ReadyConverter(cache, changed))
    {
        // The cell and its buffer size match the previous row, so the checks and the Renew of
        // ConvertOneStep are not needed.
        converter->ConvertFixedWidthType(out_strLenOrInd, out_strLenOrInd, 1);
    }
    else
    {
        ConvertOneStep(cache, in_column, changed, out_strLenOrInd);
    }
    if (probe)
    {
        // What the length request started is dropped, and the column is not recorded as last read.
        // The next call, with a real buffer, therefore begins at the start of the value.
        cache.m_multipartConverter.Attach(nullptr);
        cache.m_textRest.clear();
        return;
    }
    m_lastGetDataColumn = in_column;
    // A successful read brings back the normal answer to a repeated call after
    // CheckForGetDataErrors has turned it off.
    m_noDataOnRepeat = true;
    m_getDataStarted = true;
}

}  // namespace ODBC
}  // namespace Orlek
