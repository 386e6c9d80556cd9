/*
 * Checks how the outcome of a data conversion reaches the caller, as a posted warning, a posted
 * error or an exception, and tests the helpers that size and format interval text and strip signs.
 * Check takes the listener, the column, the row and a flag that asks for errors to be thrown. It
 * returns false for a warning and true for an error it posted. The recording listener keeps its
 * posts in order, so the tests read them by index, and later indexes depend on the earlier calls.
 */
#include "TypedTestSupport.h"

#include "Support/ConversionResult.h"
#include "Support/ConversionUtilities.h"
#include "Support/IntervalCharSize.h"
#include "Support/MultiRowsConversionListener.h"
#include "Support/SupportExceptions.h"

#include <cstring>

using namespace Orlek::Support;
using namespace TypedTest;

namespace
{

TEST(ConversionResultTest, TruncationIsAlwaysAPostedWarning)
{
    RecordingWarningListener listener;
    // The flag asks for a throw, but a truncation warning is posted all the same and the result is
    // false.
    EXPECT_FALSE(MAKE_STRING_TRUNCATION().Check(listener, 2, 7, true));
    ASSERT_EQ(1u, listener.m_posted.size());
    const Posted& posted = listener.m_posted[0];
    EXPECT_TRUE(posted.isWarning);
    EXPECT_EQ(DIAG_STR_RIGHT_TRUNC_WARNING, posted.diagState);
    EXPECT_STREQ("01004", SQLState(static_cast<DiagState>(posted.diagState)).c_str());
    EXPECT_EQ(SUPPORT_ERROR, posted.componentId);
    EXPECT_EQ("StrRightTrunc", posted.key);
    EXPECT_EQ(7, posted.row);
    EXPECT_EQ(2, posted.column);
}

// The same error takes both ways: with the flag set it is thrown and nothing is posted, with the
// flag clear it is posted and Check returns true.
TEST(ConversionResultTest, ErrorsAreThrownOrPosted)
{
    RecordingWarningListener listener;
    const ErrorException e =
        Catch<ErrorException>([&listener]() { MAKE_STRING_TRUNCATION_ERR().Check(listener, 1, 1, true); });
    EXPECT_EQ(DIAG_STR_RIGHT_TRUNC, e.GetStateKey());
    EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
    EXPECT_EQ("StrRightTruncErr", Narrow(e.GetMessageKeyOrText()));
    EXPECT_TRUE(listener.m_posted.empty());

    EXPECT_TRUE(MAKE_STRING_TRUNCATION_ERR().Check(listener, 1, 1, false));
    ASSERT_EQ(1u, listener.m_posted.size());
    EXPECT_FALSE(listener.m_posted[0].isWarning);
    EXPECT_EQ(DIAG_STR_RIGHT_TRUNC, listener.m_posted[0].diagState);

    EXPECT_TRUE(MAKE_INVALID_FRACTIONAL_PRECISION().Check(listener, 1, 1, false));
    // Index 1, because the listener still holds the truncation error at index 0. Each Check below
    // adds one more entry.
    EXPECT_EQ(DIAG_INTERVAL_FIELD_OVERFLOW, listener.m_posted[1].diagState);
    EXPECT_EQ("InvalidFractionalPrecision", listener.m_posted[1].key);

    EXPECT_TRUE(MAKE_INDICATOR_VAR_NOT_SUPPLIED().Check(listener, 1, 1, false));
    EXPECT_EQ(DIAG_INDICATOR_VAR_REQUIRED, listener.m_posted[2].diagState);
    EXPECT_EQ(ODBC_ERROR, listener.m_posted[2].componentId);
    EXPECT_EQ("NullIndPtrNotSupplied", listener.m_posted[2].key);
}

TEST(ConversionResultTest, OutOfRangeNamesColumnAndRow)
{
    RecordingWarningListener listener;
    EXPECT_TRUE(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_LARGE).Check(listener, 2, 7, false));
    // A column or row of 0 means the position is not known and is reported as the text Unknown.
    // The two are replaced independently: column 3 with row 0 gives 3 and Unknown in the exception
    // below.
    EXPECT_TRUE(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_SMALL).Check(listener, 0, 0, false));
    ASSERT_EQ(2u, listener.m_posted.size());
    EXPECT_EQ(DIAG_NUMERIC_VAL_OUT_OF_RANGE, listener.m_posted[0].diagState);
    EXPECT_EQ((std::vector<std::string>{"2", "7"}), listener.m_posted[0].params);
    EXPECT_STREQ("22003", SQLState(static_cast<DiagState>(listener.m_posted[1].diagState)).c_str());
    EXPECT_EQ("NumericValOutOfRange", listener.m_posted[1].key);
    EXPECT_EQ((std::vector<std::string>{"Unknown", "Unknown"}), listener.m_posted[1].params);

    const ErrorException e = Catch<ErrorException>(
        [&listener]() { MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID).Check(listener, 3, 0, true); });
    EXPECT_EQ((std::vector<std::string>{"3", "Unknown"}), Params(e));
}

