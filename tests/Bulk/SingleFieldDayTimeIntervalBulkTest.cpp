// Bulk conversion from SECOND, MINUTE, HOUR and DAY interval columns into day-time interval and integer
// arrays: one case table per source row.
#include "IntervalBulkTestSupport.h"

#include <sql.h>
#include <sqlext.h>

using namespace BulkTest;

namespace
{

// Feeds single-field interval values through the bulk converters and checks the bytes, length and
// posts that come out. Each test covers one source type and hands its table to CheckAll. A case
// gives a name, the binding, the source record's bytes, the expected target bytes, the expected
// length and the expected posts, with an empty string for none. Single and Seconds build the
// source records. Many cases sit in pairs on either side of a limit, so a change to a rule tends
// to fail one of the two.
class SingleFieldDayTimeIntervalBulkTest : public IntervalBulkFixture
{
};

// The sign is a flag beside an unsigned magnitude, so Single(3, true) is minus three and Single(0,
// true) is a negative zero, which the unsigned integer cases depend on.
std::string Single(std::uint32_t in_value, bool in_negative = false)
{
    return RecordBytes(TDWSingleFieldInterval{in_value, in_negative});
}

// The fraction is passed as a plain integer and shares the one sign flag with the seconds.
// Seconds(0, 5, true) is therefore negative although its whole seconds are zero.
std::string Seconds(std::uint32_t in_second, std::uint32_t in_fraction, bool in_negative = false)
{
    return RecordBytes(TDWSecondInterval{in_second, in_fraction, in_negative});
}

}  // namespace

