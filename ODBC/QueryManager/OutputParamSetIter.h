// The output side of an execution: what a data source writes for each set, back into the application's
// buffers.
#pragma once

#include "ODBC/QueryManager/ParamSetIters.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Orlek
{
namespace DSI
{
class IConnection;
}  // namespace DSI

namespace ODBC
{

class AppDescriptorRecord;
class DiagManager;
class OutputDataConverter;

// The first Next only moves to the first set; each later Next writes the
// outputs of the set just finished, so the Next that answers false writes
// the last one. The sources read copies of the IPD records, so a data source
// meets the description the execution started with.
class OutputParamSetIter : public ParamSetIter
{
public:
    OutputParamSetIter(DiagManager& io_diagManager, DSI::IConnection& in_connection, AppDescriptor* in_apd,
                       ImplParamDescriptor& in_ipd, ParameterSetStatusSet& in_statuses,
                       std::uint16_t in_numParams);
    ~OutputParamSetIter() override;

    bool Next() override;
    // Null detaches the buffers: outputs are written only while the executor
    // holds the descriptor locks. Drops the converters either way.
    void UpdateAPD(AppDescriptor* in_apd);

private:
    struct OutputBinding
    {
        ExecuteParamSource* m_source;
        AppDescriptorRecord* m_record;
    };

    bool StepToNextSet();
    void SetOffsetOnAPD(std::uint64_t in_row);
    void PushOutput();
    void PushValue(const OutputBinding& in_binding, std::uint64_t in_dsiSet);
    std::int16_t ResolveCType(ExecuteParamSource& in_source, const AppDescriptorRecord& in_record) const;

    DiagManager& m_diagManager;
    DSI::IConnection& m_connection;
    AppDescriptor* m_apd;
    std::vector<ExecuteParamSource*> m_outputs;
    // One slot per parameter, kept between sets.
    std::vector<std::unique_ptr<OutputDataConverter>> m_outputConverters;
    std::vector<std::uint8_t> m_isMultipartConverter;
    bool m_isPositioned;
    std::vector<OutputBinding> m_outputBindings;
};

}  // namespace ODBC
}  // namespace Orlek
