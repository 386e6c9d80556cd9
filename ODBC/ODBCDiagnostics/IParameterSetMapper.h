// Turns the data source's parameter-set numbers into the application's.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace ODBC
{

// Registered on a diagnostic manager for the span of a parameter-array
// execution, so that a record's row names the application's parameter set.
class IParameterSetMapper
{
public:
    virtual ~IParameterSetMapper() {}

    virtual std::int64_t MapDSIIParameterSetToApplicationParameterSet(std::int64_t in_dsiParameterSet) = 0;
};

}  // namespace ODBC
}  // namespace Orlek