// Seconds are the smallest unit here, so they are carried up into larger fields: 3661 is 1 hour, 1
// minute and 1 second. Whatever the target has no field for is cut off with 01S07, "down" for a
// positive value and "up" for a negative one, because cutting moves towards zero. The first field
// of the target takes the whole amount, so 90000 seconds become 25 hours and not a day and an
// hour.
TEST_F(SingleFieldDayTimeIntervalBulkTest, SecondRow)
{
    // A value too long for the leading precision posts 22015, yet the struct is still filled: 100
    // with precision 2 stays 100. Precision 0 refuses even the value 0. An integer out of range
    // keeps its low bits, so -130 becomes -130 + 256 = 126. For integers a nonzero fraction is
    // dropped with 01S07, and 127.5 still fits a signed byte. A negative value posts 22003 for an
    // unsigned target, even when its whole part is zero, and no 01S07 comes with it. A struct
    // keeps its negative sign when all its fields are zero.
    CheckAll({
        {"100.25 s, leading 2", Interval(SQL_INTERVAL_SECOND, SQL_C_INTERVAL_SECOND, 28, 2), Seconds(100, 25),
         DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 100, 25), 28, "22015 large"},
        {"-100.25 s, leading 2", Interval(SQL_INTERVAL_SECOND, SQL_C_INTERVAL_SECOND, 28, 2),
         Seconds(100, 25, true), DaySecondStruct(SQL_IS_SECOND, true, 0, 0, 0, 100, 25), 28, "22015 small"},
        {"100.25 s, leading 3", Interval(SQL_INTERVAL_SECOND, SQL_C_INTERVAL_SECOND, 28, 3), Seconds(100, 25),
         DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 100, 25), 28, ""},
        {"3661 s as hour to minute", Interval(SQL_INTERVAL_SECOND, SQL_C_INTERVAL_HOUR_TO_MINUTE),
         Seconds(3661, 5), DaySecondStruct(SQL_IS_HOUR_TO_MINUTE, false, 0, 1, 1, 0, 0), 28, "01S07 down"},
        {"3661 s as day to second", Interval(SQL_INTERVAL_SECOND, SQL_C_INTERVAL_DAY_TO_SECOND),
         Seconds(3661, 5), DaySecondStruct(SQL_IS_DAY_TO_SECOND, false, 0, 1, 1, 1, 5), 28, ""},
        {"90000 s as hours", Interval(SQL_INTERVAL_SECOND, SQL_C_INTERVAL_HOUR), Seconds(90000, 0),
         DaySecondStruct(SQL_IS_HOUR, false, 0, 25, 0, 0, 0), 28, ""},
        {"fraction only, as minutes", Interval(SQL_INTERVAL_SECOND, SQL_C_INTERVAL_MINUTE),
         Seconds(0, 5, true), DaySecondStruct(SQL_IS_MINUTE, true, 0, 0, 0, 0, 0), 28, "01S07 up"},
        {"86400 s as days", Interval(SQL_INTERVAL_SECOND, SQL_C_INTERVAL_DAY), Seconds(86400, 0),
         DaySecondStruct(SQL_IS_DAY, false, 1, 0, 0, 0, 0), 28, ""},
        {"-130 s as STINYINT", Interval(SQL_INTERVAL_SECOND, SQL_C_STINYINT), Seconds(130, 0, true),
         IntegerBytes<std::int8_t>(126), 1, "22003 small"},
        {"59.5 s as SLONG", Interval(SQL_INTERVAL_SECOND, SQL_C_SLONG), Seconds(59, 500000),
         IntegerBytes<std::int32_t>(59), 4, "01S07 down"},
        {"-59 s as SBIGINT", Interval(SQL_INTERVAL_SECOND, SQL_C_SBIGINT), Seconds(59, 0, true),
         IntegerBytes<std::int64_t>(-59), 8, ""},
        {"0 s, leading 0", Interval(SQL_INTERVAL_SECOND, SQL_C_INTERVAL_SECOND, 28, 0), Seconds(0, 0),
         DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 0, 0), 28, "22015 large"},
        {"the fraction whatever the C precision",
         IntervalBinding{SQL_INTERVAL_SECOND, 2, 6, SQL_C_INTERVAL_SECOND, 28, 9, 3, 0}, Seconds(5, 123456),
         DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 5, 123456), 28, ""},
        {"127.5 s as STINYINT", Interval(SQL_INTERVAL_SECOND, SQL_C_STINYINT), Seconds(127, 5),
         IntegerBytes<std::int8_t>(127), 1, "01S07 down"},
        {"-0.5 s as STINYINT", Interval(SQL_INTERVAL_SECOND, SQL_C_STINYINT), Seconds(0, 5, true),
         IntegerBytes<std::int8_t>(0), 1, "01S07 up"},
        {"-0.5 s as UTINYINT", Interval(SQL_INTERVAL_SECOND, SQL_C_UTINYINT), Seconds(0, 5, true),
         IntegerBytes<std::uint8_t>(0), 1, "22003 small"},
    });
}

