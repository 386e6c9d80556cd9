// The parameter-set iterators an execution hands the data source: input values in, output values out.
#include "ODBC/QueryManager/ParamSetIters.h"

#include "ODBC/Descriptor/DataParamSource.h"

namespace Orlek
{
namespace ODBC
{

ParameterSet::ParameterSet(std::uint16_t in_totalNumParams) : m_totalNumParams(in_totalNumParams), m_index(0)
{
}

ParameterSet::~ParameterSet() {}

void ParameterSet::GetParamSources(std::vector<DSI::IParameterSource*>& out_sources)
{
    out_sources.clear();
    for (std::unique_ptr<DataParamSource>& source : m_sources)
    {
        out_sources.push_back(source.get());
    }
}

void ParameterSet::Add(DataParamSource* in_source)
{
    m_sources.emplace_back(in_source);
}

ParamSetIter::ParamSetIter(ParameterSetStatusSet& in_statuses, std::uint16_t in_numParams)
    : m_statuses(in_statuses), m_setIter(in_statuses), m_parameterSet(in_numParams)
{
}

bool ParamSetIter::Next()
{
    if (!m_setIter.Next())
    {
        return false;
    }
    m_parameterSet.Next();
    return true;
}

}  // namespace ODBC
}  // namespace Orlek
