/*
 * Pins what the parser makes of ODBC interval literals: the kind, sign, value text and precisions
 * of accepted ones, and which texts it refuses. A table of literals runs through
 * IntervalParserFacade, a fresh one for each case. The remaining tests use IntervalParser
 * directly, reusing one object to show that nothing carries over from one parse to the next.
 */
#include "Support/IntervalParser.h"
#include "Support/IntervalParserFacade.h"

#include <gtest/gtest.h>

#include <string>

using namespace Orlek::Support;

namespace
{

// One literal and the record it should give. The two "given" flags tell a written precision from a
// default of the same value: SECOND(2,3) and SECOND both have leading precision 2.
struct Expected
{
    const char* text;
    bool succeeds;
    IntervalType kind;
    const char* value;
    bool negative;
    int32_t leading;
    bool leadingGiven;
    int16_t fraction;
    bool fractionGiven;
};

// Only the text and the success flag matter here, as the test returns before comparing the other
// fields of a refused literal.
Expected Refused(const char* in_text)
{
    return Expected{in_text, false, INTERVAL_NONE, "", false, 2, false, 6, false};
}

// GoogleTest finds this by argument type and names a failing case by its literal instead of
// dumping the struct's bytes.
void PrintTo(const Expected& in_case, std::ostream* out_stream)
{
    *out_stream << '"' << in_case.text << '"';
}

class IntervalLiteralTest : public ::testing::TestWithParam<Expected>
{
};

TEST_P(IntervalLiteralTest, RecognisesKindSignValueAndPrecisions)
{
    const Expected& c = GetParam();
    IntervalParserFacade facade;
    IntervalData data;
    EXPECT_EQ(c.succeeds, facade.Parse(c.text, data));
    if (!c.succeeds)
    {
        // The record is not compared after a refusal.
        return;
    }
    EXPECT_EQ(c.kind, data.m_type);
    EXPECT_EQ(std::string(c.value), data.m_value);
    EXPECT_EQ(c.negative, data.m_isNegative);
    EXPECT_EQ(c.leading, data.m_leadingPrecision);
    EXPECT_EQ(c.leadingGiven, data.m_isLeadingPrecisionSpecified);
    EXPECT_EQ(c.fraction, data.m_fractionalPrecision);
    EXPECT_EQ(c.fractionGiven, data.m_isFractionalPrecisionSpecified);
}

// Acceptance is wider than the set of valid kinds. MONTH TO DAY parses but yields INTERVAL_NONE,
// SECOND TO MINUTE yields plain SECOND, and text after a complete literal is ignored, as in DAY x.
// The fraction defaults to 6 when the literal ends in seconds or is blank and to 0 otherwise. In
// DAY(2) TO HOUR(3) the leading precision stays 2. A doubled quote stays doubled in the value.
INSTANTIATE_TEST_SUITE_P(
    Literals, IntervalLiteralTest,
    ::testing::Values(
        Expected{"INTERVAL '1-2' YEAR TO MONTH", true, INTERVAL_YEAR_TO_MONTH, "1-2", false, 2, false, 0,
                 false},
        Expected{"interval -'5' day(3)", true, INTERVAL_DAY, "5", true, 3, true, 0, false},
        Expected{"{INTERVAL '1:2:3.5' HOUR TO SECOND(4)}", true, INTERVAL_HOUR_TO_SECOND, "1:2:3.5", false, 2,
                 false, 4, true},
        Expected{"INTERVAL '10.5' SECOND(2,3)", true, INTERVAL_SECOND, "10.5", false, 2, true, 3, true},
        Expected{"INTERVAL '10' SECOND", true, INTERVAL_SECOND, "10", false, 2, false, 6, false},
        Expected{"INTERVAL '1' DAY(2) TO HOUR(3)", true, INTERVAL_DAY_TO_HOUR, "1", false, 2, true, 0, false},
        Expected{"INTERVAL '1' DAY(5) TO SECOND", true, INTERVAL_DAY_TO_SECOND, "1", false, 5, true, 6,
                 false},
        Expected{"INTERVAL '1' SECOND TO MINUTE", true, INTERVAL_SECOND, "1", false, 2, false, 6, false},
        Expected{"INTERVAL '1' MONTH TO DAY", true, INTERVAL_NONE, "1", false, 2, false, 0, false},
        Expected{"INTERVAL '1' YEAR TO SECOND", true, INTERVAL_NONE, "1", false, 2, false, 6, false},
        Expected{"INTERVAL '1' DAY x", true, INTERVAL_DAY, "1", false, 2, false, 0, false},
        Expected{"INTERVAL+'7'\tMINUTE", true, INTERVAL_MINUTE, "7", false, 2, false, 0, false},
        Expected{"INTERVAL 'it''s' DAY", true, INTERVAL_DAY, "it''s", false, 2, false, 0, false},
        Expected{"INTERVAL '1' YEARS", true, INTERVAL_YEAR, "1", false, 2, false, 0, false},
        Expected{"", true, INTERVAL_NONE, "", false, 2, false, 6, false},
        Expected{" \t ", true, INTERVAL_NONE, "", false, 2, false, 6, false}, Refused("INTERVAL '1' DAY TO"),
        Refused("{INTERVAL '1' DAY"), Refused("'1' DAY"), Refused("INTERVAL 1 DAY"),
        Refused("INTERVAL '1' DAY(3"), Refused("\nINTERVAL '1' DAY"), Refused("INTERVAL '1 DAY"),
        Refused("INTERVAL '1' . DAY")));

TEST(IntervalParserTest, EachParseStartsFromTheResetRecord)
{
    IntervalParser parser;
    IntervalData data;
    ASSERT_TRUE(parser.Parse("interval -'5' day(3)", data));
    // The list holds the outcome of the latest parse alone, so it has one entry after each call,
    // also on success.
    ASSERT_EQ(1u, parser.GetErrorMessages().size());
    EXPECT_EQ(orlek_wstring("SUCCESS"), parser.GetErrorMessages()[0]);

    ASSERT_FALSE(parser.Parse("INTERVAL '1' DAY TO", data));
    ASSERT_EQ(1u, parser.GetErrorMessages().size());
    EXPECT_EQ(orlek_wstring("syntax error"), parser.GetErrorMessages()[0]);
    // The first parse set the sign and the kind; the failed one leaves neither behind.
    EXPECT_FALSE(data.m_isNegative);
    EXPECT_EQ(INTERVAL_NONE, data.m_type);

    ASSERT_TRUE(parser.Parse("", data));
    EXPECT_EQ(INTERVAL_NONE, data.m_type);
    EXPECT_TRUE(data.m_value.empty());
    EXPECT_EQ(2, data.m_leadingPrecision);
    EXPECT_EQ(6, data.m_fractionalPrecision);
    // The parser refers to the caller's record instead of keeping a copy, so the record must still
    // exist when this is called.
    EXPECT_EQ(&data, &parser.GetIntervalData());
}

// A newline is kept inside the quotes and accepted after the literal, while one before it is
// refused in the table above.
TEST(IntervalParserTest, NewlinesInsideTheStringBelongToTheValue)
{
    IntervalParser parser;
    IntervalData data;
    ASSERT_TRUE(parser.Parse("INTERVAL '1\n2' DAY\n", data));
    EXPECT_EQ("1\n2", data.m_value);
    EXPECT_EQ(INTERVAL_DAY, data.m_type);
}

}  // namespace
