/*
 * Checks three layers of diagnostics against each other: the SQLSTATE text of a numeric state, the
 * error table that gives an error type its state and message key, and the exceptions built from
 * those rows. The expected values are written out here, so renumbering a state or moving a table
 * row fails a test even when the library stays consistent with itself. Error types double as
 * indexes into the table, which is why its order is checked along with its contents. Invalid
 * numbers must end the process with an assertion, and this is checked with death tests.
 */
#include "Support/SQLState.h"
#include "Support/SupportError.h"
#include "Support/SupportExceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Orlek::Support;

// Samples fixed pairs first, then walks the whole range, so a shifted table is caught by the
// samples and a duplicated or malformed entry by the walk.
TEST(SQLStateTest, StateTable)
{
    // Both ends of the range are included, 0 and 106, so a table moved by one entry cannot match.
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "01000"},  {4, "01004"},  {14, "01S09"}, {15, "07001"}, {20, "07S01"},  {42, "24000"},
        {49, "3C000"}, {63, "HY000"}, {73, "HY013"}, {82, "HY024"}, {101, "HYC00"}, {106, "IM009"}};
    for (const auto& c : cases)
    {
        const SQLState state(static_cast<DiagState>(c.first));
        EXPECT_STREQ(c.second, state.c_str()) << c.first;
        EXPECT_TRUE(state.IsSet());
        // A state built from its number must equal one built from the five-character text, so both
        // constructors have to store the same thing.
        EXPECT_TRUE(state == SQLState(c.second));
    }
    // Every state has a distinct five-character SQLSTATE.
    std::vector<std::string> seen;
    // The bounds are inclusive. With the first state at 0 and the last at 106, the walk makes 107
    // texts.
    for (int value = FIRST_WARNING; value <= LAST_ERROR; ++value)
    {
        const std::string text = SQLState(static_cast<DiagState>(value)).c_str();
        EXPECT_EQ(5u, text.size()) << value;
        // Comparing with the texts already seen covers each pair once, and the message names the
        // later state of a clashing pair.
        for (const std::string& other : seen)
        {
            EXPECT_NE(other, text) << value;
        }
        seen.push_back(text);
    }
    EXPECT_EQ(107u, seen.size());
}

// Pins the object's layout as well as its behaviour, since the first eight bytes are read straight
// from memory.
TEST(SQLStateTest, ValueSemantics)
{
    SQLState state(DIAG_INVALID_CURSOR_STATE);
    char bytes[8];
    std::memcpy(bytes, &state, sizeof(bytes));
    // Five characters and three zero bytes are expected. memcmp is needed because a string
    // comparison would stop at the first zero and leave the padding unchecked.
    EXPECT_EQ(0, std::memcmp(bytes, "24000\0\0\0", 8));
    SQLState copy = state;
    EXPECT_TRUE(copy == state);
    copy.Clear();
    EXPECT_FALSE(copy.IsSet());
    EXPECT_FALSE(SQLState().IsSet());
    // The statement of a death test runs in a child process, so the assertion ends that child and
    // this test goes on.
    EXPECT_DEATH(SQLState{DIAG_INVALID}, "Assertion Failed");
    // 107 is one past the last state, so this hits the upper bound exactly.
    EXPECT_DEATH(SQLState{static_cast<DiagState>(107)}, "LAST_ERROR >= in_diagState");
}

