// SQLSTATE questions of the ODBC layer: 3.x states, their 2.x forms and origins.
#pragma once

#include "Support/DiagState.h"
#include "Support/SQLState.h"

#include <map>
#include <string>

namespace Orlek
{
namespace ODBC
{

extern const char* const DEFAULT_WARNING_SQLSTATE;
extern const char* const DEFAULT_ERROR_SQLSTATE;
extern const char* const ODBC_3_ORIGIN;
extern const char* const ISO_9075_ORIGIN;

class StateUtilities
{
public:
    static Support::SQLState GetODBC3xState(Support::DiagState in_diagState);
    // The form an application that asked for ODBC 2 behaviour sees.
    static Support::SQLState ConvertODBC3xTo2xState(const Support::SQLState& in_state);
    static const char* GetClassOrigin(const Support::SQLState& in_state);
    static const char* GetSubclassOrigin(Support::DiagState in_diagState);
    // Whether ODBC itself defines the state; false outside the table.
    static bool IsStateODBCSpecific(Support::DiagState in_diagState);

    Support::SQLState GetODBC2xStateFrom3xState(const Support::SQLState& in_state) const;

private:
    StateUtilities();
    static const StateUtilities& GetInstance();

    std::map<std::string, std::string> m_odbc2xStates;
};

}  // namespace ODBC
}  // namespace Orlek
