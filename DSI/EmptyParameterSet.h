// The one empty parameter set that each text of a batch executes with.
#pragma once

#include "DSI/IParameters.h"
#include "Support/OrlekAbort.h"

namespace Orlek
{
namespace DSI
{

class EmptyParameterSet : public IParameterSet
{
public:
    void GetParamSources(std::vector<IParameterSource*>& out_sources) override { out_sources.clear(); }
    std::uint16_t GetTotalNumParams() override { return 0; }
};

// Iterates over exactly one empty set.
class EmptyParamSetIter : public IParameterSetIter
{
public:
    EmptyParamSetIter() : m_isStarted(false) {}

    bool Next() override
    {
        const bool first = !m_isStarted;
        m_isStarted = true;
        return first;
    }
    IParameterSet* GetParameterSet() override { return &m_set; }
    std::uint64_t GetParameterSetIndex() override { return 1; }
    std::uint64_t GetParameterSetCount() override { return 1; }
    bool IsEmpty() override { return false; }

private:
    EmptyParameterSet m_set;
    bool m_isStarted;
};

// The status of the one set, unused until the executor sets it.
class EmptyParamSetStatusSet : public IParameterSetStatusSet
{
public:
    EmptyParamSetStatusSet() : m_status(DSI_PARAM_SET_UNUSED) {}

    DSIParamSetStatus GetStatus(std::uint64_t in_parameterSet) override
    {
        ORLEK_ASSERT(1 == in_parameterSet);
        return m_status;
    }
    void SetStatus(std::uint64_t in_parameterSet, DSIParamSetStatus in_status) override
    {
        ORLEK_ASSERT(1 == in_parameterSet);
        m_status = in_status;
    }
    std::uint64_t GetStatusSetCount() const override { return 1; }
    bool IsEmpty() override { return false; }

private:
    DSIParamSetStatus m_status;
};

}  // namespace DSI
}  // namespace Orlek
