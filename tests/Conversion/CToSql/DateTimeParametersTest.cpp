// C DATE, TIME, TIMESTAMP and GUID converted into SQL text and into SQL dates, times, timestamps and GUIDs.
#include "CToSqlTestSupport.h"

#include "Conversion/CToSql/CToSqlDateTimeRules.h"
#include "Support/ConversionUtilities.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdio>
#include <ctime>

using namespace CToSqlTest;

namespace
{

// Checks how C date, time, timestamp and GUID structures become SQL text or SQL structures. The
// helpers turn a structure into the raw bytes a Binding takes as its source, and tables of cases
// pair those bytes with a column shape, the expected outcome and the expected value. Dates, times
// and GUIDs that do not fit a text column give 22003 and timestamps give 22001, while impossible
// dates and times give 22008. Two process-wide switches decide whether zero fractions are written,
// so a test that changes one restores it through ScopedSwitch.
const SqlShape NONE = SqlShape();

// Sets one of the process-wide fraction switches for a test.
class ScopedSwitch
{
public:
    // The old value is saved by the initializers, before the body overwrites the switch.
    ScopedSwitch(bool& io_switch, bool in_value) : m_switch(io_switch), m_saved(io_switch)
    {
        io_switch = in_value;
    }
    // Runs on each way out of the scope, a failed assertion included, so later tests see the old
    // setting.
    ~ScopedSwitch() { m_switch = m_saved; }

private:
    // A reference to the switch itself, which therefore has to outlive this object.
    bool& m_switch;
    bool m_saved;
};

// No range check here, so tests can build impossible dates such as month 13.
std::string Date(SQLSMALLINT in_year, SQLUSMALLINT in_month, SQLUSMALLINT in_day)
{
    SQL_DATE_STRUCT value = {in_year, in_month, in_day};
    return Raw(value);
}

std::string Time(SQLUSMALLINT in_hour, SQLUSMALLINT in_minute, SQLUSMALLINT in_second)
{
    SQL_TIME_STRUCT value = {in_hour, in_minute, in_second};
    return Raw(value);
}

// The fraction is in nanoseconds: 120000000 is .12 of a second.
std::string Stamp(SQLSMALLINT in_year, SQLUSMALLINT in_month, SQLUSMALLINT in_day, SQLUSMALLINT in_hour,
                  SQLUSMALLINT in_minute, SQLUSMALLINT in_second, SQLUINTEGER in_fraction)
{
    SQL_TIMESTAMP_STRUCT value = {in_year, in_month, in_day, in_hour, in_minute, in_second, in_fraction};
    return Raw(value);
}

// In the text form the first two bytes of the last array make up the fourth group and the other
// six the fifth: 0123-456789ABCDEF.
std::string Guid()
{
    SQLGUID value = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    return Raw(value);
}

// Text is never shortened: a date needs its 10 characters and a time its 8, so columns of 9 and 7
// fail with 22003. Day checks know leap years: February 29 passes for 2024 and gives 22008 for
// 2023. A negative year keeps four digits after its sign, as in -0044.
TEST(DateTimeParameterTest, DateAndTimeText)
{
    // The row that asks for three time digits relies on the zero-fraction switch being off, and so
    // expects none.
    const ParameterCase cases[] = {
        {"date", SQL_C_TYPE_DATE, SQL_VARCHAR, Shape(20), Date(2024, 2, 29), "", "2024-02-29"},
        {"date too long", SQL_C_TYPE_DATE, SQL_VARCHAR, Shape(8), Date(2024, 2, 29), "22003 invalid",
         nullptr},
        {"negative year", SQL_C_TYPE_DATE, SQL_VARCHAR, Shape(20), Date(-44, 3, 15), "", "-0044-03-15"},
        {"month 13", SQL_C_TYPE_DATE, SQL_VARCHAR, Shape(20), Date(2024, 13, 1), "22008", nullptr},
        {"February 30", SQL_C_TYPE_DATE, SQL_WVARCHAR, Shape(20), Date(2023, 2, 29), "22008", nullptr},
        {"wide date", SQL_C_TYPE_DATE, SQL_WVARCHAR, Shape(20), Date(2024, 2, 29), "", "2024-02-29"},
        {"wide date too long", SQL_C_TYPE_DATE, SQL_WCHAR, Shape(9), Date(2024, 2, 29), "22003 invalid",
         nullptr},
        {"time", SQL_C_TYPE_TIME, SQL_VARCHAR, Shape(20), Time(10, 20, 30), "", "10:20:30"},
        {"time, three digits, switch off", SQL_C_TYPE_TIME, SQL_VARCHAR, Shape(20), Time(10, 20, 30), "",
         "10:20:30", CMeta(3)},
        {"hour 24", SQL_C_TYPE_TIME, SQL_VARCHAR, Shape(20), Time(24, 0, 0), "22008", nullptr},
        {"time too long", SQL_C_TYPE_TIME, SQL_CHAR, Shape(7), Time(10, 20, 30), "22003 invalid", nullptr},
        {"wide time", SQL_C_TYPE_TIME, SQL_WCHAR, Shape(20), Time(1, 2, 3), "", "01:02:03"},
    };
    for (const ParameterCase& c : cases)
    {
        CheckParameter(c);
    }
}

// With the switch on, the digits asked for are written as far as the column has room, and losing
// some is not reported. Of the 12 characters of 10:20:30.000, a column of 11 keeps two zeros. A
// column of 9 has room for the point but no digit after it, so the point goes as well.
TEST(DateTimeParameterTest, KeptZeroTimeFractions)
{
    // Has to be a named object: a temporary would restore the switch at the end of this line,
    // before the cases run.
    const ScopedSwitch keep(ConversionUtilities::s_keepZeroTimeFraction, true);
    const ParameterCase cases[] = {
        {"three digits", SQL_C_TYPE_TIME, SQL_VARCHAR, Shape(20), Time(10, 20, 30), "", "10:20:30.000",
         CMeta(3)},
        {"one digit", SQL_C_TYPE_TIME, SQL_VARCHAR, Shape(20), Time(10, 20, 30), "", "10:20:30.0", CMeta(1)},
        {"no digits asked", SQL_C_TYPE_TIME, SQL_VARCHAR, Shape(20), Time(10, 20, 30), "", "10:20:30",
         CMeta(0)},
        {"room for two of three", SQL_C_TYPE_TIME, SQL_VARCHAR, Shape(11), Time(10, 20, 30), "",
         "10:20:30.00", CMeta(3)},
        {"room for no digit", SQL_C_TYPE_TIME, SQL_VARCHAR, Shape(9), Time(10, 20, 30), "", "10:20:30",
         CMeta(3)},
        {"room for no point", SQL_C_TYPE_TIME, SQL_VARCHAR, Shape(8), Time(10, 20, 30), "", "10:20:30",
         CMeta(3)},
        {"wide, three digits", SQL_C_TYPE_TIME, SQL_WVARCHAR, Shape(20), Time(10, 20, 30), "", "10:20:30.000",
         CMeta(3)},
    };
    for (const ParameterCase& c : cases)
    {
        CheckParameter(c);
    }
}

// Unlike a time, a timestamp is never cut to fit: 23 characters into 20 give 22001. A fraction of
// .12 needs two digits, so one digit gives 22015, yet asking for none drops the fraction without a
// message. Length is checked before precision: with one digit the text is 21 characters, too long
// for 20 and also too coarse, and 22001 wins.
TEST(DateTimeParameterTest, TimestampText)
{
    const std::string stamp = Stamp(2024, 1, 2, 3, 4, 5, 120000000);
    // In CMeta the first number is the digits of a C time and the second those of a C timestamp,
    // so these rows pass -1 for the first.
    const ParameterCase cases[] = {
        {"three digits", SQL_C_TYPE_TIMESTAMP, SQL_VARCHAR, Shape(100), stamp, "", "2024-01-02 03:04:05.120",
         CMeta(-1, 3)},
        {"two digits", SQL_C_TYPE_TIMESTAMP, SQL_VARCHAR, Shape(100), stamp, "", "2024-01-02 03:04:05.12",
         CMeta(-1, 2)},
        {"one digit too few", SQL_C_TYPE_TIMESTAMP, SQL_VARCHAR, Shape(100), stamp, "22015 fraction", nullptr,
         CMeta(-1, 1)},
        {"no digits", SQL_C_TYPE_TIMESTAMP, SQL_VARCHAR, Shape(100), stamp, "", "2024-01-02 03:04:05",
         CMeta(-1, 0)},
        {"zero fraction dropped", SQL_C_TYPE_TIMESTAMP, SQL_VARCHAR, Shape(100),
         Stamp(2024, 1, 2, 3, 4, 5, 0), "", "2024-01-02 03:04:05", CMeta(-1, 3)},
        {"never cut", SQL_C_TYPE_TIMESTAMP, SQL_VARCHAR, Shape(20), stamp, "22001", nullptr, CMeta(-1, 3)},
        {"too long before too fine", SQL_C_TYPE_TIMESTAMP, SQL_VARCHAR, Shape(20), stamp, "22001", nullptr,
         CMeta(-1, 1)},
        {"wide never cut", SQL_C_TYPE_TIMESTAMP, SQL_WVARCHAR, Shape(20), stamp, "22001", nullptr,
         CMeta(-1, 3)},
        {"wide", SQL_C_TYPE_TIMESTAMP, SQL_WVARCHAR, Shape(100), stamp, "", "2024-01-02 03:04:05.12000",
         CMeta(-1, 5)},
        {"month 13", SQL_C_TYPE_TIMESTAMP, SQL_VARCHAR, Shape(100), Stamp(2024, 13, 2, 3, 4, 5, 0), "22008",
         nullptr},
        {"negative year", SQL_C_TYPE_TIMESTAMP, SQL_CHAR, Shape(100), Stamp(-1, 1, 2, 3, 4, 5, 0), "",
         "-0001-01-02 03:04:05"},
    };
    for (const ParameterCase& c : cases)
    {
        CheckParameter(c);
    }
    // Set only after the loop, because the table contains a row that expects a zero fraction to be
    // dropped.
    const ScopedSwitch keep(ConversionUtilities::s_keepZeroTimestampFraction, true);
    CheckParameter({"zero fraction kept", SQL_C_TYPE_TIMESTAMP, SQL_VARCHAR, Shape(100),
                    Stamp(2024, 1, 2, 3, 4, 5, 0), "", "2024-01-02 03:04:05.000", CMeta(-1, 3)});
}

// Nothing is lost silently between structures. A fraction finer than the column's digits gives
// 22008: 123456789 ns fails at 3 digits, 123000000 ns passes. A timestamp goes into a date only at
// exact midnight. Into a time its date part is dropped but still checked, so February 30 fails. A
// date going into a timestamp gets midnight.
TEST(DateTimeParameterTest, StructuresIntoStructures)
{
    // The second number of Shape is the column's count of fraction digits; rendered fractions show
    // nine digits whatever that count is.
    const ParameterCase cases[] = {
        {"date copied", SQL_C_TYPE_DATE, SQL_TYPE_DATE, NONE, Date(2024, 2, 29), "", "2024-02-29"},
        {"date into timestamp", SQL_C_TYPE_DATE, SQL_TYPE_TIMESTAMP, Shape(0, 3), Date(2024, 2, 29), "",
         "2024-02-29 00:00:00.000000000"},
        {"month 13 into timestamp", SQL_C_TYPE_DATE, SQL_TYPE_TIMESTAMP, Shape(0, 3), Date(2024, 13, 1),
         "22008", nullptr},
        {"time", SQL_C_TYPE_TIME, SQL_TYPE_TIME, NONE, Time(10, 20, 30), "", "10:20:30.000000000"},
        {"hour 24", SQL_C_TYPE_TIME, SQL_TYPE_TIME, NONE, Time(24, 20, 30), "22008", nullptr},
        {"fraction finer than 3 digits", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, Shape(0, 3),
         Stamp(2024, 1, 2, 3, 4, 5, 123456789), "22008", nullptr},
        {"nine digits kept", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, Shape(0, 9),
         Stamp(2024, 1, 2, 3, 4, 5, 123456789), "", "2024-01-02 03:04:05.123456789"},
        {"milliseconds kept", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, Shape(0, 3),
         Stamp(2024, 1, 2, 3, 4, 5, 123000000), "", "2024-01-02 03:04:05.123000000"},
        {"month 13 into timestamp", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, Shape(0, 3),
         Stamp(2024, 13, 2, 3, 4, 5, 0), "22008", nullptr},
        {"midnight into date", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_DATE, NONE, Stamp(2024, 1, 2, 0, 0, 0, 0), "",
         "2024-01-02"},
        {"a second into date", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_DATE, NONE, Stamp(2024, 1, 2, 0, 0, 1, 0),
         "22008", nullptr},
        {"timestamp into time", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIME, Shape(0, 3),
         Stamp(2024, 1, 2, 3, 4, 5, 5000000), "", "03:04:05.005000000"},
        {"fraction too fine for time", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIME, Shape(0, 0),
         Stamp(2024, 1, 2, 3, 4, 5, 5000000), "22008", nullptr},
        {"invalid timestamp into time", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIME, Shape(0, 0),
         Stamp(2024, 2, 30, 3, 4, 5, 0), "22008", nullptr},
    };
    for (const ParameterCase& c : cases)
    {
        CheckParameter(c);
    }
}

// The date part comes from the local clock, so the expected text cannot be a constant.
TEST(DateTimeParameterTest, TimeIntoTimestampTakesToday)
{
    Binding binding(SQL_C_TYPE_TIME, SQL_TYPE_TIMESTAMP, Shape(0, 0));
    // The clock is read on both sides of the conversion, since midnight may pass in between; a
    // match with either day is accepted.
    const std::time_t before = std::time(nullptr);
    EXPECT_EQ("", Outcome(binding.Convert(Time(10, 20, 30)).Get()));
    const std::time_t after = std::time(nullptr);
    char today[64];
    std::tm local;
    for (std::time_t moment : {before, after})
    {
        localtime_r(&moment, &local);
        // tm_year counts from 1900 and tm_mon from 0.
        std::snprintf(today, sizeof(today), "%04d-%02d-%02d 10:20:30.000000000", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday);
        if (Render(binding) == today)
        {
            // One match is enough; the failure below is reached only when neither day fits.
            return;
        }
    }
    ADD_FAILURE() << Render(binding) << " is not today";
}

// A GUID is written whole or refused with 22003. A wide column of exactly 36 characters is enough,
// so no extra place for a terminator is required.
TEST(GuidParameterTest, TextNeedsAllThirtySixCharacters)
{
    const ParameterCase cases[] = {
        {"narrow", SQL_C_GUID, SQL_VARCHAR, Shape(40), Guid(), "", "12345678-9ABC-DEF0-0123-456789ABCDEF"},
        {"narrow too short", SQL_C_GUID, SQL_VARCHAR, Shape(30), Guid(), "22003 invalid", nullptr},
        {"wide", SQL_C_GUID, SQL_WVARCHAR, Shape(36), Guid(), "", "12345678-9ABC-DEF0-0123-456789ABCDEF"},
        {"wide too short", SQL_C_GUID, SQL_WVARCHAR, Shape(30), Guid(), "22003 invalid", nullptr},
        {"into GUID", SQL_C_GUID, SQL_GUID, NONE, Guid(), "", "12345678-9ABC-DEF0-0123-456789ABCDEF"},
    };
    for (const ParameterCase& c : cases)
    {
        CheckParameter(c);
    }
}

// The capacity is the longest text or the column length, whichever is smaller, times the bytes per
// unit. A date counts 11 characters, enough for a signed year such as -0044-03-15. A time with
// three digits is 8 + 1 + 3 = 12. A timestamp counts 20 with the sign, plus the point and the
// digits: six digits make 27, and the point is counted even with none, giving 21. Three digits in
// UTF-16 are 24 * 2 = 48.
TEST(DateTimeParameterTest, CapacitiesFollowTheTextLengths)
{
    // The last two rows have structures as targets, so their capacities do not come from the
    // column length, which is 0.
    const CapacityCase cases[] = {
        {"date", SQL_C_TYPE_DATE, SQL_VARCHAR, 100, ENC_UTF16_LE, 11},
        {"date, short column", SQL_C_TYPE_DATE, SQL_VARCHAR, 10, ENC_UTF16_LE, 10},
        {"wide date", SQL_C_TYPE_DATE, SQL_WCHAR, 100, ENC_UTF16_LE, 22},
        {"time, no digits", SQL_C_TYPE_TIME, SQL_CHAR, 100, ENC_UTF16_LE, 8, CMeta(0)},
        {"time, three digits and the point", SQL_C_TYPE_TIME, SQL_CHAR, 100, ENC_UTF16_LE, 12, CMeta(3)},
        {"time, short column", SQL_C_TYPE_TIME, SQL_CHAR, 5, ENC_UTF16_LE, 5, CMeta(3)},
        {"wide time", SQL_C_TYPE_TIME, SQL_WVARCHAR, 100, ENC_UTF32_LE, 32, CMeta(0)},
        {"timestamp, six digits", SQL_C_TYPE_TIMESTAMP, SQL_VARCHAR, 100, ENC_UTF16_LE, 27, CMeta(-1, 6)},
        {"timestamp, no digits", SQL_C_TYPE_TIMESTAMP, SQL_VARCHAR, 100, ENC_UTF16_LE, 21, CMeta(-1, 0)},
        {"timestamp, short column", SQL_C_TYPE_TIMESTAMP, SQL_VARCHAR, 25, ENC_UTF16_LE, 25, CMeta(-1, 9)},
        {"wide timestamp", SQL_C_TYPE_TIMESTAMP, SQL_WLONGVARCHAR, 100, ENC_UTF16_LE, 48, CMeta(-1, 3)},
        {"GUID", SQL_C_GUID, SQL_CHAR, 100, ENC_UTF16_LE, 36},
        {"GUID, short column", SQL_C_GUID, SQL_CHAR, 20, ENC_UTF16_LE, 20},
        {"wide GUID", SQL_C_GUID, SQL_WCHAR, 100, ENC_UTF16_LE, 72},
        {"timestamp into time", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIME, 0, ENC_UTF16_LE, 12},
        {"GUID into GUID", SQL_C_GUID, SQL_GUID, 0, ENC_UTF16_LE, 20},
    };
    for (const CapacityCase& c : cases)
    {
        // One rule class answers for each of these type pairs, so a change to its capacity for one
        // pair should be checked against the whole table.
        CheckCapacity<DateTimeToSqlRule>(c);
    }
}

}  // namespace
