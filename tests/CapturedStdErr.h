// Standard error captured by a test, for the lines the driver falls back to writing there.
#pragma once

#include "Support/StdErr.h"

#include <gtest/gtest.h>

#include <string>

// The driver writes only to the standard error of its load: it is told of the capture's file, and of
// the one put back afterwards.
inline void CaptureDriverStderr()
{
    ::testing::internal::CaptureStderr();
    Orlek::Support::StdErr::AdoptCurrentStdErr();
}

inline std::string GetCapturedDriverStderr()
{
    const std::string text = ::testing::internal::GetCapturedStderr();
    Orlek::Support::StdErr::AdoptCurrentStdErr();
    return text;
}
