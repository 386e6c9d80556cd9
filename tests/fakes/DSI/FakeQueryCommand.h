// What a query text of the fake data source commands: its parameters, its prepare-time columns and its
// execution.
#pragma once

#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/IParameters.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Orlek
{
namespace DSI
{
class IResult;

namespace Fake
{

class FakeExecution;

// The fake's executor hands each of its steps to the command its query text
// names; a text that names none is a plain query, answered as the test's
// FakeDataSourceConfig says. The defaults here are the plain query's.
class FakeQueryCommand
{
public:
    // Before a latched query ("FETCH LATCH [<n>s ]<path>"): the execution answers at once with one row,
    // whose fetch waits on the latch.
    static constexpr const char* FETCH_PREFIX = "FETCH ";
    // Before a latched query ("PREPARE LATCH [<n>s ]<path>"): the preparation waits on the latch (a cancel
    // of the statement ends it with HY008), and the text runs as a plain query.
    static constexpr const char* PREPARE_PREFIX = "PREPARE ";
    // Before a latched query ("PARAMETER LATCH [<n>s ]<path>"): the query declares one VARCHAR(20) input
    // parameter, so that its value may come at execution (SQLParamData then runs the held execution).
    static constexpr const char* PARAMETER_PREFIX = "PARAMETER ";

    // The command the text names (a plain query when none); never null.
    static std::unique_ptr<FakeQueryCommand> Find(const Support::orlek_wstring& in_query);

    virtual ~FakeQueryCommand() = default;

    // At the statement's preparation.
    virtual void Prepare() {}

    // Declares none.
    virtual void Declare(IParameterManager& io_manager);

    // The configured count, or one parameter per "?" of the text.
    virtual std::uint16_t GetNumParams();

    // The configured typed columns, or null.
    virtual IColumns* GetPrepareColumns();

    // The configured results, or the configured result set.
    virtual void Execute(FakeExecution& io_execution);

protected:
    explicit FakeQueryCommand(const Support::orlek_wstring& in_query) : m_query(in_query) {}

    // The plain query's execution with in_answer for its result set: the
    // configured results still win over it.
    static void AnswerAsConfigured(FakeExecution& io_execution, const std::function<IResult*()>& in_answer);

    const Support::orlek_wstring m_query;

private:
    std::unique_ptr<DSIResultSetColumns> m_prepareColumns;
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
