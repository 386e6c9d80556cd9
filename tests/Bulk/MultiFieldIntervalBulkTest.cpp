// Bulk conversion from the six multi-field day-time interval columns into day-time interval arrays: one case
// table per source row.
#include "IntervalBulkTestSupport.h"

#include <sql.h>
#include <sqlext.h>

using namespace BulkTest;

namespace
{

// Converts records of several day-time fields into ODBC interval structures and checks how the
// fields are regrouped. Units above the target's leading field are folded into it, and units below
// its last field are dropped, with 01S07 when something nonzero is lost. A leading field too long
// for the C precision posts 22015 in the cells that check it, but the structure is still written
// in full. DaySecondStruct takes the kind, the sign, then day, hour, minute, second and fraction.
// Unless a case says otherwise, Interval binds a room of 28 bytes and a leading precision of 2.
class MultiFieldIntervalBulkTest : public IntervalBulkFixture
{
};

}  // namespace

// The only multi-field row whose same-kind cells hold the day to the C leading precision.
TEST_F(MultiFieldIntervalBulkTest, DayToHourRow)
{
    // 123 days has three digits, one more than the leading precision of 2 used below, so the same
    // record shows which cells check the day.
    const std::string value = RecordBytes(TDWDayHourInterval{123, 4});
    // As days, the 4 hours are lost and 01S07 is the one post, although 123 exceeds two digits.
    // The later cases fold: 1 day 4 hours is 28 hours, 28 * 60 = 1680 minutes, or 28 * 3600 =
    // 100800 seconds. 1680 passes at leading precision 2 without a post, while seconds are
    // checked: 2 days 3 hours is 51 * 3600 = 183600, which fits six digits and posts 22015 at
    // five.
    CheckAll({
        {"as days", Interval(SQL_INTERVAL_DAY_TO_HOUR, SQL_C_INTERVAL_DAY), value,
         DaySecondStruct(SQL_IS_DAY, false, 123, 0, 0, 0, 0), 28, "01S07 down"},
        {"as day to second, leading 2",
         Interval(SQL_INTERVAL_DAY_TO_HOUR, SQL_C_INTERVAL_DAY_TO_SECOND, 28, 2), value,
         DaySecondStruct(SQL_IS_DAY_TO_SECOND, false, 123, 4, 0, 0, 0), 28, "22015 large"},
        {"negated, as day to minute, leading 2",
         Interval(SQL_INTERVAL_DAY_TO_HOUR, SQL_C_INTERVAL_DAY_TO_MINUTE, 28, 2),
         RecordBytes(TDWDayHourInterval{123, 4, true}),
         DaySecondStruct(SQL_IS_DAY_TO_MINUTE, true, 123, 4, 0, 0, 0), 28, "22015 small"},
        {"1 day 4 hours as hours", Interval(SQL_INTERVAL_DAY_TO_HOUR, SQL_C_INTERVAL_HOUR),
         RecordBytes(TDWDayHourInterval{1, 4}), DaySecondStruct(SQL_IS_HOUR, false, 0, 28, 0, 0, 0), 28, ""},
        {"1 day 4 hours as minute to second",
         Interval(SQL_INTERVAL_DAY_TO_HOUR, SQL_C_INTERVAL_MINUTE_TO_SECOND),
         RecordBytes(TDWDayHourInterval{1, 4}),
         DaySecondStruct(SQL_IS_MINUTE_TO_SECOND, false, 0, 0, 1680, 0, 0), 28, ""},
        {"1 day 4 hours as seconds, leading 6",
         Interval(SQL_INTERVAL_DAY_TO_HOUR, SQL_C_INTERVAL_SECOND, 28, 6),
         RecordBytes(TDWDayHourInterval{1, 4}), DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 100800, 0), 28,
         ""},
        {"2 days 3 hours as seconds, leading 6",
         Interval(SQL_INTERVAL_DAY_TO_HOUR, SQL_C_INTERVAL_SECOND, 28, 6),
         RecordBytes(TDWDayHourInterval{2, 3}), DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 183600, 0), 28,
         ""},
        {"2 days 3 hours as seconds, leading 5",
         Interval(SQL_INTERVAL_DAY_TO_HOUR, SQL_C_INTERVAL_SECOND, 28, 5),
         RecordBytes(TDWDayHourInterval{2, 3}), DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 183600, 0), 28,
         "22015 large"},
    });
}

