// A stream-converter factory for tests: counts the converters it makes and deletes, and can fail to make one.
#pragma once

#include "Support/ComponentId.h"
#include "Support/DiagState.h"
#include "Support/ErrorException.h"
#include "Support/IWStreamConverter.h"
#include "Support/IWStreamConverterFactory.h"
#include "Support/MessageKey.h"
#include "Support/Platform.h"

#include <cstdint>
#include <memory>

namespace Orlek
{
namespace Support
{
namespace Fake
{

// Makes the platform's own converters and wraps each in a counted one.
// Installed on the platform for its lifetime.
class CountingStreamConverterFactory : public IWStreamConverterFactory
{
public:
    CountingStreamConverterFactory() : m_real(Platform::s_platform->GetWStreamConverterFactory())
    {
        Platform::s_platform->SetWStreamConverterFactory(this);
    }
    ~CountingStreamConverterFactory() override { Platform::s_platform->SetWStreamConverterFactory(nullptr); }

    CountingStreamConverterFactory(const CountingStreamConverterFactory&) = delete;
    CountingStreamConverterFactory& operator=(const CountingStreamConverterFactory&) = delete;

    void SetUseSiconv(bool in_useSiconv) override { m_real->SetUseSiconv(in_useSiconv); }

    // Throws as the platform does for an encoding ICU has no converter for,
    // while m_failures is above 0 (each failure counts it down).
    IWStreamConverter* MakeNewWStreamConverter(EncodingType in_source, EncodingType in_target,
                                               bool in_isNulTerminated) override
    {
        ++m_requested;
        if (m_failures > 0)
        {
            --m_failures;
            throw ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, MSG_KEY("ICUCreateUConverterErr"),
                                 {orlek_wstring("NoSuchEncoding")});
        }
        ++m_made;
        return new Counted(m_real->MakeNewWStreamConverter(in_source, in_target, in_isNulTerminated),
                           m_deleted);
    }

    int m_requested = 0;
    int m_made = 0;
    int m_deleted = 0;
    int m_failures = 0;

private:
    class Counted : public IWStreamConverter
    {
    public:
        Counted(IWStreamConverter* in_real, int& io_deleted) : m_real(in_real), m_deleted(io_deleted) {}
        ~Counted() override { ++m_deleted; }

        void SetSource(const void* in_buffer, std::int64_t in_length) override
        {
            m_real->SetSource(in_buffer, in_length);
        }
        void SetTarget(void* io_buffer, std::int64_t in_length) override
        {
            m_real->SetTarget(io_buffer, in_length);
        }
        bool CanConvert(EncodingType in_source, EncodingType in_target) const override
        {
            return m_real->CanConvert(in_source, in_target);
        }
        std::int64_t Convert(bool in_isLastChunk) override { return m_real->Convert(in_isLastChunk); }
        bool HasTargetDataLeft() const override { return m_real->HasTargetDataLeft(); }
        void ReInitialize() override { m_real->ReInitialize(); }

    private:
        std::unique_ptr<IWStreamConverter> m_real;
        int& m_deleted;
    };

    IWStreamConverterFactory* m_real;
};

}  // namespace Fake
}  // namespace Support
}  // namespace Orlek
