// The platform services and the Divero product values that the driver sets up at its entry, as a test
// environment.
#pragma once

#include "DriverSupport/Core/DSProductHelper.h"
#include "Support/Platform.h"

#include <gtest/gtest.h>

namespace Orlek
{
namespace Fake
{
// The values the Divero driver hands over at its entry.
inline void SetDiveroProductInfo()
{
    DriverSupport::DSProductHelper::SetProductInfo(L"DiveroODBC.did", L"Orlek Divero ODBC Driver",
                                                   L"1.1.0.0001", "Orlek Divero ODBC Driver",
                                                   L"_DIVERO_ODBC_INI", L".diveroodbc.ini", L"Orlek");
}

class PlatformEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Support::Platform::InitializePlatform(false);
        // The identity file's path is fixed by the first lookup, which the driver makes only after this.
        SetDiveroProductInfo();
    }
    void TearDown() override { Support::Platform::UninitializePlatform(); }
};
}  // namespace Fake
}  // namespace Orlek