// Source with a day on top and minutes at the bottom, so targets can cut it at either end: a finer
// target gets zero seconds, a coarser one loses the minutes.
TEST_F(MultiFieldIntervalBulkTest, DayToMinuteRow)
{
    const std::string value = RecordBytes(TDWDayMinuteInterval{2, 3, 4});
    // As day to hour, the 4 minutes are lost. As hour to minute, the days fold into 2 * 24 + 3 =
    // 51 hours, nothing is lost and the sign carries over. 1 day 2:03 gives 1440 + 120 + 3 = 1563
    // minutes, which passes at leading precision 2 without a post.
    CheckAll({
        {"as day to hour", Interval(SQL_INTERVAL_DAY_TO_MINUTE, SQL_C_INTERVAL_DAY_TO_HOUR), value,
         DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 2, 3, 0, 0, 0), 28, "01S07 down"},
        {"negated, as hour to minute", Interval(SQL_INTERVAL_DAY_TO_MINUTE, SQL_C_INTERVAL_HOUR_TO_MINUTE),
         RecordBytes(TDWDayMinuteInterval{2, 3, 4, true}),
         DaySecondStruct(SQL_IS_HOUR_TO_MINUTE, true, 0, 51, 4, 0, 0), 28, ""},
        {"as day to second", Interval(SQL_INTERVAL_DAY_TO_MINUTE, SQL_C_INTERVAL_DAY_TO_SECOND), value,
         DaySecondStruct(SQL_IS_DAY_TO_SECOND, false, 2, 3, 4, 0, 0), 28, ""},
        // Only DAY TO HOUR columns hold their day to the C leading precision.
        {"200 days as day to minute, leading 2",
         Interval(SQL_INTERVAL_DAY_TO_MINUTE, SQL_C_INTERVAL_DAY_TO_MINUTE),
         RecordBytes(TDWDayMinuteInterval{200, 0, 0}),
         DaySecondStruct(SQL_IS_DAY_TO_MINUTE, false, 200, 0, 0, 0, 0), 28, ""},
        {"1 day 2:03 as minutes, leading 2",
         Interval(SQL_INTERVAL_DAY_TO_MINUTE, SQL_C_INTERVAL_MINUTE, 28, 2),
         RecordBytes(TDWDayMinuteInterval{1, 2, 3}), DaySecondStruct(SQL_IS_MINUTE, false, 0, 0, 1563, 0, 0),
         28, ""},
    });
}

// Here the source has no day field, so targets with days must split the hours: 49 hours become 2
// days and a rest of 1 hour.
TEST_F(MultiFieldIntervalBulkTest, HourToMinuteRow)
{
    // The 01S07 depends on the remainder and not on the kind of target. 49:05 as days drops 1:05
    // and posts, while 48:00 divides evenly and posts nothing; 25:30 and 25:00 as day to hour
    // differ in the same way. The negative cases keep the magnitude and turn the direction to up:
    // -25:30 becomes minus 1 day 1 hour. 12:05 as minutes is 12 * 60 + 5 = 725.
    CheckAll({
        {"49:05 as days", Interval(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_C_INTERVAL_DAY),
         RecordBytes(TDWHourMinuteInterval{49, 5}), DaySecondStruct(SQL_IS_DAY, false, 2, 0, 0, 0, 0), 28,
         "01S07 down"},
        {"49:05 as day to minute", Interval(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_C_INTERVAL_DAY_TO_MINUTE),
         RecordBytes(TDWHourMinuteInterval{49, 5}),
         DaySecondStruct(SQL_IS_DAY_TO_MINUTE, false, 2, 1, 5, 0, 0), 28, ""},
        {"12:05 as minutes", Interval(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_C_INTERVAL_MINUTE),
         RecordBytes(TDWHourMinuteInterval{12, 5}), DaySecondStruct(SQL_IS_MINUTE, false, 0, 0, 725, 0, 0),
         28, ""},
        {"-12:05 as hours", Interval(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_C_INTERVAL_HOUR),
         RecordBytes(TDWHourMinuteInterval{12, 5, true}), DaySecondStruct(SQL_IS_HOUR, true, 0, 12, 0, 0, 0),
         28, "01S07 up"},
        {"25:30 as day to hour", Interval(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_C_INTERVAL_DAY_TO_HOUR),
         RecordBytes(TDWHourMinuteInterval{25, 30}),
         DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 1, 1, 0, 0, 0), 28, "01S07 down"},
        {"-25:30 as day to hour", Interval(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_C_INTERVAL_DAY_TO_HOUR),
         RecordBytes(TDWHourMinuteInterval{25, 30, true}),
         DaySecondStruct(SQL_IS_DAY_TO_HOUR, true, 1, 1, 0, 0, 0), 28, "01S07 up"},
        {"25:00 as day to hour", Interval(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_C_INTERVAL_DAY_TO_HOUR),
         RecordBytes(TDWHourMinuteInterval{25, 0}), DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 1, 1, 0, 0, 0),
         28, ""},
        {"48:00 as days", Interval(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_C_INTERVAL_DAY),
         RecordBytes(TDWHourMinuteInterval{48, 0}), DaySecondStruct(SQL_IS_DAY, false, 2, 0, 0, 0, 0), 28,
         ""},
        {"1:30 as hour to second", Interval(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_C_INTERVAL_HOUR_TO_SECOND),
         RecordBytes(TDWHourMinuteInterval{1, 30}),
         DaySecondStruct(SQL_IS_HOUR_TO_SECOND, false, 0, 1, 30, 0, 0), 28, ""},
    });
}

