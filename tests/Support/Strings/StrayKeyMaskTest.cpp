// Keys as the logs show them: text that a stray ';' glued to a key is hidden.
#include "Support/NarrowStringUtilities.h"

#include <gtest/gtest.h>

using Orlek::Support::MaskStrayKeyText;

TEST(StrayKeyMaskTest, OnlyTheKeyAfterTheLastSeparatorIsShown)
{
    struct Case
    {
        const char* name;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"an ordinary key", "AwsRegion", "AwsRegion"},
        {"a password's tail glued to the next key", "CD;UID", "***;UID"},
        {"several stray parts", "A;B C;PWD", "***;PWD"},
        {"a separator at the end", "TAIL;", "***;"},
        {"masked already", "***;UID", "***;UID"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, MaskStrayKeyText(c.key));
    }
}
