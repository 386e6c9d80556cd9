// The output converters that read one value from a source adaptor into an application's cell.
#pragma once

#include "ODBC/DataProcessing/OutputDataSourceAdaptor.h"
#include "Support/AutoPtr.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
class ISqlToCConverter;
class SqlCData;
class SqlData;
}  // namespace Support
namespace DSI
{
class IConnection;
}  // namespace DSI

namespace ODBC
{

class DiagManager;

// The source, the diagnostics and the row and column that a value's
// diagnostics are posted with.
class OutputDataConverter
{
public:
    OutputDataConverter(DSI::IConnection& in_connection, OutputDataSourceAdaptor* in_source,
                        DiagManager* in_diagMgr, std::uint16_t in_column);
    virtual ~OutputDataConverter();

    OutputDataConverter(const OutputDataConverter&) = delete;
    OutputDataConverter& operator=(const OutputDataConverter&) = delete;

    // SQL_NULL_DATA into the indicator, or 22002 when there is none.
    void SetTargetNull(std::int64_t* io_indicatorPtr);
    DiagManager* GetDiagManager() const { return m_diagMgr; }
    std::uint16_t GetColumn() const { return m_column; }
    void ResetSqlData(Support::SqlData* in_sqlData) { m_source->ResetSqlData(in_sqlData); }
    OutputDataSourceAdaptor* GetSource() const { return m_source.Get(); }
    DSI::IConnection& GetConnection() const { return *m_connection; }
    std::int64_t GetRowNumber() const { return m_rowNumber; }
    void SetRowNumber(std::int64_t in_rowNumber) { m_rowNumber = in_rowNumber; }

protected:
    DSI::IConnection* m_connection;
    Support::AutoPtr<OutputDataSourceAdaptor> m_source;
    DiagManager* m_diagMgr;
    std::int64_t m_rowNumber;
    std::uint16_t m_column;
};

// Converts a whole value in one step: output parameters of fixed-width C types.
class OutputDataFixedWidthConverter : public OutputDataConverter
{
public:
    OutputDataFixedWidthConverter(DSI::IConnection& in_connection, OutputDataSourceAdaptor* in_source,
                                  DiagManager* in_diagMgr, std::uint16_t in_column);
    ~OutputDataFixedWidthConverter() override;

    static Support::AutoPtr<OutputDataFixedWidthConverter> MakeNewOutputParameterFixedWidthConverter(
        DSI::IConnection& in_connection, DiagManager* in_diagMgr, std::uint16_t in_parameter,
        Support::SqlData* in_sqlData);

    void ConvertFixedWidthType(std::int64_t* io_lengthPtr, std::int64_t* io_indicatorPtr, std::int64_t in_row);
    // The converter is rebuilt only when the target's C type changes.
    void UpdateTargetData(Support::SqlCData* in_target);

private:
    Support::AutoPtr<Support::ISqlToCConverter> m_converter;
    Support::SqlCData* m_target;
    std::int16_t m_cType;
};

}  // namespace ODBC
}  // namespace Orlek