TEST_F(MultiFieldIntervalBulkTest, DayToSecondRow)
{
    // Each field has a different value, so a swapped or skipped field shows in the result.
    const std::string value = RecordBytes(TDWDaySecondInterval{1, 2, 3, 4, 5});
    // As seconds the record folds into 86400 + 7200 + 180 + 4 = 93784, with the fraction 5 passed
    // on unchanged. Those five digits fit a leading precision of 6 and post 22015 at 2. The case
    // with nothing but a fraction gives zero minutes, yet it must keep its negative sign and post
    // the loss, so the fraction counts as a remainder. 3 days as minutes gives 4320 without a
    // post, and in the same-kind copy 123 days passes at leading precision 2.
    CheckAll({
        {"as hour to second", Interval(SQL_INTERVAL_DAY_TO_SECOND, SQL_C_INTERVAL_HOUR_TO_SECOND), value,
         DaySecondStruct(SQL_IS_HOUR_TO_SECOND, false, 0, 26, 3, 4, 5), 28, ""},
        {"as day to minute", Interval(SQL_INTERVAL_DAY_TO_SECOND, SQL_C_INTERVAL_DAY_TO_MINUTE), value,
         DaySecondStruct(SQL_IS_DAY_TO_MINUTE, false, 1, 2, 3, 0, 0), 28, "01S07 down"},
        {"as seconds, leading 6", Interval(SQL_INTERVAL_DAY_TO_SECOND, SQL_C_INTERVAL_SECOND, 28, 6), value,
         DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 93784, 5), 28, ""},
        {"as seconds, leading 2", Interval(SQL_INTERVAL_DAY_TO_SECOND, SQL_C_INTERVAL_SECOND, 28, 2), value,
         DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 93784, 5), 28, "22015 large"},
        {"a fraction only, as minutes", Interval(SQL_INTERVAL_DAY_TO_SECOND, SQL_C_INTERVAL_MINUTE),
         RecordBytes(TDWDaySecondInterval{0, 0, 0, 0, 5, true}),
         DaySecondStruct(SQL_IS_MINUTE, true, 0, 0, 0, 0, 0), 28, "01S07 up"},
        {"1 day as seconds, leading 2", Interval(SQL_INTERVAL_DAY_TO_SECOND, SQL_C_INTERVAL_SECOND, 28, 2),
         RecordBytes(TDWDaySecondInterval{1, 0, 0, 0, 0}),
         DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 86400, 0), 28, "22015 large"},
        {"1 day as seconds, leading 5", Interval(SQL_INTERVAL_DAY_TO_SECOND, SQL_C_INTERVAL_SECOND, 28, 5),
         RecordBytes(TDWDaySecondInterval{1, 0, 0, 0, 0}),
         DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 86400, 0), 28, ""},
        {"3 days as minutes, leading 2", Interval(SQL_INTERVAL_DAY_TO_SECOND, SQL_C_INTERVAL_MINUTE, 28, 2),
         RecordBytes(TDWDaySecondInterval{3, 0, 0, 0, 0}),
         DaySecondStruct(SQL_IS_MINUTE, false, 0, 0, 4320, 0, 0), 28, ""},
        {"same kind copies every field, leading 2",
         Interval(SQL_INTERVAL_DAY_TO_SECOND, SQL_C_INTERVAL_DAY_TO_SECOND),
         RecordBytes(TDWDaySecondInterval{123, 4, 5, 6, 7, true}),
         DaySecondStruct(SQL_IS_DAY_TO_SECOND, true, 123, 4, 5, 6, 7), 28, ""},
    });
}

