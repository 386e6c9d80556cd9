// Returning a string into an application's SQLWCHAR buffer: cuts, lengths and the 01004 warning.
#include "OdbcTestSupport.h"

#include "ODBC/CInterface/OrlekWStringHelper.h"
#include "Support/ErrorException.h"
#include "fakes/DSI/FakeWarningListener.h"

#include <gtest/gtest.h>

using OdbcTest::WideBuffer;
using Orlek::ODBC::OrlekWStringHelper;
using Orlek::Support::orlek_wstring;

namespace
{

// The driver must be started: the converter takes the driver manager's width then.
class WStringHelperTest : public OdbcTest::EnvironmentTest
{
};

// One row of the table. Both counts are in code units, and the test multiplies them by the unit
// width when isLengthInChars is false, so a row holds for either width of SQLWCHAR.
struct Case
{
    const char* name;
    const char* text;  // null: the null string
    bool isLengthInChars;
    SQLINTEGER bufferUnits;  // in code units; -1: no buffer
    const char* written;
    bool isTruncated;
    SQLINTEGER lengthUnits;  // in code units
};

}  // namespace

TEST_F(WStringHelperTest, CutsLengthsAndWarnings)
{
    const std::size_t unit = OdbcTest::SqlWCharSize();
    // One unit of the buffer goes to the terminator: "abcd" in 4 units is cut to "abc", yet the
    // length reported is the full 4. In the row "bytes cut", two-byte units make a 6-byte buffer,
    // which holds "ab" and the terminator, and the length is 6 bytes. A null buffer merely asks
    // for the length and counts as no cut, while a buffer of zero units does count as one.
    const Case cases[] = {
        {"fits", "abc", true, 4, "abc", false, 3},     {"one short", "abcd", true, 4, "abc", true, 4},
        {"no buffer", "abcd", true, -1, "", false, 4}, {"empty buffer", "abcd", true, 0, "", true, 4},
        {"bytes cut", "abc", false, 3, "ab", true, 3}, {"null string", nullptr, true, 4, "", false, 0},
        {"empty string", "", true, 1, "", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Orlek::DSI::Fake::FakeWarningListener listener;
        WideBuffer buffer(8);
        SQLINTEGER length = -7;
        // Starts as the opposite of the expected flag, so the check fails if the helper does not
        // write it. The -7 in length serves the same end.
        bool isTruncated = !c.isTruncated;
        const orlek_wstring text = (nullptr == c.text) ? orlek_wstring() : orlek_wstring(c.text);
        const SQLINTEGER bufferLength =
            c.isLengthInChars ? c.bufferUnits : c.bufferUnits * static_cast<SQLINTEGER>(unit);
        OrlekWStringHelper::ExtractWStringForODBCReturnValue(text, c.isLengthInChars,
                                                             (0 > c.bufferUnits) ? nullptr : buffer.Data(),
                                                             bufferLength, &length, &listener, &isTruncated);
        EXPECT_EQ(c.isTruncated, isTruncated);
        EXPECT_EQ(c.isLengthInChars ? c.lengthUnits : c.lengthUnits * static_cast<SQLINTEGER>(unit), length);
        EXPECT_EQ(c.isTruncated ? 1u : 0u, listener.m_warnings.size());
        if (c.isTruncated)
        {
            EXPECT_EQ("StrRightTruncWarn", listener.m_warnings.front());
        }
        // Rows with 0 or -1 units take the other branch, where the buffer must still hold its 0xAB
        // fill. The mask narrows the pattern to 0xABAB for two-byte units.
        if (0 < c.bufferUnits)
        {
            EXPECT_EQ(c.written, buffer.Text());
        }
        else
        {
            // Nothing at all is written, not even a terminator.
            EXPECT_EQ(0xABABABABu & ((unit == 2) ? 0xFFFFu : 0xFFFFFFFFu), buffer.Unit(0));
        }
    }
}

TEST_F(WStringHelperTest, UnitsHaveTheDriverManagersWidth)
{
    WideBuffer buffer(4);
    // Length pointer, listener and truncation flag may all be null. Two characters in four units
    // leave room for the terminator checked at index 2.
    OrlekWStringHelper::ExtractWStringForODBCReturnValue(orlek_wstring("ab"), true, buffer.Data(),
                                                         SQLINTEGER(4), static_cast<SQLINTEGER*>(nullptr),
                                                         nullptr, nullptr);
    EXPECT_EQ(static_cast<std::uint32_t>('a'), buffer.Unit(0));
    EXPECT_EQ(static_cast<std::uint32_t>('b'), buffer.Unit(1));
    EXPECT_EQ(0u, buffer.Unit(2));
}

TEST_F(WStringHelperTest, NegativeBufferLengthIsRefusedOnlyWithABuffer)
{
    WideBuffer buffer(4);
    SQLINTEGER length = -7;
    bool isTruncated = true;
    EXPECT_THROW(
        OrlekWStringHelper::ExtractWStringForODBCReturnValue(orlek_wstring("abc"), true, buffer.Data(),
                                                             SQLINTEGER(-1), &length, nullptr, &isTruncated),
        Orlek::Support::ErrorException);
    // The refusal comes before any output is written, so length, flag and buffer keep their start
    // values.
    EXPECT_EQ(-7, length);
    EXPECT_TRUE(isTruncated);
    EXPECT_EQ(0xABu, buffer.Unit(0) & 0xFFu);

    // Without a buffer the same -1 is ignored and the full length is returned.
    OrlekWStringHelper::ExtractWStringForODBCReturnValue(orlek_wstring("abc"), true, nullptr, SQLINTEGER(-1),
                                                         &length, nullptr, &isTruncated);
    EXPECT_EQ(3, length);
    EXPECT_FALSE(isTruncated);
}

TEST_F(WStringHelperTest, SixteenBitLengthsHoldAtTheirLargestValue)
{
    // 40000 does not fit a signed 16-bit length. It is held at 32767, where a plain narrowing
    // would wrap to -25536.
    const std::string text(40000, 'x');
    SQLSMALLINT length = 0;
    OrlekWStringHelper::ExtractWStringForODBCReturnValue(orlek_wstring(text.c_str()), true, nullptr,
                                                         SQLSMALLINT(0), &length, nullptr, nullptr);
    EXPECT_EQ(32767, length);
    // Reuses length, so the 4 also shows that the earlier limit does not stick.
    OrlekWStringHelper::ExtractWStringForODBCReturnValue(orlek_wstring("abcd"), true, nullptr, SQLSMALLINT(0),
                                                         &length, nullptr, nullptr);
    EXPECT_EQ(4, length);
}
