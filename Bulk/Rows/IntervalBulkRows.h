// What the units of the interval source rows share: the interval rule and its one bulk converter class.
#pragma once

#include "Bulk/SqlToCBulkBuilder.h"
#include "Conversion/SqlToC/SqlToCIntervalRules.h"

namespace Orlek
{
namespace Support
{

// Every interval cell runs the one interval rule, so the 219 cells share one
// converter class, compiled once in IntervalBulkConverter.cpp.
extern template class SqlToCBulkConverter<IntervalToCRule>;

}  // namespace Support
}  // namespace Orlek