// Walks the table with one running number that is at once the expected type, the row index and, at
// the end, the row count. Inserting a type means adding its key at the right place and raising the
// first type of each later group.
TEST(SupportErrorTest, TableRows)
{
    // (state, first type, keys in type order) per group of the table.
    struct Group
    {
        DiagState m_state;
        // Stated by hand so that a key missing from an earlier group is reported at the next
        // group's start.
        int m_firstType;
        std::vector<const char*> m_keys;
    };
    // Groups follow type order, not state order. State 63 therefore appears twice: types 30 to 56
    // and 60 to 75 share it, with 57 to 59 belonging to other states between them.
    const std::vector<Group> groups = {
        {DiagState(4), 0, {"StrRightTrunc"}},
        {DiagState(12), 1, {"FractionalTrunc"}},
        {DiagState(18), 2, {"RestrictedDataTypeAttrViolation", "InvalidMultiFieldIntervalConversion"}},
        {DiagState(30), 4, {"StrRightTruncErr"}},
        {DiagState(32), 5, {"NumericValOutOfRange"}},
        {DiagState(33),
         6,
         {"InvalidDatetimeFormat", "InvalidDateFormat", "InvalidTimeFormat", "InvalidTimestampFormat",
          "InvalidDatetimeValue", "InvalidDateValue", "InvalidTimeValue", "InvalidTimestampValue",
          "InvalidYearMonthIntervalValue", "InvalidDayHourIntervalValue", "InvalidDayMinuteIntervalValue",
          "InvalidDaySecondIntervalValue", "InvalidHourMinuteIntervalValue", "InvalidHourSecondIntervalValue",
          "InvalidMinuteSecondIntervalValue", "InvalidSecondIntervalValue",
          "InvalidSingleFieldIntervalValue"}},
        {DiagState(34), 23, {"IntervalArithOverflow", "DatetimeFieldOverflow"}},
        {DiagState(36),
         25,
         {"IntervalFieldOverflow", "LeadingPrecisionExceeded", "FractionalPrecisionExceeded"}},
        {DiagState(37), 28, {"InvalidCharValForCast", "InvalidGuidValue"}},
        {DiagState(63),
         30,
         {"ConvInvalidData",
          "ConvLogicError",
          "InvalidArgument",
          "InvalidArgumentParam",
          "InvalidOperation",
          "DataConvAlgorithmError",
          "DataConvNotSupported",
          "DataConvAlgorithmNotSupported",
          "ErrSemaphoreMaxValue",
          "ErrSemaphoreInit",
          "TDWTypeNotFoundForCType",
          "TDWNumericArithmeticError",
          "TDWNumericOperationOnInvalid",
          "TDWNumericStringError",
          "TDWNumericValueError",
          "TDWNumericOutOfRangeError",
          "TDWTypeNotFoundForSqlType",
          "UnexpectedBufferEnd",
          "DetectedBufferDescriptorLoop",
          "CannotGenerateHandle",
          "WarningListenerNotValid",
          "PrecLessThanZero",
          "MaxPrecisionExceeded",
          "ScaleLessThanZero",
          "HandleInsertionFailed",
          "SQLTDWTypeNotSupported",
          "SQLTypeNotSupported"}},
        {DiagState(66), 57, {"InvalidParamSqlDataType"}},
        {DiagState(73), 58, {"OutOfMemoryError", "OutOfMemToSerialize"}},
        {DiagState(63),
         60,
         {"IntegratedSecurityAuthFailed", "FailedToAcquireCredentials", "GSSAPILoadFailed",
          "ThreadImpersonationFailed", "FailedToGetUsername", "SecurityContextInProgress", "NoSecurityAPI",
          "InvalidNumeric", "LibLoadErr", "LibFunctLoadErr", "SwapFileEncryptErr", "SwapLimitErr",
          "SwapWriteError", "InvalidConnStr", "CheckValidityFailed", "ICUError"}},
    };
    int expectedType = 0;
    for (const Group& group : groups)
    {
        // The group for state 33 starts at 6 and has 17 keys, so the next must start at 23. ASSERT
        // stops the test here because after one slip the remaining rows would be compared with the
        // wrong keys.
        ASSERT_EQ(expectedType, group.m_firstType);
        for (const char* key : group.m_keys)
        {
            const SupportErrorRecord& row = SupportError::s_errorTable[expectedType];
            // The row repeats its own index, which shows that looking a type up by position finds
            // the right record.
            EXPECT_EQ(expectedType, row.m_errType);
            EXPECT_EQ(group.m_state, row.m_diagState) << key;
            EXPECT_STREQ(key, row.m_msgKey);

            const SupportError error(static_cast<SupportErrorType>(expectedType));
            EXPECT_EQ(group.m_state, error.GetDiagState());
            EXPECT_EQ(key, error.GetMsgKey().GetAsAnsiString(ENC_UTF8));
            // Row and column are -1, meaning unknown, when only a type is given.
            EXPECT_EQ(-1, error.GetRowNumber());
            EXPECT_EQ(-1, error.GetColNumber());
            ++expectedType;
        }
    }
    EXPECT_EQ(76, expectedType);
    // The maximum is the last valid type, not a count: 76 rows end at type 75.
    EXPECT_EQ(75, SI_ERR_MAX);
    EXPECT_STREQ("InvalidArgument", SI_EK_INVALID_ARG);
    EXPECT_STREQ("InvalidOperation", SI_EK_INVALID_OPR);
    // Both neighbours of the valid range are refused, 76 above and -1 below, before either could
    // be used as an index.
    EXPECT_DEATH(SupportError{static_cast<SupportErrorType>(76)}, "in_errType <= SI_ERR_MAX");
    EXPECT_DEATH(SupportError{static_cast<SupportErrorType>(-1)}, "in_errType >= SI_ERR_MIN");
}

