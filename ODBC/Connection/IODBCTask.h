// A pending asynchronous call of one handle, as the task dispatcher keeps it.
#pragma once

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

    // The ODBC SQL_API_ number of the task's function; the ANSI and wide
    // forms of one function share it.
    virtual std::uint16_t GetODBCFunctionID() const = 0;

    // Read under the task's own lock: whether the run has stored its return
    // code, and that code (SQL_STILL_EXECUTING until then).
    virtual bool IsDone() = 0;
    virtual SQLRETURN GetResult() = 0;
};

}  // namespace ODBC
}  // namespace Orlek
