// One bound column of a column-at-a-time fetch: its bulk converter, its arrays and the diagnostics of its
// rows.
#pragma once

#include "DSI/IBulkProcessor.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "Support/AutoPtr.h"
#include "Support/ISqlToCBulkConverter.h"
#include "Support/MultiRowsConversionListener.h"

#include <cstdint>
#include <vector>

namespace Orlek
{
namespace Support
{
class SqlCTypeMetadata;
class SqlTypeMetadata;
class TypeConversionInfo;
}  // namespace Support

namespace DSI
{
class ISqlToCBulkConverterFactory;
}  // namespace DSI

namespace ODBC
{

// Converts each segment the result hands it into the application's element,
// length and indicator arrays, from the rowset's first row not yet filled.
// Row numbers count from 1 within the rowset; Reset starts a new rowset.
class SqlToCBulkConverterWrapper : public DSI::IBulkProcessor
{
public:
    // Collects the rows' results: string truncations are kept back, to be
    // posted for the whole rowset at once; every other result is posted
    // on the diagnostic manager at once with its row and column. A row the
    // data source could not retrieve fails that row alone, as it does row
    // by row, instead of ending the rowset.
    class DiagnosticListener : public Support::MultiRowsConversionListener
    {
    public:
        DiagnosticListener(std::uint16_t in_columnIndex, std::uint64_t& in_rowNumber,
                           DiagManager& io_diagManager);

        void Post(const Support::ConversionResult& in_result) override;
        void Reset() override;

        // Appends one cell per truncated row and forgets them.
        void DrainCachedWarnings(std::vector<DiagManager::CellCoordinate>& io_cells);

    private:
        void PostRetrievalError();

        std::uint16_t m_columnNumber;
        std::uint64_t& m_rowNumber;
        DiagManager& m_diagManager;
        std::vector<std::int64_t> m_truncationRows;
    };

    // Throws InvalidTypeConversionException (DataConvAlgorithmNotSupported)
    // when the pair has no bulk converter. Null length and indicator pointers
    // mean the binding has no such buffer.
    SqlToCBulkConverterWrapper(std::uint16_t in_columnIndex, const Support::SqlTypeMetadata& in_sqlType,
                               const Support::SqlCTypeMetadata& in_cType, void* in_target,
                               std::int64_t in_targetLength, std::int64_t in_targetStride,
                               std::int64_t* in_lengthPtr, std::int64_t* in_indicatorPtr,
                               std::int64_t in_lengthStride, DiagManager& io_diagManager,
                               Support::TypeConversionInfo& in_typeConversionInfo,
                               const DSI::ISqlToCBulkConverterFactory& in_factory);

    std::uint16_t GetColumnIndex() override { return m_columnIndex; }
    std::uint64_t Process(const Support::AbstractColumnSegment& in_segment) override;

    // A new rowset, its arrays where the binding now puts them.
    void Reset(void* in_target, std::int64_t in_targetLength, std::int64_t in_targetStride,
               std::int64_t* in_lengthPtr, std::int64_t* in_indicatorPtr, std::int64_t in_lengthStride);

    const DiagnosticListener& GetListener() const { return m_listener; }
    DiagnosticListener& GetListener() { return m_listener; }

private:
    // Writes the rows' lengths and indicators as the row-by-row path does,
    // and reports the NULL rows that have no indicator to take them.
    void WriteLengths(std::uint64_t in_rows, std::uint64_t in_firstRowNumber);

    Support::AutoPtr<Support::ISqlToCBulkConverter> m_bulkConverter;
    std::uint16_t m_columnIndex;
    void* m_target;
    std::int64_t m_targetLength;
    std::int64_t m_targetStride;
    std::int64_t* m_lengthPtr;
    std::int64_t* m_indicatorPtr;
    std::int64_t m_lengthStride;
    std::uint64_t m_rowNumber;
    std::uint64_t m_rowsDone;
    DiagnosticListener m_listener;
    std::vector<std::int64_t> m_lengths;
};

}  // namespace ODBC
}  // namespace Orlek
