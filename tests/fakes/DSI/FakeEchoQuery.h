// The query text "ECHO ? <type>, ..." of the fake data source: parameters declared from the text, answered
// back as a typed row.
#pragma once

#include "DSI/Client/DSIResults.h"
#include "DSI/IParameters.h"
#include "Support/orlek_wstring.h"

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
class FakeEchoQuery
{
public:
    // A declared parameter: its SQL type, and its size and scale when given.
    struct Declaration
    {
        std::int16_t m_sqlType;
        std::int64_t m_size;
        std::int16_t m_scale;
    };

    static bool IsEcho(const Support::orlek_wstring& in_query);

    // The parameters the text declares; an unknown type name throws.
    static std::vector<Declaration> Parse(const Support::orlek_wstring& in_query);

    // Forgets the values pushed before: an ECHO's values given in parts are
    // pushed after it is prepared.
    static void Prepare(const Support::orlek_wstring& in_query);

    static void Declare(const Support::orlek_wstring& in_query, IParameterManager& io_manager);

    // Answers the received values and marks every parameter set successful.
    static void Execute(IParameterSetIter* in_inputIter, IParameterSetStatusSet* io_statusSet,
                        DSIResults& out_results);
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
