// Query-text commands of the fake data source: executions that throw, declared parameters, described results.
#pragma once

#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/Client/DSIResults.h"
#include "Support/orlek_wstring.h"
#include "fakes/DSI/FakeQueryCommand.h"
#include "fakes/DSI/FakeTypedResultSet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

struct FakePush;

// So that a driver loaded by a driver manager can be scripted by the query text alone:
//
//   THROW BAD_ALLOC               the execution throws std::bad_alloc
//   THROW <text>                  the execution throws std::runtime_error(<text>)
//   PARAMS <decl>[; <decl>...]    one parameter per declaration, in order
//   COLUMNS <column>[; <column>...] [ROWS <row>[|<row>...]] [STEPPED]
//                                 a result set of these columns, with the
//                                 rows given (values split by ","; NULL);
//                                 STEPPED: each move to a row is a step
//                                 point ("Moved_FakeRow") for a test host
//   COUNTS <n>[,<n>...]           one row-count result per number
//
// A declaration is "<IN|OUT|INOUT> <INTEGER|VARCHAR(n)> [<output>]". The
// data source describes its parameters so (SQLPrepare, SQLDescribeParam), and
// for every parameter set writes each output or input/output parameter that
// has an output: "NULL", or a text in which "{set}" stands for the DSI set
// number and "{n}" for the input value of parameter n in that set (pushed
// pieces joined). A parameter without an output is left alone. Every set
// succeeds, and the execution yields a row count of its sets; an input sent
// as SQL_DEFAULT_PARAM fails it with BadDefaultParamException (its DSI set and
// parameter as row and column).
//
// A column is "<name> <INTEGER|VARCHAR(n)|WVARCHAR(n)|DECIMAL(p,s)>"; rows
// hold character and integer values only. Every set succeeds here too.
class FakeQueryScript : public FakeQueryCommand
{
public:
    // Whether the text starts with one of the commands.
    static bool IsScript(const std::string& in_query);

    explicit FakeQueryScript(const Support::orlek_wstring& in_query);

    void Declare(IParameterManager& io_manager) override;
    // The declarations of PARAMS, else the plain query's.
    std::uint16_t GetNumParams() override;
    // The columns of COLUMNS, described at prepare time as well, else the plain query's.
    IColumns* GetPrepareColumns() override;
    void Execute(FakeExecution& io_execution) override;

private:
    enum Command
    {
        COMMAND_THROW,
        COMMAND_PARAMS,
        COMMAND_COLUMNS,
        COMMAND_COUNTS
    };

    struct Declaration
    {
        DSIParameterType m_direction;
        std::int16_t m_sqlType;
        std::uint32_t m_length;
        bool m_hasOutput;
        std::string m_output;
    };

    // A type and its size and scale in parentheses: INTEGER, VARCHAR(n), DECIMAL(p,s)...
    struct TypeShape
    {
        std::int16_t m_sqlType;
        std::uint32_t m_size;
        std::int16_t m_scale;
    };

    struct Column
    {
        std::string m_name;
        TypeShape m_type;
    };

    static TypeShape ParseType(const std::string& in_text);
    void ParseRows(const std::string& in_text);
    static FakeCell MakeCell(const std::string& in_text, const Support::SqlTypeMetadata& in_metadata);
    static Declaration ParseDeclaration(const std::string& in_text);
    void AddResults(std::uint64_t in_sets, DSIResults& io_results) const;
    IResult* MakeColumnsResult() const;
    std::unique_ptr<DSIResultSetColumns> MakeColumns() const;
    void WriteOutputs(const std::vector<FakePush>& in_inputs, const std::vector<FakePush>& in_pushes,
                      IParameterSetIter& io_outputIter) const;
    std::string Render(const std::string& in_template, std::uint64_t in_set,
                       const std::vector<FakePush>& in_inputs, const std::vector<FakePush>& in_pushes) const;
    std::string InputText(std::uint64_t in_set, std::uint16_t in_parameter,
                          const std::vector<FakePush>& in_inputs,
                          const std::vector<FakePush>& in_pushes) const;

    Command m_command;
    std::string m_argument;
    std::vector<Declaration> m_declarations;
    std::vector<Column> m_columns;
    std::vector<std::vector<std::string>> m_rows;
    bool m_isStepped = false;
    std::unique_ptr<DSIResultSetColumns> m_prepareColumns;
    std::vector<std::uint64_t> m_counts;
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