// 25 hours is more than a day on purpose: targets with a day must carry it over, and the same-kind
// copy must leave it alone.
TEST_F(MultiFieldIntervalBulkTest, HourToSecondRow)
{
    const std::string value = RecordBytes(TDWHourSecondInterval{25, 1, 2, 7});
    // As day to second, 25 hours split into 1 day 1 hour and the rest moves over unchanged. As
    // minute to second, they fold into 25 * 60 + 1 = 1501 minutes. The two day-to-hour cases
    // differ by a single second, which is enough to post 01S07. The same-kind case keeps 25 hours
    // and does not turn them into a day.
    CheckAll({
        {"as day to second", Interval(SQL_INTERVAL_HOUR_TO_SECOND, SQL_C_INTERVAL_DAY_TO_SECOND), value,
         DaySecondStruct(SQL_IS_DAY_TO_SECOND, false, 1, 1, 1, 2, 7), 28, ""},
        {"as minute to second", Interval(SQL_INTERVAL_HOUR_TO_SECOND, SQL_C_INTERVAL_MINUTE_TO_SECOND), value,
         DaySecondStruct(SQL_IS_MINUTE_TO_SECOND, false, 0, 0, 1501, 2, 7), 28, ""},
        {"25 h as day to hour", Interval(SQL_INTERVAL_HOUR_TO_SECOND, SQL_C_INTERVAL_DAY_TO_HOUR),
         RecordBytes(TDWHourSecondInterval{25, 0, 0, 0}),
         DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 1, 1, 0, 0, 0), 28, ""},
        {"25:00:01 as day to hour", Interval(SQL_INTERVAL_HOUR_TO_SECOND, SQL_C_INTERVAL_DAY_TO_HOUR),
         RecordBytes(TDWHourSecondInterval{25, 0, 1, 0}),
         DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 1, 1, 0, 0, 0), 28, "01S07 down"},
        {"same kind copies every field", Interval(SQL_INTERVAL_HOUR_TO_SECOND, SQL_C_INTERVAL_HOUR_TO_SECOND),
         value, DaySecondStruct(SQL_IS_HOUR_TO_SECOND, false, 0, 25, 1, 2, 7), 28, ""},
    });
}

// The leading minutes have to be split across up to two larger units, since the source holds
// neither hours nor days.
TEST_F(MultiFieldIntervalBulkTest, MinuteToSecondRow)
{
    // 61 minutes become 1 hour 1 minute, and 1500 minutes are 25 hours, so 1 day 1 hour with the
    // fraction 9 kept. 61:00 as seconds is 3660, too long for two digits. The day cases sit on the
    // boundary: 1440 minutes are exactly one day and post nothing, while 1441 leaves one minute
    // over and posts 01S07, down or up by sign. In the same-kind copy 1441 stays as it is.
    CheckAll({
        {"61:00 as hour to minute", Interval(SQL_INTERVAL_MINUTE_TO_SECOND, SQL_C_INTERVAL_HOUR_TO_MINUTE),
         RecordBytes(TDWMinuteSecondInterval{61, 0, 0}),
         DaySecondStruct(SQL_IS_HOUR_TO_MINUTE, false, 0, 1, 1, 0, 0), 28, ""},
        {"61:30 as hours", Interval(SQL_INTERVAL_MINUTE_TO_SECOND, SQL_C_INTERVAL_HOUR),
         RecordBytes(TDWMinuteSecondInterval{61, 30, 0}), DaySecondStruct(SQL_IS_HOUR, false, 0, 1, 0, 0, 0),
         28, "01S07 down"},
        {"1500:00.9 as day to second", Interval(SQL_INTERVAL_MINUTE_TO_SECOND, SQL_C_INTERVAL_DAY_TO_SECOND),
         RecordBytes(TDWMinuteSecondInterval{1500, 0, 9}),
         DaySecondStruct(SQL_IS_DAY_TO_SECOND, false, 1, 1, 0, 0, 9), 28, ""},
        {"61:00 as seconds, leading 2", Interval(SQL_INTERVAL_MINUTE_TO_SECOND, SQL_C_INTERVAL_SECOND, 28, 2),
         RecordBytes(TDWMinuteSecondInterval{61, 0, 0}),
         DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 3660, 0), 28, "22015 large"},
        {"1441:00 as days", Interval(SQL_INTERVAL_MINUTE_TO_SECOND, SQL_C_INTERVAL_DAY),
         RecordBytes(TDWMinuteSecondInterval{1441, 0, 0}), DaySecondStruct(SQL_IS_DAY, false, 1, 0, 0, 0, 0),
         28, "01S07 down"},
        {"-1441:00 as days", Interval(SQL_INTERVAL_MINUTE_TO_SECOND, SQL_C_INTERVAL_DAY),
         RecordBytes(TDWMinuteSecondInterval{1441, 0, 0, true}),
         DaySecondStruct(SQL_IS_DAY, true, 1, 0, 0, 0, 0), 28, "01S07 up"},
        {"1440:00 as days", Interval(SQL_INTERVAL_MINUTE_TO_SECOND, SQL_C_INTERVAL_DAY),
         RecordBytes(TDWMinuteSecondInterval{1440, 0, 0}), DaySecondStruct(SQL_IS_DAY, false, 1, 0, 0, 0, 0),
         28, ""},
        {"same kind copies every field",
         Interval(SQL_INTERVAL_MINUTE_TO_SECOND, SQL_C_INTERVAL_MINUTE_TO_SECOND),
         RecordBytes(TDWMinuteSecondInterval{1441, 5, 9}),
         DaySecondStruct(SQL_IS_MINUTE_TO_SECOND, false, 0, 0, 1441, 5, 9), 28, ""},
    });
}
