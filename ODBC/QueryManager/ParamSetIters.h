// The parameter-set iterators an execution hands the data source: input values in, output values out.
#pragma once

#include "DSI/IParameters.h"
#include "ODBC/QueryManager/ParameterSetStatusSet.h"
#include "Support/AutoPtr.h"
#include "Support/ISqlConverter.h"
#include "Support/IWStreamConverter.h"

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Orlek
{
namespace ODBC
{

class AppDescriptor;
class DataParamSource;
class ExecuteParamSource;
class ImplParamDescriptor;
class ImplParamDescriptorRecord;
class Statement;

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

// Walks the rows that are not ignored. The output side writes no values:
// output parameters need the output converters of the fetch path.
class ParamSetIter : public DSI::IParameterSetIter
{
public:
    ParamSetIter(ParameterSetStatusSet& in_statuses, std::uint16_t in_numParams);

    bool Next() override;
    DSI::IParameterSet* GetParameterSet() override { return &m_parameterSet; }
    std::uint64_t GetParameterSetIndex() override { return m_parameterSet.GetParameterSetIndex(); }
    std::uint64_t GetParameterSetCount() override { return m_statuses.GetStatusSetCount(); }
    bool IsEmpty() override { return m_parameterSet.IsEmpty(); }

protected:
    // The IPD record of a parameter sent; "DescRecNotFound" when it is missing.
    static ImplParamDescriptorRecord& RecordOf(ImplParamDescriptor& in_ipd, std::uint16_t in_parameter);

    ParameterSetStatusSet& m_statuses;
    ParameterSetStatusSet::ParameterSetIterator m_setIter;
    ParameterSet m_parameterSet;
};

// Each step converts the row's input values from the application's buffers
// into the input sources; values pushed at execution time are only marked.
class InputParamSetIter : public ParamSetIter
{
public:
    InputParamSetIter(Statement& io_statement, std::uint16_t in_numParams, ParameterSetStatusSet& in_statuses,
                      const std::set<std::pair<std::uint64_t, std::uint16_t>>& in_pushed);
    ~InputParamSetIter() override;

    bool Next() override;

private:
    void PullInput(std::uint64_t in_row);
    void PullText(ExecuteParamSource& io_source, std::unique_ptr<Support::IWStreamConverter>& io_converter,
                  const std::uint8_t* in_data, const std::int64_t* in_length, std::int16_t in_cType,
                  std::uint64_t in_row);

    Statement& m_statement;
    std::vector<ExecuteParamSource*> m_inputs;
    std::vector<std::unique_ptr<Support::IWStreamConverter>> m_wStreamConverters;
    // Built on a parameter's first row and kept for the rest of the execution.
    std::vector<Support::AutoPtr<Support::ICToSqlConverter>> m_converters;
    const std::set<std::pair<std::uint64_t, std::uint16_t>>& m_pushed;
};

}  // namespace ODBC
}  // namespace Orlek