TEST(ConversionResultTest, RetrievalErrorAlwaysThrows)
{
    RecordingWarningListener listener;
    // The flag is false, which lets other errors be posted, yet this one is thrown regardless.
    const SupportException e =
        Catch<SupportException>([&listener]() { MAKE_RETRIEVAL_ERROR().Check(listener, 1, 1, false); });
    EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
    EXPECT_EQ("DataConvAlgorithmError", Narrow(e.GetMessageKeyOrText()));
}

TEST(ConversionResultTest, SpecifiedAccessors)
{
    // The MAKE form returns a reference to a shared object, so two calls with the same specifier
    // give the same address.
    EXPECT_EQ(&MAKE_FRACTIONAL_TRUNCATION(TCFT_ROUNDED_DOWN), &MAKE_FRACTIONAL_TRUNCATION(TCFT_ROUNDED_DOWN));
    EXPECT_EQ(TCFT_ROUNDED_DOWN,
              MAKE_FRACTIONAL_TRUNCATION(TCFT_ROUNDED_DOWN).GetFractionalTruncationSpecifier());
    // The value 3 is cast in to get past the type check of the enumeration. It must be refused by
    // an exception whose first parameter names the argument.
    const InvalidArgumentException e = Catch<InvalidArgumentException>(
        []() { MAKE_FRACTIONAL_TRUNCATION(static_cast<TypeConversionFractionalTruncationSpecifier>(3)); });
    EXPECT_EQ("in_fractionalTruncationInfo", Params(e).at(0));
    EXPECT_THROW(NUMERIC_OUT_OF_RANGE_CONV_RESULT(static_cast<TypeConversionOverflowSpecifier>(7)),
                 InvalidArgumentException);

    // The CONV_RESULT form hands out a separate object that the AutoPtr owns, with the same
    // content as the shared one but another address.
    AutoPtr<ConversionResult> copy = INTERVAL_FIELD_OVERFLOW_CONV_RESULT(TCO_TOO_SMALL);
    EXPECT_NE(&MAKE_INTERVAL_FIELD_OVERFLOW(TCO_TOO_SMALL), copy.Get());
    EXPECT_EQ(TCO_TOO_SMALL, copy->GetOverflowSpecifier());
    EXPECT_EQ("IntervalFieldOverflow", Narrow(copy->GetMessageKey()));
}

TEST(ConversionResultTest, CustomStateUsesItsLiteralSqlState)
{
    RecordingWarningListener listener;
    const ConversionResult custom(orlek_wstring("Ready text"), SQLState("HY123"), SUPPORT_ERROR, true);
    EXPECT_TRUE(custom.Check(listener, 4, 5, false));
    ASSERT_EQ(1u, listener.m_posted.size());
    // With a literal SQLSTATE the text is taken as ready to show, so the listener records the
    // message itself where other posts have a message key.
    EXPECT_TRUE(listener.m_posted[0].isPreformatted);
    EXPECT_EQ("HY123", listener.m_posted[0].sqlState);
    EXPECT_EQ("Ready text", listener.m_posted[0].key);
}

TEST(MultiRowsConversionListenerTest, RemembersRows)
{
    RecordingWarningListener warnings;
    uint64_t row = 5;
    // The listener follows the row variable itself, not its value at this moment, so setting row
    // to 6 below moves the next post to row 6. The column is given as 0 and reported as 1.
    MultiRowsConversionListener listener(0, row, warnings);
    listener.Post(MAKE_STRING_TRUNCATION());
    row = 6;
    // An error posted through this listener is recorded and not thrown. Its row goes into the
    // error set only, as the truncation's row went into the warning set only.
    listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_LARGE));
    EXPECT_EQ(std::set<uint64_t>{5}, listener.GetWarningRows());
    EXPECT_EQ(std::set<uint64_t>{6}, listener.GetErrorRows());
    ASSERT_EQ(2u, warnings.m_posted.size());
    EXPECT_EQ(1, warnings.m_posted[0].column);
    EXPECT_EQ((std::vector<std::string>{"1", "6"}), warnings.m_posted[1].params);
    listener.Reset();
    EXPECT_TRUE(listener.GetWarningRows().empty());
    EXPECT_TRUE(listener.GetErrorRows().empty());
}