// Minutes go both ways: up into hours and days, where a remainder may be lost, and down into
// seconds, where the product may outgrow the precision or the field. 1500 minutes are 25 hours, so
// day to hour gives 1 and 1 exactly, while days alone give 1 and post 01S07 for the hour left
// over.
TEST_F(SingleFieldDayTimeIntervalBulkTest, MinuteRow)
{
    // Minutes into minutes are copied without a precision check: 12345 passes with precision 2.
    // Once converted to seconds the precision counts: 2 minutes are 120 seconds, which fails with
    // 2 digits and passes with 3. Near the top, 71582788 * 60 = 4294967280 fits in 32 bits, while
    // one minute more gives 4294967340, so the field is left at 0 and 22015 is posted by sign. For
    // signed bytes -128 fits and 128 wraps to -128 with 22003. A negative zero is refused by
    // unsigned targets on its sign alone.
    CheckAll({
        {"90 min as hours", Interval(SQL_INTERVAL_MINUTE, SQL_C_INTERVAL_HOUR), Single(90),
         DaySecondStruct(SQL_IS_HOUR, false, 0, 1, 0, 0, 0), 28, "01S07 down"},
        {"-90 min as hours", Interval(SQL_INTERVAL_MINUTE, SQL_C_INTERVAL_HOUR), Single(90, true),
         DaySecondStruct(SQL_IS_HOUR, true, 0, 1, 0, 0, 0), 28, "01S07 up"},
        {"1500 min as day to hour", Interval(SQL_INTERVAL_MINUTE, SQL_C_INTERVAL_DAY_TO_HOUR), Single(1500),
         DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 1, 1, 0, 0, 0), 28, ""},
        {"90 min as minute to second", Interval(SQL_INTERVAL_MINUTE, SQL_C_INTERVAL_MINUTE_TO_SECOND),
         Single(90), DaySecondStruct(SQL_IS_MINUTE_TO_SECOND, false, 0, 0, 90, 0, 0), 28, ""},
        {"2 min as seconds, leading 2", Interval(SQL_INTERVAL_MINUTE, SQL_C_INTERVAL_SECOND, 28, 2),
         Single(2), DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 120, 0), 28, "22015 large"},
        {"2 min as seconds, leading 3", Interval(SQL_INTERVAL_MINUTE, SQL_C_INTERVAL_SECOND, 28, 3),
         Single(2), DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 120, 0), 28, ""},
        {"200 min as STINYINT", Interval(SQL_INTERVAL_MINUTE, SQL_C_STINYINT), Single(200),
         IntegerBytes<std::int8_t>(-56), 1, "22003 large"},
        {"-3 min as UTINYINT", Interval(SQL_INTERVAL_MINUTE, SQL_C_UTINYINT), Single(3, true),
         IntegerBytes<std::uint8_t>(253), 1, "22003 small"},
        {"120 min as hours", Interval(SQL_INTERVAL_MINUTE, SQL_C_INTERVAL_HOUR), Single(120),
         DaySecondStruct(SQL_IS_HOUR, false, 0, 2, 0, 0, 0), 28, ""},
        {"90 min as day to minute", Interval(SQL_INTERVAL_MINUTE, SQL_C_INTERVAL_DAY_TO_MINUTE), Single(90),
         DaySecondStruct(SQL_IS_DAY_TO_MINUTE, false, 0, 1, 30, 0, 0), 28, ""},
        {"1500 min as days", Interval(SQL_INTERVAL_MINUTE, SQL_C_INTERVAL_DAY), Single(1500),
         DaySecondStruct(SQL_IS_DAY, false, 1, 0, 0, 0, 0), 28, "01S07 down"},
        {"12345 min, leading 2", Interval(SQL_INTERVAL_MINUTE, SQL_C_INTERVAL_MINUTE, 28, 2), Single(12345),
         DaySecondStruct(SQL_IS_MINUTE, false, 0, 0, 12345, 0, 0), 28, ""},
        {"-128 min as STINYINT", Interval(SQL_INTERVAL_MINUTE, SQL_C_STINYINT), Single(128, true),
         IntegerBytes<std::int8_t>(-128), 1, ""},
        {"128 min as STINYINT", Interval(SQL_INTERVAL_MINUTE, SQL_C_STINYINT), Single(128),
         IntegerBytes<std::int8_t>(-128), 1, "22003 large"},
        {"-0 min as USHORT", Interval(SQL_INTERVAL_MINUTE, SQL_C_USHORT), Single(0, true),
         IntegerBytes<std::uint16_t>(0), 2, "22003 small"},
        {"-0 min as UBIGINT", Interval(SQL_INTERVAL_MINUTE, SQL_C_UBIGINT), Single(0, true),
         IntegerBytes<std::uint64_t>(0), 8, "22003 small"},
        // The last minute count whose seconds a 32-bit field holds, and the first that it does not.
        {"71582788 min as seconds", Interval(SQL_INTERVAL_MINUTE, SQL_C_INTERVAL_SECOND, 28, 10),
         Single(71582788), DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 4294967280u, 0), 28, ""},
        {"71582789 min as seconds", Interval(SQL_INTERVAL_MINUTE, SQL_C_INTERVAL_SECOND, 28, 10),
         Single(71582789), DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 0, 0), 28, "22015 large"},
        {"-71582789 min as seconds", Interval(SQL_INTERVAL_MINUTE, SQL_C_INTERVAL_SECOND, 28, 10),
         Single(71582789, true), DaySecondStruct(SQL_IS_SECOND, true, 0, 0, 0, 0, 0), 28, "22015 small"},
    });
}

