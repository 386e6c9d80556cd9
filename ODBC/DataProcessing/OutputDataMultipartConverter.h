// Delivers one character or binary value into an application's cell, part by part, through a strategy.
#pragma once

#include "ODBC/DataProcessing/OutputDataConverter.h"
#include "ODBC/DataProcessing/OutputDataMultipartStrategy.h"

namespace Orlek
{
namespace DSI
{
class IResult;
}  // namespace DSI

namespace ODBC
{

class OutputDataMultipartConverter : public OutputDataConverter
{
public:
    OutputDataMultipartConverter(DSI::IConnection& in_connection, OutputDataSourceAdaptor* in_source,
                                 DiagManager* in_diagMgr, std::uint16_t in_column, bool in_calculateTotalLength);
    ~OutputDataMultipartConverter() override;

    static Support::AutoPtr<OutputDataMultipartConverter> MakeNewResultSetMultipartConverter(
        DSI::IConnection& in_connection, DiagManager* in_diagMgr, std::uint16_t in_column,
        DSI::IResult* in_result, bool in_calculateTotalLength);
    static Support::AutoPtr<OutputDataMultipartConverter> MakeNewOutputParameterMultipartConverter(
        DSI::IConnection& in_connection, DiagManager* in_diagMgr, std::uint16_t in_parameter,
        Support::SqlData* in_sqlData);
    static bool RequiresMultipartConverter(DSI::IConnection& in_connection, std::int16_t in_sqlType,
                                           std::int16_t in_cType);

    // Chooses the strategy for the C type, replacing the previous one.
    void InitializeStrategy(std::int16_t in_cType);
    // The source and the strategy start the value again from its first byte.
    void StartNewValue();

    OutputDataMultipartStrategy* GetStrategy() const { return m_strategy.Get(); }

private:
    Support::AutoPtr<OutputDataMultipartStrategy> m_strategy;
    bool m_calculateTotalLength;
};

}  // namespace ODBC
}  // namespace Orlek
