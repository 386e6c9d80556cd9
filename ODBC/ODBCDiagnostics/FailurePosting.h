// How a handle's method frame turns the exception in flight into an error record.
#pragma once

#include <sql.h>

#include <cstdint>

namespace Orlek
{
namespace Support
{
class ILogger;
}  // namespace Support

namespace ODBC
{

class DiagManager;

// Called inside a catch handler. An ErrorException is posted as it is, an
// exhausted heap as "MemAllocErr" (HY001), anything else as "GenErr1"
// (HY000) with the exception's text; each is traced and logged. Never
// throws; answers SQL_ERROR. in_isAside: the record goes aside, beside a run on the handle
// (DiagManager.h).
SQLRETURN PostCurrentFailure(DiagManager& io_diagnostics, Support::ILogger* in_log, const char* in_className,
                             const char* in_functionName, bool in_isAside = false,
                             std::uint64_t* out_serial = nullptr);

}  // namespace ODBC
}  // namespace Orlek
