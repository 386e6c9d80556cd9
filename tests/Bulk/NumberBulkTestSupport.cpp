// The bulk table's converters and the rows' outcomes for the number, BIT, binary and date-time bulk tests.
#include "NumberBulkTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace BulkTest
{

// Turns one bulk conversion call into a record per row that a test can compare as text. The
// constructor fills the builder table and pins the process state, and the destructor puts that
// state back. A test gets a converter from a table cell or from the factory, then Run converts a
// column into a filled array and sorts the listener's posts back to their rows. DescribePost gives
// each post its wording, and the text check relies on the array's fill byte to tell written
// elements from unwritten ones.
std::string DescribePost(const Orlek::Support::Fake::PostedResult& in_post)
{
    std::string text = in_post.state;
    if (TCO_TOO_LARGE == in_post.overflow)
    {
        text += " large";
    }
    else if (TCO_TOO_SMALL == in_post.overflow)
    {
        text += " small";
    }
    if (TCFT_ROUNDED_UP == in_post.fraction)
    {
        text += " up";
    }
    else if (TCFT_ROUNDED_DOWN == in_post.fraction)
    {
        text += " down";
    }
    return text;
}

std::string Untouched(std::size_t in_count)
{
    return std::string(in_count, static_cast<char>(TargetArray::FILL));
}

// With an empty text the whole element must still be fill. Otherwise only the text and its NUL are
// compared, so bytes after the NUL are left unchecked.
void ExpectTextOrUntouched(const RowOutcome& in_row, const std::string& in_text)
{
    if (in_text.empty())
    {
        EXPECT_EQ(Untouched(in_row.bytes.size()), in_row.bytes);
        return;
    }
    EXPECT_EQ(in_text + '\0', in_row.bytes.substr(0, in_text.size() + 1));
}

// The switches and TZ are read in the initializers, before the body changes anything. The zone is
// copied into a string because setenv may invalidate what getenv returned, and m_hadZone keeps an
// unset TZ apart from an empty one.
NumberBulkTest::NumberBulkTest()
    : m_table(),
      m_saved(Read()),
      m_hadZone(nullptr != std::getenv("TZ")),
      m_savedZone(m_hadZone ? std::getenv("TZ") : "")
{
    Orlek::DSI::InitializeSqlToCBulkBuilderTable(m_table);
    // Far from UTC, so that a date taken in the wrong zone shows for most of the day.
    setenv("TZ", "Pacific/Kiritimati", 1);
    // The C library takes up the changed TZ only once tzset has run.
    tzset();
}

NumberBulkTest::~NumberBulkTest()
{
    Apply(m_saved);
    if (m_hadZone)
    {
        setenv("TZ", m_savedZone.c_str(), 1);
    }
    else
    {
        unsetenv("TZ");
    }
    tzset();
}

NumberBulkTest::Switches NumberBulkTest::Read()
{
    // The values are matched to the struct's fields by position. All five are bool, so a swapped
    // pair would still compile and would restore the wrong switches.
    return Switches{
        ConversionUtilities::s_keepNumstringLeadingZero, ConversionUtilities::s_numstringTruncateZero,
        ConversionUtilities::s_padIntervalLeadingField, ConversionUtilities::s_keepZeroTimestampFraction,
        ConversionUtilities::s_keepZeroTimeFraction};
}

void NumberBulkTest::Apply(const Switches& in_switches)
{
    ConversionUtilities::s_keepNumstringLeadingZero = in_switches.keepNumstringLeadingZero;
    ConversionUtilities::s_numstringTruncateZero = in_switches.numstringTruncateZero;
    ConversionUtilities::s_padIntervalLeadingField = in_switches.padIntervalLeadingField;
    ConversionUtilities::s_keepZeroTimestampFraction = in_switches.keepZeroTimestampFraction;
    ConversionUtilities::s_keepZeroTimeFraction = in_switches.keepZeroTimeFraction;
}

AutoPtr<ISqlToCBulkConverter> NumberBulkTest::CellConverter(int in_sqlType, int in_cType, Binding& io_binding)
{
    Orlek::DSI::SqlToCBulkBuilderFuncPtr builder = m_table[in_sqlType][in_cType];
    // EXPECT does not stop the test, so an empty cell is also answered with a null converter
    // instead of a call through a null pointer.
    EXPECT_NE(nullptr, builder);
    return nullptr == builder ? AutoPtr<ISqlToCBulkConverter>()
                              : builder(m_connection, io_binding.Source(), io_binding.Target());
}

AutoPtr<ISqlToCBulkConverter> NumberBulkTest::Converter(Binding& io_binding)
{
    AutoPtr<ISqlToCBulkConverter> converter = io_binding.CreateBulk(Factory());
    EXPECT_FALSE(converter.IsNull());
    return converter;
}

std::vector<RowOutcome> NumberBulkTest::Run(ISqlToCBulkConverter& io_converter,
                                            const FakeBulkColumn& in_column, std::int64_t in_targetLength,
                                            std::int64_t in_stride, bool in_hasBuffer)
{
    const std::size_t rows = static_cast<std::size_t>(in_column.GetRowCount());
    // A buffer of no room is still a buffer: the array keeps a byte for it.
    TargetArray array(rows, std::max<std::int64_t>(in_stride, 1));
    RecordingBulkConversionListener listener;
    const std::uint64_t converted =
        io_converter.Convert(in_column.Fixed(), in_hasBuffer ? array.Data() : nullptr, in_targetLength,
                             in_stride, array.Slots(), sizeof(std::int64_t), listener);
    EXPECT_EQ(rows, converted);
    std::vector<RowOutcome> outcomes;
    for (std::size_t row = 0; row < rows; ++row)
    {
        outcomes.push_back(
            RowOutcome{"", "", array.Slot(row), array.Element(row, static_cast<std::size_t>(in_stride))});
    }
    for (const auto& posted : listener.m_posted)
    {
        // Posts carry row numbers from 1, outcomes are indexed from 0. A number outside the column
        // makes at() throw.
        RowOutcome& outcome = outcomes.at(static_cast<std::size_t>(posted.row - 1));
        // Chosen before posts grows, since both strings use it: two posts give "22003 large,01S07
        // down" and "22003,01S07".
        const char* separator = outcome.posts.empty() ? "" : ",";
        outcome.posts += separator + DescribePost(posted.result);
        outcome.states += separator + posted.result.state;
    }
    return outcomes;
}

RowOutcome NumberBulkTest::RunOne(ISqlToCBulkConverter& io_converter, const std::string& in_value,
                                  std::int64_t in_targetLength, std::int64_t in_stride, bool in_hasBuffer)
{
    FakeBulkColumn column;
    column.AddBytes(in_value.data(), in_value.size(), static_cast<std::int64_t>(in_value.size()));
    return Run(io_converter, column, in_targetLength, in_stride, in_hasBuffer).front();
}

void MakeUnsigned(Binding& io_binding)
{
    io_binding.Source().SetIsUnsigned(true);
}

}  // namespace BulkTest
