// A diagnostic that escapes a test's action reaches the test framework with what it says.
#include "Divero/AOErrorMatchers.h"
#include "Divero/AOErrors.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using Orlek::Divero::ThrowAOError;

TEST(AODescribedErrorTest, AnEscapedDiagnosticIsAStandardExceptionThatNamesStateKeyAndParameters)
{
    // Caught as std::exception on purpose, because that is the type through which a test framework
    // can read what().
    try
    {
        DiveroTest::Described(
            [] { ThrowAOError(Orlek::Support::DIAG_GENERAL_ERROR, "AODiveroClientError", {"x"}); });
        // Reached only if Described returned normally; without it, a missing throw would pass
        // unnoticed.
        ADD_FAILURE() << "nothing was thrown";
    }
    catch (const std::exception& e)
    {
        // The text is the SQLSTATE, the message key and then each parameter in quotes within
        // braces.
        EXPECT_EQ(std::string("HY000 AODiveroClientError { \"x\" }"), e.what());
    }
}

TEST(AODescribedErrorTest, ChecksOfTheDiagnosticStillSeeIt)
{
    const std::vector<std::string> params = {"x"};
    DiveroTest::ExpectError(
        []
        {
            DiveroTest::Described(
                [] { ThrowAOError(Orlek::Support::DIAG_GENERAL_ERROR, "AODiveroClientError", {"x"}); });
        },
        "HY000", "AODiveroClientError", &params);
    DiveroTest::ExpectError(
        []
        {
            DiveroTest::Described(
                [] {
                    // Described is nested here, so the diagnostic passes through two wrappers and
                    // must still show its state and key to ExpectError.
                    DiveroTest::Described(
                        [] { ThrowAOError(Orlek::Support::DIAG_GENERAL_ERROR, "AODiveroClientError"); });
                });
        },
        "HY000", "AODiveroClientError");
}

TEST(AODescribedErrorTest, AResultPassesThrough)
{
    // Without a throw, the wrapper returns the action's own value.
    EXPECT_EQ(7, DiveroTest::Described([] { return 7; }));
}
