// A listener for conversions whose results the caller has already decided.
#pragma once

#include "Support/IConversionListener.h"

namespace Orlek
{
namespace Support
{

// Used where a text is formatted into room enough for it, or where the
// caller checked beforehand what the callee would report.
class NullConversionListener : public IConversionListener
{
public:
    void Post(const ConversionResult&) override {}
};

}  // namespace Support
}  // namespace Orlek
