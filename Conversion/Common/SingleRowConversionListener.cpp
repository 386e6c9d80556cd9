// The listener of one single-value conversion.
#include "Conversion/Common/SingleRowConversionListener.h"

namespace Orlek
{
namespace Support
{

void SingleRowConversionListener::Post(const ConversionResult& in_result)
{
    // Attach frees the earlier result; the clone is never the object already kept.
    m_result.Attach(in_result.Clone());
}

}  // namespace Support
}  // namespace Orlek
