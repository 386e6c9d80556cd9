// The query text "ECHO ? <type>, ..." of the fake data source: parameters declared from the text, answered
// back as a typed row.
#pragma once

#include "fakes/DSI/FakeQueryCommand.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

// "ECHO ?, ? INTEGER, ? NUMERIC(10,2), ? INTERVAL_DAY_TO_SECOND(2,6)"
// declares one parameter per marker, of the SQL type named after it
// (VARCHAR when none; the names are those of the SQL_ type codes without
// their prefix). Executing it answers one row per parameter set whose
// columns carry, untouched, the SQL values the data source received: each
// column has the type and bytes of its parameter's value, so that a test
// driving a driver manager reads back through SQLGetData what its bound
// value became (a value given in parts: the parts pushed, joined). A NULL
// or default value answers NULL. The columns are
// known only once the values are: a prepared ECHO describes none, so it is
// run with SQLExecDirect.
class FakeEchoQuery : public FakeQueryCommand
{
public:
    // A declared parameter: its SQL type, and its size and scale when given.
    struct Declaration
    {
        std::int16_t m_sqlType;
        std::int64_t m_size;
        std::int16_t m_scale;
    };

    static bool IsEcho(const std::string& in_query);

    explicit FakeEchoQuery(const Support::orlek_wstring& in_query) : FakeQueryCommand(in_query) {}

    // Forgets the values pushed before: an ECHO's values given in parts are
    // pushed after it is prepared.
    void Prepare() override;

    // An unknown type name throws.
    void Declare(IParameterManager& io_manager) override;
    std::uint16_t GetNumParams() override;

    // Answers the received values and marks every parameter set successful.
    void Execute(FakeExecution& io_execution) override;

private:
    std::vector<Declaration> Parse() const;
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
