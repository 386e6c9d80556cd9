// Scopes whose handlers ask the thread's scopes themselves, as a query's poll does inside a connect:
// a question asked inside them (a request made while credentials are renewed) ends, and answers for
// every scope.
#include <gtest/gtest.h>

#include "AwsCore/Http/ContinueScope.h"

using Aws::Http::ContinueRequestHandler;
using Aws::Http::ContinueScope;

namespace
{
struct NestedCase
{
    const char* name;
    bool isOuterWanted;
    bool isInnerWanted;
};

class NestedScopes : public ::testing::TestWithParam<NestedCase>
{
};

TEST_P(NestedScopes, HandlersThatAskTheScopesNeverReachTheirOwn)
{
    const NestedCase& scenario = GetParam();
    int outerAsked = 0;
    int innerAsked = 0;
    // Each handler answers for itself and for the scopes around it, as a poll's handler does.
    const ContinueScope outer(
        [&]()
        {
            ++outerAsked;
            return scenario.isOuterWanted && ContinueScope::IsWanted();
        });
    const ContinueRequestHandler innerHandler = [&]()
    {
        ++innerAsked;
        return scenario.isInnerWanted && ContinueScope::IsWanted();
    };
    const ContinueScope inner(innerHandler);

    // The request's own handler is the inner scope's too, as when a request's signing renews keys.
    const bool isWanted = Aws::Http::ShouldContinue(innerHandler);

    EXPECT_EQ(scenario.isOuterWanted && scenario.isInnerWanted, isWanted);
    // A handler is asked by the request, and once by each question of the scopes inside it.
    EXPECT_LE(innerAsked, 3);
    EXPECT_LE(outerAsked, 4);
    // The question leaves the thread's scopes as it found them.
    outerAsked = 0;
    innerAsked = 0;
    EXPECT_EQ(scenario.isOuterWanted && scenario.isInnerWanted, ContinueScope::IsWanted());
    EXPECT_EQ(1, innerAsked);
}

const NestedCase s_nestedCases[] = {
    {"BothWanted", true, true},
    {"OuterGivenUp", false, true},
    {"InnerGivenUp", true, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, NestedScopes, ::testing::ValuesIn(s_nestedCases),
                         [](const ::testing::TestParamInfo<NestedCase>& in_info) { return in_info.param.name; });
}  // namespace