TEST(ConversionUtilitiesTest, IntervalCharacterSizes)
{
    // Each size counts a sign, the fields, their separators and the terminator. "-DD HH:MM:SS" has
    // 12 characters, so 13. A fraction of 6 digits adds a point and the digits, 7 more, so 20.
    EXPECT_EQ(13u, ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_DAY_TO_SECOND>(2, 0));
    EXPECT_EQ(20u, ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_DAY_TO_SECOND>(2, 6));
    // "-SS.FFF" and the terminator.
    EXPECT_EQ(8u, ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_SECOND>(2, 3));
    // A sign, 9 digits and the terminator make 11: the second argument, the fraction's precision,
    // does not count for a type without seconds.
    EXPECT_EQ(11u, ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_YEAR>(9, 5));
    EXPECT_EQ(7u, ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_YEAR_TO_MONTH>(2, 0));
    EXPECT_EQ(10u, ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_DAY_TO_MINUTE>(2, 0));
    // "-HH:MM:SS.FFF" has 13 characters, and the terminator makes 14.
    EXPECT_EQ(14u, ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_HOUR_TO_SECOND>(2, 3));
    EXPECT_EQ(7u, ComputeCIntervalToSqlCharSize<TDW_C_INTERVAL_MINUTE_TO_SECOND>(2, 0));
}

// The field is written against the end of the buffer, and the returned pointer shows where it
// begins. With a length of 4, "7" starts at index 2 and "-07" at index 0, both with the terminator
// at index 3. A value with more digits than the leading precision, such as 123 with 2, is neither
// cut nor padded.
TEST(ConversionUtilitiesTest, LeadingIntervalField)
{
    struct Case
    {
        uint32_t value;
        bool negative;
        uint64_t leading;
        bool pad;
        const char* expected;
    };
    for (const Case& c :
         {Case{7, false, 2, false, "7"}, Case{7, false, 2, true, "07"}, Case{7, true, 2, false, "-7"},
          Case{7, true, 2, true, "-07"}, Case{123, false, 2, false, "123"}, Case{123, false, 2, true, "123"},
          Case{5, true, 3, true, "-005"}})
    {
        ConversionUtilities::s_padIntervalLeadingField = c.pad;
        char buffer[8];
        // Filled with a visible character, so that a missing terminator cannot pass as a zero that
        // was there by chance.
        std::memset(buffer, 'x', sizeof(buffer));
        // Room for the sign, the leading digits and the terminator: 1 + 3 + 1 = 5, or 1 + 2 + 1 =
        // 4.
        const uint16_t length = c.leading == 3 ? 5 : 4;
        const char* field =
            ConversionUtilities::GetLeadingIntervalField(c.value, c.negative, c.leading, buffer, length);
        EXPECT_STREQ(c.expected, field);
        EXPECT_EQ(buffer + length - 1, field + std::strlen(field));
    }
    // The switch is static and shared by the whole process, so it is turned off again for the
    // tests that follow.
    ConversionUtilities::s_padIntervalLeadingField = false;
}

TEST(ConversionUtilitiesTest, LTrimAndGetSign)
{
    // Both arguments are changed in place: the pointer moves past the two blanks and the minus,
    // and the length drops from 5 to 2. The result is false for a minus and true otherwise.
    const char* text = "  -12";
    size_t length = 5;
    EXPECT_FALSE(ConversionUtilities::LTrimAndGetSign(text, length));
    EXPECT_EQ(std::string("12"), std::string(text, length));

    text = "+5";
    length = 2;
    EXPECT_TRUE(ConversionUtilities::LTrimAndGetSign(text, length));
    EXPECT_EQ(std::string("5"), std::string(text, length));

    // Only blanks are trimmed. The tab stays in front, so the minus behind it is not seen as a
    // sign, the result is true and the pointer does not move.
    const char* tab = "\t-1";
    text = tab;
    length = 3;
    EXPECT_TRUE(ConversionUtilities::LTrimAndGetSign(text, length));
    EXPECT_EQ(tab, text);

    text = "   ";
    length = 3;
    EXPECT_TRUE(ConversionUtilities::LTrimAndGetSign(text, length));
    EXPECT_EQ(0u, length);
}

TEST(ConversionUtilitiesTest, CheckConversionResultUnsafeThrowsErrors)
{
    RecordingWarningListener listener;
    AutoPtr<ConversionResult> truncation = STRING_TRUNCATION_CONV_RESULT();
    // Takes no flag: a warning is posted and gives false, while an error is thrown.
    EXPECT_FALSE(ConversionUtilities::CheckConversionResultUnsafe(&listener, truncation.Get(), 1, 1));
    AutoPtr<ConversionResult> invalid = INVALID_CHAR_VAL_FOR_CAST();
    EXPECT_THROW(ConversionUtilities::CheckConversionResultUnsafe(&listener, invalid.Get(), 1, 1),
                 ErrorException);
}

}  // namespace
