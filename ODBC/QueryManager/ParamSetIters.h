// The parameter-set iterators an execution hands the data source: input values in, output values out.
#pragma once

#include "DSI/IParameters.h"
#include "ODBC/QueryManager/ParameterSetStatusSet.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Orlek
{
namespace ODBC
{

class AppDescriptor;
class DataParamSource;
class ImplParamDescriptor;

// The sources of one kind for the current parameter set, and its DSI number.
class ParameterSet : public DSI::IParameterSet
{
public:
    explicit ParameterSet(std::uint16_t in_totalNumParams);
    ~ParameterSet() override;

    void GetParamSources(std::vector<DSI::IParameterSource*>& out_sources) override;
    std::uint16_t GetTotalNumParams() override { return m_totalNumParams; }

    std::uint64_t GetParameterSetIndex() const { return m_index; }
    void Next() { ++m_index; }
    bool IsEmpty() const { return m_sources.empty(); }
    void Add(DataParamSource* in_source);

private:
    std::vector<std::unique_ptr<DataParamSource>> m_sources;
    std::uint16_t m_totalNumParams;
    std::uint64_t m_index;
};

// Walks the rows that are not ignored. Values are converted from the
// application's buffers only for queries that take parameters.
class ParamSetIter : public DSI::IParameterSetIter
{
public:
    ParamSetIter(ParameterSetStatusSet& in_statuses, std::uint16_t in_numParams);

    bool Next() override;
    DSI::IParameterSet* GetParameterSet() override { return &m_parameterSet; }
    std::uint64_t GetParameterSetIndex() override { return m_parameterSet.GetParameterSetIndex(); }
    std::uint64_t GetParameterSetCount() override { return m_statuses.GetStatusSetCount(); }
    bool IsEmpty() override { return m_parameterSet.IsEmpty(); }

private:
    ParameterSetStatusSet& m_statuses;
    ParameterSetStatusSet::ParameterSetIterator m_setIter;
    ParameterSet m_parameterSet;
};

}  // namespace ODBC
}  // namespace Orlek
