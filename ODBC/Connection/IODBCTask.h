// A pending asynchronous call of one handle, as the task dispatcher keeps it.
#pragma once

namespace Orlek
{
namespace ODBC
{

// The dispatcher's operations arrive with the entry points; a handle only
// owns its pending task and deletes it.
class IODBCTask
{
public:
    virtual ~IODBCTask() {}
};

}  // namespace ODBC
}  // namespace Orlek
