#pragma once

#include "Support/IWStreamConverterFactory.h"

namespace Orlek
{
namespace Support
{
// Chooses a byte copy for equal encodings, a code-unit transcoder where one
// exists and is allowed, and ICU otherwise.
class WideStreamConverterFactory : public IWStreamConverterFactory
{
public:
    explicit WideStreamConverterFactory(bool in_useSiconv) : m_useSiconv(in_useSiconv) {}

    ~WideStreamConverterFactory() override {}

    void SetUseSiconv(bool in_useSiconv) override { m_useSiconv = in_useSiconv; }

    bool GetUseSiconv() const { return m_useSiconv; }

    IWStreamConverter* MakeNewWStreamConverter(EncodingType in_source, EncodingType in_target,
                                               bool in_isNulTerminated) override;

private:
    bool m_useSiconv;
};
}  // namespace Support
}  // namespace Orlek
