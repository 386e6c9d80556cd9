// The handles of statements.
#pragma once

#include "ODBC/Driver/HandleMap.h"

namespace Orlek
{
namespace ODBC
{

class Statement;

// A statement's number is issued before the statement is built and mapped
// once it exists.
class StatementHandleMap : public HandleMap<Statement>
{
public:
    using HandleMap<Statement>::HandleMap;
    // Held lookups and withdrawal (HandleMap), instantiated where Statement is complete.
    using HandleMap<Statement>::Hold;
    using HandleMap<Statement>::Withdraw;
    using HandleMap<Statement>::WithdrawHeld;
    using HandleMap<Statement>::Restore;

    void* GenerateStatementHandle() { return GenerateHandle(); }
    void AddStatement(void* in_handle, Statement* in_statement) { AddUnderHandle(in_handle, in_statement); }
    Statement* MapStatementHandle(void* in_handle) { return Map(in_handle); }
    void RemoveStatement(void* in_handle) { Remove(in_handle); }
};

}  // namespace ODBC
}  // namespace Orlek