// Hours divide by 24 on the way to days and multiply on the way to minutes and seconds. 49 hours
// leave one hour over and post 01S07, while minus 48 hours divide evenly, post nothing and keep
// the sign.
TEST_F(SingleFieldDayTimeIntervalBulkTest, HourRow)
{
    // The precision is held against the converted value, not the source: 1 hour has one digit, but
    // its 3600 seconds need four, so precision 2 fails and 4 passes. Hours into hours skip that
    // check, as 12345 with precision 2 shows. For the 16-bit target, -40000 + 65536 = 25536 is
    // what remains in the element beside the 22003.
    CheckAll({
        {"49 h as days", Interval(SQL_INTERVAL_HOUR, SQL_C_INTERVAL_DAY), Single(49),
         DaySecondStruct(SQL_IS_DAY, false, 2, 0, 0, 0, 0), 28, "01S07 down"},
        {"48 h as days", Interval(SQL_INTERVAL_HOUR, SQL_C_INTERVAL_DAY), Single(48, true),
         DaySecondStruct(SQL_IS_DAY, true, 2, 0, 0, 0, 0), 28, ""},
        {"25 h as day to minute", Interval(SQL_INTERVAL_HOUR, SQL_C_INTERVAL_DAY_TO_MINUTE), Single(25),
         DaySecondStruct(SQL_IS_DAY_TO_MINUTE, false, 1, 1, 0, 0, 0), 28, ""},
        {"25 h as minutes", Interval(SQL_INTERVAL_HOUR, SQL_C_INTERVAL_MINUTE), Single(25),
         DaySecondStruct(SQL_IS_MINUTE, false, 0, 0, 1500, 0, 0), 28, ""},
        {"100 h as seconds", Interval(SQL_INTERVAL_HOUR, SQL_C_INTERVAL_SECOND, 28, 2), Single(100),
         DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 360000, 0), 28, "22015 large"},
        {"-40000 h as SSHORT", Interval(SQL_INTERVAL_HOUR, SQL_C_SSHORT), Single(40000, true),
         IntegerBytes<std::int16_t>(25536), 2, "22003 small"},
        {"25 h as days", Interval(SQL_INTERVAL_HOUR, SQL_C_INTERVAL_DAY), Single(25),
         DaySecondStruct(SQL_IS_DAY, false, 1, 0, 0, 0, 0), 28, "01S07 down"},
        {"25 h as day to hour", Interval(SQL_INTERVAL_HOUR, SQL_C_INTERVAL_DAY_TO_HOUR), Single(25),
         DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 1, 1, 0, 0, 0), 28, ""},
        {"1 h as seconds, leading 2", Interval(SQL_INTERVAL_HOUR, SQL_C_INTERVAL_SECOND, 28, 2), Single(1),
         DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 3600, 0), 28, "22015 large"},
        {"1 h as seconds, leading 4", Interval(SQL_INTERVAL_HOUR, SQL_C_INTERVAL_SECOND, 28, 4), Single(1),
         DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 3600, 0), 28, ""},
        {"12345 h, leading 2", Interval(SQL_INTERVAL_HOUR, SQL_C_INTERVAL_HOUR, 28, 2), Single(12345),
         DaySecondStruct(SQL_IS_HOUR, false, 0, 12345, 0, 0, 0), 28, ""},
        {"-3 h as UTINYINT", Interval(SQL_INTERVAL_HOUR, SQL_C_UTINYINT), Single(3, true),
         IntegerBytes<std::uint8_t>(253), 1, "22003 small"},
        {"-0 h as UTINYINT", Interval(SQL_INTERVAL_HOUR, SQL_C_UTINYINT), Single(0, true),
         IntegerBytes<std::uint8_t>(0), 1, "22003 small"},
    });
}

