// The bulk converter's dispatch on the segment kind and its row loop, over a rule that shows what it was
// given.
#include "BulkTestSupport.h"

#include "Support/ErrorException.h"
#include "Support/MultiRowsConversionListener.h"
#include "Support/SqlToCBulkConverter.h"
#include "Support/Trace.h"

#include <limits>

using namespace BulkTest;

namespace
{

// What the rule saw of one call.
struct RuleCall
{
    std::int32_t value;
    std::int64_t sourceLength;
    // The length argument as it stood on entry, before the rule replaced it with its result.
    std::int64_t room;
    bool hadTarget;
};

// Writes the int32 value doubled, leaves the value in the slot, and posts
// 22003 for a negative value; a null target gets nothing written.
class DoublingRule
{
public:
    // The vector is borrowed, not owned, and must outlive each converter that holds a copy of the
    // rule.
    explicit DoublingRule(std::vector<RuleCall>* io_calls) : m_calls(io_calls) {}

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener) const
    {
        std::int32_t value;
        // Copied bytewise, so the source needs no int32 alignment.
        std::memcpy(&value, in_source, sizeof(value));
        // Recorded before the next line overwrites io_targetLength, which brings the room in and
        // takes the length out.
        m_calls->push_back(RuleCall{value, in_sourceLength, io_targetLength, nullptr != io_target});
        io_targetLength = value;
        if (value < 0)
        {
            // With a listener that returns from Post, the rule goes on and still writes the
            // doubled value.
            io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_SMALL));
        }
        if (nullptr != io_target)
        {
            const std::int32_t doubled = 2 * value;
            std::memcpy(io_target, &doubled, sizeof(doubled));
        }
    }

private:
    std::vector<RuleCall>* m_calls;
};

typedef SqlToCBulkConverter<DoublingRule> DoublingConverter;

// The value expected in the slot of a NULL row.
const std::int64_t MIN64 = std::numeric_limits<std::int64_t>::min();

// Runs in_call and returns the key and the first message parameter of what it throws.
template <typename Call>
std::pair<std::string, std::string> Thrown(Call in_call)
{
    try
    {
        in_call();
    }
    catch (const ErrorException& e)
    {
        const std::vector<orlek_wstring>& params = e.GetMessageParams();
        return std::make_pair(e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8),
                              params.empty() ? std::string() : params.front().GetAsAnsiString(ENC_UTF8));
    }
    // A distinct key, so a test that expects an exception fails on the comparison when none comes.
    return std::make_pair(std::string("nothing thrown"), std::string());
}

class SqlToCBulkConverterTest : public ::testing::Test
{
protected:
    // The 4 is the room fixed at building, which the rule later sees. The array has 8 elements of
    // 8 bytes.
    SqlToCBulkConverterTest() : m_converter(4, DoublingRule(&m_calls)), m_array(8, 8) {}

    std::vector<RuleCall> m_calls;
    DoublingConverter m_converter;
    TargetArray m_array;
    RecordingBulkConversionListener m_listener;
};

}  // namespace

