// The listener of one single-value conversion: keeps the last result posted.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"

namespace Orlek
{
namespace Support
{

// A rule may post several results while it converts one value; only the last
// one tells the caller what happened, so each post replaces the one before.
class SingleRowConversionListener : public IConversionListener
{
public:
    SingleRowConversionListener() {}

    SingleRowConversionListener(const SingleRowConversionListener&) = delete;
    SingleRowConversionListener& operator=(const SingleRowConversionListener&) = delete;

    void Post(const ConversionResult& in_result) override;

    // Hands the kept result to the caller; the listener is empty afterwards.
    AutoPtr<ConversionResult> TakeResult() { return AutoPtr<ConversionResult>(m_result.Detach()); }

    bool HasResult() const { return !m_result.IsNull(); }

private:
    AutoPtr<ConversionResult> m_result;
};

}  // namespace Support
}  // namespace Orlek
