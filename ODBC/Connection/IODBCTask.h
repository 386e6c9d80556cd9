// A pending asynchronous call of one handle, as the task dispatcher keeps it.
#pragma once

#include "ODBC/Connection/ODBCFunctionId.h"
#include "Support/ThreadPool.h"

#include <sql.h>

#include <cstdint>

namespace Orlek
{
namespace ODBC
{

// One ODBC call carried onto a pool worker. The handle's container owns it;
// the pool only runs it.
class IODBCTask : public Support::ITask
{
public:
    virtual ~IODBCTask() {}

    virtual ODBCFunctionId GetODBCFunctionID() const = 0;

    // Read under the task's own lock: whether the run has stored its return
    // code, and that code (SQL_STILL_EXECUTING until then).
    virtual bool IsDone() = 0;
    virtual SQLRETURN GetResult() = 0;
};

}  // namespace ODBC
}  // namespace Orlek