TEST_F(SqlToCBulkConverterTest, EmptySegmentWritesNothingAndAsksForTheRowNumberOnce)
{
    FakeBulkColumn column(4);
    EXPECT_EQ(0u, m_array.Convert(m_converter, column.Fixed(), 4, m_listener));
    EXPECT_EQ(0u, m_array.Convert(m_converter, column.DataLength(), 4, m_listener));
    // One request for each of the two calls, even though neither had a row.
    EXPECT_EQ(2, m_listener.m_rowSourceCalls);
    EXPECT_EQ(1u, m_listener.m_rowNumber);
    EXPECT_EQ(TargetArray::UNSET, m_array.Slot(0));
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(SqlToCBulkConverterTest, UnknownSegmentKindsAreRefusedBeforeAnyRow)
{
    FakeBulkColumn column;
    column.Add<std::int32_t>(1);
    // Values below 0x8000 that name no known kind are reported as a bad argument.
    for (std::uint32_t kind : {0u, 3u, 0x7FFFu})
    {
        SCOPED_TRACE(kind);
        FixedRowSizeColumnSegment segment = column.Fixed();
        segment.m_segmentType = kind;
        EXPECT_EQ("InvalidArgument",
                  Thrown([&] { m_array.Convert(m_converter, segment, 4, m_listener); }).first);
        // Thrown gives back only the key and first parameter, so the call is repeated to read the
        // state key. If nothing were thrown, the comparison above would fail.
        try
        {
            m_array.Convert(m_converter, segment, 4, m_listener);
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
        }
    }
    // From 0x8000 upwards a kind goes to ConvertCustom, which this converter answers with
    // InvalidOperation.
    for (std::uint32_t kind : {0x8000u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(kind);
        FixedRowSizeColumnSegment segment = column.Fixed();
        segment.m_segmentType = kind;
        EXPECT_EQ(std::make_pair(std::string("InvalidOperation"),
                                 std::string("SqlToCBulkConverter::ConvertCustom")),
                  Thrown([&] { m_array.Convert(m_converter, segment, 4, m_listener); }));
    }
    EXPECT_EQ(TargetArray::UNSET, m_array.Slot(0));
    EXPECT_TRUE(m_array.IsUntouched(0));
    // The kind is checked before the listener is even asked for its row number.
    EXPECT_EQ(0, m_listener.m_rowSourceCalls);
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(SqlToCBulkConverterTest, UnknownSegmentKindIsTracedBeforeTheThrow)
{
    FakeBulkColumn column;
    column.Add<std::int32_t>(1);
    FixedRowSizeColumnSegment segment = column.Fixed();
    segment.m_segmentType = 3;
    // The trace mode is global to the process, so it is put back before the expectations run.
    const int savedMode = orlek_trace_mode;
    orlek_trace_mode = 1;
    ::testing::internal::CaptureStderr();
    Thrown([&] { m_array.Convert(m_converter, segment, 4, m_listener); });
    segment.m_segmentType = 0x8000;
    Thrown([&] { m_array.Convert(m_converter, segment, 4, m_listener); });
    const std::string trace = ::testing::internal::GetCapturedStderr();
    orlek_trace_mode = savedMode;
    EXPECT_NE(std::string::npos,
              trace.find("Throwing: InvalidArgumentException(SI_ERR_INVALID_ARG, msgParams)"))
        << trace;
    EXPECT_NE(std::string::npos,
              trace.find("Throwing: InvalidOperationException(SI_ERR_INVALID_OPR, msgParams)"))
        << trace;
}

// NULL rows copy the sentinel, failed rows post and keep the target length,
// every other length (sentinel look-alikes included) runs the rule.
TEST_F(SqlToCBulkConverterTest, EachRowGetsItsOwnSlotElementAndRowNumber)
{
    // The lengths -1 and MIN64 + 4 lie near the special values but mean neither NULL nor failure,
    // so those two rows must reach the rule with their lengths unchanged.
    FakeBulkColumn column(4);
    column.Add<std::int32_t>(5)
        .AddNull()
        .AddRetrievalError(0)
        .AddRetrievalError(1)
        .AddRetrievalError(2)
        .AddBytes("\x07\0\0\0", 4, -1)
        .AddBytes("\xFD\xFF\xFF\xFF", 4, MIN64 + 4)
        .Add<std::int32_t>(9);
    // Both segment kinds must give the same outcome for the same column.
    for (bool isDataLength : {false, true})
    {
        SCOPED_TRACE(isDataLength ? "data-length segment" : "fixed-row-size segment");
        // Cleared in place, because the rule inside m_converter keeps pointing at this vector.
        m_calls.clear();
        TargetArray array(8, 8);
        RecordingBulkConversionListener listener;
        // Starting at 10 shows that the count continues from the listener's number: eight rows
        // later it stands at 18.
        listener.m_rowNumber = 10;
        const std::uint64_t converted = isDataLength
                                            ? array.Convert(m_converter, column.DataLength(), 6, listener)
                                            : array.Convert(m_converter, column.Fixed(), 6, listener);
        EXPECT_EQ(8u, converted);
        EXPECT_EQ(18u, listener.m_rowNumber);
        EXPECT_EQ(1, listener.m_rowSourceCalls);

        // The 6 of the failed rows is the length given to this call. The other numbers are the
        // values the rule left there.
        const std::int64_t slots[] = {5, MIN64, 6, 6, 6, 7, -3, 9};
        for (std::size_t row = 0; row < 8; ++row)
        {
            EXPECT_EQ(slots[row], array.Slot(row)) << row;
        }
        for (std::size_t row : {1u, 2u, 3u, 4u})
        {
            EXPECT_TRUE(array.IsUntouched(row)) << row;
        }
        // The first value doubled is 10, or 0x0A, and the last is 18, or 0x12, in little-endian
        // order.
        EXPECT_EQ(std::string("\x0A\0\0\0", 4), array.Element(0, 4));
        EXPECT_EQ(std::string("\x12\0\0\0", 4), array.Element(7, 4));

        ASSERT_EQ(4u, listener.m_posted.size());
        for (std::size_t i = 0; i < 3; ++i)
        {
            // The failures are at indexes 2 to 4, which makes them rows 12 to 14. The negative
            // value at index 6 is row 16.
            EXPECT_EQ(12u + i, listener.m_posted[i].row);
            EXPECT_EQ("state " + std::to_string(CONV_RETRIEVAL_ERROR), listener.m_posted[i].result.state);
        }
        EXPECT_EQ(16u, listener.m_posted[3].row);
        EXPECT_EQ("22003", listener.m_posted[3].result.state);

        // Only indexes 0, 5, 6 and 7 reach the rule, so m_calls[1] and m_calls[2] belong to the
        // two odd lengths.
        ASSERT_EQ(4u, m_calls.size());
        EXPECT_EQ(-1, m_calls[1].sourceLength);
        EXPECT_EQ(MIN64 + 4, m_calls[2].sourceLength);
        // The rule measures against the room captured at building, not the call's length.
        EXPECT_EQ(4, m_calls[0].room);
    }
}

TEST_F(SqlToCBulkConverterTest, NullTargetRunsEveryRowAsALengthQuery)
{
    FakeBulkColumn column(4);
    column.Add<std::int32_t>(3).AddNull().Add<std::int32_t>(4);
    std::vector<std::int64_t> slots(3, TargetArray::UNSET);
    EXPECT_EQ(3u, m_converter.Convert(column.Fixed(), nullptr, 4, 8, slots.data(), 8, m_listener));
    EXPECT_EQ((std::vector<std::int64_t>{3, MIN64, 4}), slots);
    // The NULL row is settled without the rule, so three rows make two calls.
    ASSERT_EQ(2u, m_calls.size());
    EXPECT_FALSE(m_calls[0].hadTarget);
    EXPECT_FALSE(m_calls[1].hadTarget);
}

// Row-wise binding: elements and slots interleaved at one stride.
TEST_F(SqlToCBulkConverterTest, StridesOfTargetAndSlotsAreTheCallers)
{
    struct Row
    {
        std::int32_t value;
        std::int32_t pad;
        std::int64_t length;
    };
    FakeBulkColumn column(4);
    column.Add<std::int32_t>(1).Add<std::int32_t>(2).Add<std::int32_t>(3);
    // Filled with -1 so that a write into pad, between element and slot, would show.
    std::vector<Row> rows(3, Row{-1, -1, -1});
    EXPECT_EQ(3u, m_converter.Convert(column.Fixed(), &rows[0].value, 4, sizeof(Row), &rows[0].length,
                                      sizeof(Row), m_listener));
    for (std::size_t row = 0; row < 3; ++row)
    {
        EXPECT_EQ(2 * static_cast<std::int32_t>(row + 1), rows[row].value);
        EXPECT_EQ(-1, rows[row].pad);
        EXPECT_EQ(static_cast<std::int64_t>(row + 1), rows[row].length);
    }
}

// The system's listener throws at a failed row: earlier rows stay converted and counted.
TEST_F(SqlToCBulkConverterTest, RetrievalErrorEndsTheCallWithTheSystemsListener)
{
    FakeBulkColumn column(4);
    // Row 2 only posts 22003, which this listener records before going on. Row 3 is the one that
    // ends the call.
    column.Add<std::int32_t>(1).Add<std::int32_t>(-2).AddRetrievalError().Add<std::int32_t>(4);
    std::uint64_t rowNumber = 1;
    Orlek::DSI::Fake::FakeWarningListener warnings;
    MultiRowsConversionListener listener(0, rowNumber, warnings);
    EXPECT_EQ("DataConvAlgorithmError",
              Thrown([&] { m_array.Convert(m_converter, column.Fixed(), 4, listener); }).first);
    // The listener's number stays at the row that threw, which is not added to the error rows.
    EXPECT_EQ(3u, rowNumber);
    EXPECT_EQ(std::set<std::uint64_t>{2}, listener.GetErrorRows());
    // The failed row's slot had already received the target length when the exception left the
    // loop.
    EXPECT_EQ(4, m_array.Slot(2));
    EXPECT_EQ(TargetArray::UNSET, m_array.Slot(3));
    EXPECT_TRUE(m_array.IsUntouched(3));
}
