// One bound column of a column-at-a-time fetch.
#include "ODBC/DataProcessing/SqlToCBulkConverterWrapper.h"

#include "DSI/ISqlToCBulkConverterFactory.h"
#include "Support/ColumnSegment.h"
#include "Support/ComponentId.h"
#include "Support/ConversionResult.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SupportExceptions.h"
#include "Support/TypeConversionInfo.h"

#include <sql.h>

#include <cstring>

namespace Orlek
{
namespace ODBC
{

namespace
{

// A plain string truncation: the shared result, or one built like it.
bool IsStringTruncation(const Support::ConversionResult& in_result)
{
    // Identity is tested first, so the shared result is recognised without reading its fields; a
    // result built separately has to match in state, component and message key.
    if (&in_result == &Support::MAKE_STRING_TRUNCATION())
    {
        return true;
    }
    // Only row and column are kept for a cached truncation, so a result with its own text or state
    // must not count as plain, or those details would be lost.
    return !in_result.IsPreformatted() && !in_result.GetCustomState().IsSet() &&
           Support::CONV_STRING_TRUNCATION == in_result.GetConversionState() &&
           Support::SUPPORT_ERROR == in_result.GetComponentId() &&
           Support::orlek_wstring("StrRightTrunc") == in_result.GetMessageKey();
}

// The application's length of a converted row: a failed row has none, and a
// negative length from a converter is its magnitude.
std::int64_t ApplicationLength(std::int64_t in_length)
{
    // Tested before the sign is dropped, otherwise the error marker would be handed to the
    // application as a length. For ordinary values, -12 and 12 both give 12.
    if (Support::IsBulkRetrievalError(in_length))
    {
        return 0;
    }
    return in_length < 0 ? -in_length : in_length;
}

// in_offset counts bytes, not elements. The copy goes through memcpy because a row-wise stride may
// leave the slot unaligned for a 64-bit store.
void Store(std::int64_t* io_base, std::int64_t in_offset, std::int64_t in_value)
{
    std::memcpy(reinterpret_cast<std::uint8_t*>(io_base) + in_offset, &in_value, sizeof(in_value));
}

}  // namespace

// The row number is held by reference: whatever the wrapper's counter holds when Post runs is the
// row reported. Column index 0 becomes column number 1.
SqlToCBulkConverterWrapper::DiagnosticListener::DiagnosticListener(std::uint16_t in_columnIndex,
                                                                   std::uint64_t& in_rowNumber,
                                                                   DiagManager& io_diagManager)
    : MultiRowsConversionListener(in_columnIndex, in_rowNumber, io_diagManager),
      m_columnNumber(static_cast<std::uint16_t>(in_columnIndex + 1)),
      m_rowNumber(in_rowNumber),
      m_diagManager(io_diagManager)
{
}

void SqlToCBulkConverterWrapper::DiagnosticListener::Post(const Support::ConversionResult& in_result)
{
    if (Support::CONV_RETRIEVAL_ERROR == in_result.GetConversionState())
    {
        PostRetrievalError();
        return;
    }
    if (!IsStringTruncation(in_result))
    {
        MultiRowsConversionListener::Post(in_result);
        return;
    }
    // The listener state learns of the warning now, although the diagnostic record waits until the
    // cells are drained.
    m_truncationRows.push_back(static_cast<std::int64_t>(m_rowNumber));
    OnWarning();
}

// The base listener throws this result whatever it is asked; a block cursor
// reports it as the row's error (SQL_ROW_ERROR) with the row and column.
void SqlToCBulkConverterWrapper::DiagnosticListener::PostRetrievalError()
{
    Support::SupportException failure((Support::SupportError(Support::SI_ERR_DATA_CONV_ALG_ERROR)));
    failure.SetRowNumber(static_cast<std::int64_t>(m_rowNumber), true);
    failure.SetColumnNumber(m_columnNumber, true);
    m_diagManager.PostError(failure);
    // The error was posted without going through the base listener's Post, so the base has to be
    // told of it separately.
    OnError();
}

// Truncations that were never drained are dropped, so rows of an earlier rowset cannot be reported
// for the next one.
void SqlToCBulkConverterWrapper::DiagnosticListener::Reset()
{
    m_truncationRows.clear();
    MultiRowsConversionListener::Reset();
}

void SqlToCBulkConverterWrapper::DiagnosticListener::DrainCachedWarnings(
    std::vector<DiagManager::CellCoordinate>& io_cells)
{
    // Cells are appended, so one vector can gather the truncations of several columns.
    for (std::int64_t row : m_truncationRows)
    {
        io_cells.push_back(DiagManager::CellCoordinate{row, m_columnNumber});
    }
    m_truncationRows.clear();
}

// The listener is bound to this object's m_rowNumber, which is declared before it and so is
// already initialised. A memberwise copy would leave the copy's listener following the original's
// counter.
SqlToCBulkConverterWrapper::SqlToCBulkConverterWrapper(
    std::uint16_t in_columnIndex, const Support::SqlTypeMetadata& in_sqlType,
    const Support::SqlCTypeMetadata& in_cType, void* in_target, std::int64_t in_targetLength,
    std::int64_t in_targetStride, std::int64_t* in_lengthPtr, std::int64_t* in_indicatorPtr,
    std::int64_t in_lengthStride, DiagManager& io_diagManager,
    Support::TypeConversionInfo& in_typeConversionInfo, const DSI::ISqlToCBulkConverterFactory& in_factory)
    : m_bulkConverter(in_factory.Create(in_sqlType, in_cType, io_diagManager)),
      m_columnIndex(in_columnIndex),
      m_target(in_target),
      m_targetLength(in_targetLength),
      m_targetStride(in_targetStride),
      m_lengthPtr(in_lengthPtr),
      m_indicatorPtr(in_indicatorPtr),
      m_lengthStride(in_lengthStride),
      m_rowNumber(1),
      m_rowsDone(0),
      m_listener(in_columnIndex, m_rowNumber, io_diagManager)
{
    // Refusing a missing converter here lets Process use m_bulkConverter without a check.
    if (m_bulkConverter.IsNull())
    {
        ORLEK_THROW(Support::InvalidTypeConversionException(
            Support::SupportError(Support::SI_ERR_DATA_CONV_ALG_NOT_SUPPORTED),
            {in_typeConversionInfo.GetNameStringForTypeMetadata(&in_sqlType),
             in_typeConversionInfo.GetNameStringForTypeMetadata(&in_cType)}));
    }
}

// The converter and the scratch lengths are kept; the positions, the listener and the bindings
// start over.
void SqlToCBulkConverterWrapper::Reset(void* in_target, std::int64_t in_targetLength,
                                       std::int64_t in_targetStride, std::int64_t* in_lengthPtr,
                                       std::int64_t* in_indicatorPtr, std::int64_t in_lengthStride)
{
    m_rowNumber = 1;
    m_rowsDone = 0;
    m_listener.Reset();
    m_target = in_target;
    m_targetLength = in_targetLength;
    m_targetStride = in_targetStride;
    m_lengthPtr = in_lengthPtr;
    m_indicatorPtr = in_indicatorPtr;
    m_lengthStride = in_lengthStride;
}

// Continues where the previous segment ended: m_rowsDone places the rows in the arrays, while
// m_rowNumber numbers them for diagnostics. With a target stride of 8 and 100 rows done, the
// segment starts at byte 800.
std::uint64_t SqlToCBulkConverterWrapper::Process(const Support::AbstractColumnSegment& in_segment)
{
    const std::uint64_t rows = in_segment.m_rowCount;
    if (0 == rows)
    {
        return 0;
    }
    // Taken before Convert, because the listener shares this counter and it may have moved on by
    // the time the lengths are written.
    const std::uint64_t start = m_rowNumber;
    if (m_lengths.size() < rows)
    {
        m_lengths.resize(static_cast<std::size_t>(rows));
    }
    // A missing target stays null; adding the row offset would make it look like a real address.
    void* target = (nullptr == m_target) ? nullptr
                                         : static_cast<std::uint8_t*>(m_target) +
                                               m_targetStride * static_cast<std::int64_t>(m_rowsDone);
    // Lengths go to a packed private array first, because they can hold markers that must be
    // translated before the application sees them.
    const std::uint64_t converted =
        m_bulkConverter->Convert(in_segment, target, m_targetLength, m_targetStride, m_lengths.data(),
                                 sizeof(std::int64_t), m_listener);
    // Must run before m_rowsDone grows, since WriteLengths adds it to the row's index to find the
    // slot.
    WriteLengths(converted, start);
    m_rowsDone += converted;
    return converted;
}

// A shared length and indicator buffer ends with SQL_NULL_DATA for a NULL
// row, as the length is written before the indicator.
void SqlToCBulkConverterWrapper::WriteLengths(std::uint64_t in_rows, std::uint64_t in_firstRowNumber)
{
    const bool isShared = m_lengthPtr == m_indicatorPtr;
    for (std::uint64_t k = 0; k < in_rows; ++k)
    {
        const std::int64_t length = m_lengths[static_cast<std::size_t>(k)];
        const bool isNull = Support::BULK_LENGTH_NULL == length;
        // With a stride of 8 and 10 rows done, k = 2 lands at byte 96.
        const std::int64_t offset = m_lengthStride * static_cast<std::int64_t>(m_rowsDone + k);
        if (nullptr != m_lengthPtr)
        {
            Store(m_lengthPtr, offset, isNull ? 0 : ApplicationLength(length));
        }
        // A row that is not NULL skips this store when the buffer is shared, as the 0 would
        // overwrite the length just written.
        if (nullptr != m_indicatorPtr && (isNull || !isShared))
        {
            Store(m_indicatorPtr, offset, isNull ? SQL_NULL_DATA : 0);
        }
        if (isNull && nullptr == m_indicatorPtr)
        {
            // Post reports the row found in m_rowNumber, so the counter is pointed at the NULL row
            // and then restored. In a segment that began at row 11, k = 2 reports row 13.
            const std::uint64_t current = m_rowNumber;
            m_rowNumber = in_firstRowNumber + k;
            m_listener.Post(Support::MAKE_INDICATOR_VAR_NOT_SUPPLIED());
            m_rowNumber = current;
        }
    }
}

}  // namespace ODBC
}  // namespace Orlek