// The day is the largest unit in these tables, so conversions only multiply and no case here
// expects 01S07. Days going to a target that starts at hours are folded into that field: 3 days
// give 72 hours with minutes and seconds at zero.
TEST_F(SingleFieldDayTimeIntervalBulkTest, DayRow)
{
    // The 32-bit limit for seconds falls between two whole days: 49710 * 86400 = 4294944000 fits,
    // and 49711 * 86400 = 4295030400 does not, so the latter leaves 0 and posts 22015. Both use
    // precision 10, which keeps the digit check from deciding the case. Below that limit a failed
    // digit check still stores the product, as with 86400 for one day. Minus 3 as an unsigned
    // 64-bit integer keeps its two's complement bits and posts 22003.
    CheckAll({
        {"2 days as minutes", Interval(SQL_INTERVAL_DAY, SQL_C_INTERVAL_MINUTE), Single(2),
         DaySecondStruct(SQL_IS_MINUTE, false, 0, 0, 2880, 0, 0), 28, ""},
        {"3 days as hour to second", Interval(SQL_INTERVAL_DAY, SQL_C_INTERVAL_HOUR_TO_SECOND), Single(3),
         DaySecondStruct(SQL_IS_HOUR_TO_SECOND, false, 0, 72, 0, 0, 0), 28, ""},
        {"12 days as seconds", Interval(SQL_INTERVAL_DAY, SQL_C_INTERVAL_SECOND, 28, 2), Single(12),
         DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 1036800, 0), 28, "22015 large"},
        {"49710 days as seconds", Interval(SQL_INTERVAL_DAY, SQL_C_INTERVAL_SECOND, 28, 10), Single(49710),
         DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 4294944000u, 0), 28, ""},
        {"49711 days as seconds", Interval(SQL_INTERVAL_DAY, SQL_C_INTERVAL_SECOND, 28, 10), Single(49711),
         DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 0, 0), 28, "22015 large"},
        {"-3 days as SBIGINT", Interval(SQL_INTERVAL_DAY, SQL_C_SBIGINT), Single(3, true),
         IntegerBytes<std::int64_t>(-3), 8, ""},
        {"-3 days as UBIGINT", Interval(SQL_INTERVAL_DAY, SQL_C_UBIGINT), Single(3, true),
         IntegerBytes<std::uint64_t>(static_cast<std::uint64_t>(-3)), 8, "22003 small"},
        {"1 day as seconds, leading 2", Interval(SQL_INTERVAL_DAY, SQL_C_INTERVAL_SECOND, 28, 2), Single(1),
         DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 86400, 0), 28, "22015 large"},
        {"12345 days, leading 2", Interval(SQL_INTERVAL_DAY, SQL_C_INTERVAL_DAY, 28, 2), Single(12345),
         DaySecondStruct(SQL_IS_DAY, false, 12345, 0, 0, 0, 0), 28, ""},
        {"-128 days as STINYINT", Interval(SQL_INTERVAL_DAY, SQL_C_STINYINT), Single(128, true),
         IntegerBytes<std::int8_t>(-128), 1, ""},
        {"128 days as STINYINT", Interval(SQL_INTERVAL_DAY, SQL_C_STINYINT), Single(128),
         IntegerBytes<std::int8_t>(-128), 1, "22003 large"},
        {"-3 days as UTINYINT", Interval(SQL_INTERVAL_DAY, SQL_C_UTINYINT), Single(3, true),
         IntegerBytes<std::uint8_t>(253), 1, "22003 small"},
    });
}