TEST(SupportErrorTest, ExceptionClasses)
{
    try
    {
        // The macro turns its argument into text, so in_value needs no declaration here.
        ORLEK_THROW_INVALID_ARGUMENT(in_value);
    }
    catch (const SupportException&)
    {
        // Handlers are tried in order, so this one has to stand first: if InvalidArgumentException
        // were derived from SupportException, it would be caught here and fail the test.
        FAIL() << "InvalidArgumentException is no SupportException";
    }
    catch (const InvalidArgumentException& e)
    {
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
        EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
        EXPECT_EQ("InvalidArgumentParam", e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8));
        // The parameters are the argument's name, the source file and the line, in that order. The
        // file is searched for by its name alone, as the build decides the path before it.
        ASSERT_EQ(3u, e.GetMessageParams().size());
        EXPECT_EQ("in_value", e.GetMessageParams()[0].GetAsAnsiString(ENC_UTF8));
        EXPECT_NE(std::string::npos,
                  e.GetMessageParams()[1].GetAsAnsiString(ENC_UTF8).find("DiagStateTest.cpp"));
        EXPECT_LT(0, std::stoi(e.GetMessageParams()[2].GetAsAnsiString(ENC_UTF8)));
    }
    try
    {
        ORLEK_THROW_INVALID_OPERATION();
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_EQ("InvalidOperation", e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8));
        // GoogleTest compiles the body of a TEST into a method called TestBody, and that is the
        // function name the macro records.
        EXPECT_EQ("TestBody", e.GetMessageParams()[0].GetAsAnsiString(ENC_UTF8));
    }

    const BadScaleException scale{SupportError(SI_ERR_SCALE_LESS_THAN_ZERO)};
    // Binding the reference compiles only while BadScaleException derives publicly from
    // SupportException.
    const SupportException& asSupport = scale;
    EXPECT_EQ(DIAG_GENERAL_ERROR, asSupport.GetStateKey());
    EXPECT_FALSE(asSupport.HasMessageParams());

    const SupportException typed{SupportError(SI_ERR_OUT_OF_MEMORY)};
    // The state comes from the table row of the error type, here 73, not from a general default.
    EXPECT_EQ(DIAG_MEMORY_MANAGEMENT_ERROR, typed.GetStateKey());

    const NumberConversionOutOfRangeException range(orlek_wstring("NumericValOutOfRange"),
                                                    {orlek_wstring("9")});
    const ProductException& product = range;
    // Built from a bare key, the exception takes the general state 63, although the table row with
    // this same key has state 32. No lookup by key takes place.
    EXPECT_EQ(DIAG_GENERAL_ERROR, product.GetStateKey());
    EXPECT_EQ(SUPPORT_ERROR, product.GetComponentId());
    EXPECT_EQ(-1, product.GetRowNumber());

    // An explicit state and component win over the table: the row for this error has state 63, but
    // the exception reports 42.
    const InvalidOperationException custom(DIAG_INVALID_CURSOR_STATE, ODBC_ERROR,
                                           SupportError(SI_ERR_INVALID_OPR), {});
    EXPECT_EQ(DIAG_INVALID_CURSOR_STATE, custom.GetStateKey());
    EXPECT_EQ(ODBC_ERROR, custom.GetComponentId());
}
