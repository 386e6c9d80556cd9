// Text across the C boundary: narrow to SQLWCHAR, SQLWCHAR to narrow, and the wide tasks' copies in and out.
#include "OdbcTestSupport.h"

#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "Support/AutoArrayPtr.h"
#include "Support/DiagState.h"
#include "Support/EncodingType.h"
#include "Support/ErrorException.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using OdbcTest::WideBuffer;
using Orlek::ODBC::CInterfaceUtilities;
using Orlek::Support::AutoArrayPtr;
using Orlek::Support::EncodingType;
using Orlek::Support::orlek_wstring;

namespace
{

// Checks how CInterfaceUtilities moves text between application buffers and the driver: narrow to
// SQLWCHAR, SQLWCHAR to narrow, and the byte copies taken from and handed back to the driver
// manager. Inputs are mostly written as UTF-8 and turned by Wide into code units of the driver
// manager's width, so one expectation serves two-byte and four-byte units. Outputs start out
// filled with 0xAB, which exposes a missing terminator or a write past the capacity. The fixture
// must have started the driver first, because Wide and Unit depend on the driver manager's
// encoding.
const unsigned char CANARY = 0xAB;

// The application ANSI encoding for one test.
class ScopedAppEncoding
{
public:
    // The encoding is a static shared by the whole process, so the old value is saved before the
    // body overwrites it. The destructor puts it back even when a fatal assertion leaves the test
    // early; otherwise later tests would read narrow text in the wrong encoding.
    explicit ScopedAppEncoding(EncodingType in_encoding) : m_saved(orlek_wstring::s_appCharEncoding)
    {
        orlek_wstring::s_appCharEncoding = in_encoding;
    }
    ~ScopedAppEncoding() { orlek_wstring::s_appCharEncoding = m_saved; }

private:
    EncodingType m_saved;
};

// UTF-8 text as SQLWCHAR code units of the driver manager's width, with a terminator.
std::vector<unsigned char> Wide(const std::string& in_utf8)
{
    std::vector<unsigned char> bytes;
    // The length is passed explicitly, so the text is taken by its size and not by a search for a
    // NUL.
    const std::string encoded =
        orlek_wstring(in_utf8.data(), static_cast<std::int32_t>(in_utf8.size()), Orlek::Support::ENC_UTF8)
            .GetAsEncodedBytes(orlek_wstring::s_driverManagerEncoding);
    bytes.assign(encoded.begin(), encoded.end());
    // The terminator is one whole code unit of zero bytes, not one byte: "abc" becomes 8 bytes
    // with two-byte units and 16 with four-byte units. An empty text still yields one unit, so
    // data() points at a readable terminator.
    bytes.resize(bytes.size() + OdbcTest::SqlWCharSize(), 0);
    return bytes;
}

const SQLWCHAR* AsSqlWChar(const std::vector<unsigned char>& in_bytes)
{
    // The pointer refers to the vector's own bytes. A call such as AsSqlWChar(Wide("abc")) is
    // valid only inside the full expression that makes the temporary, so the result must not be
    // stored from one.
    return reinterpret_cast<const SQLWCHAR*>(in_bytes.data());
}

void ExpectError(const std::function<void()>& in_call, Orlek::Support::DiagState in_state, const char* in_key)
{
    try
    {
        in_call();
        // This records the failure without throwing, so the handler below is not entered and the
        // test goes on. An exception of an unrelated type is not caught here and reaches the test
        // framework.
        ADD_FAILURE() << "no exception";
    }
    catch (const Orlek::Support::ErrorException& in_error)
    {
        // State and message key are compared separately, since the same state could be raised with
        // a different message.
        EXPECT_EQ(in_state, in_error.GetStateKey());
        EXPECT_EQ(orlek_wstring(in_key), in_error.GetMessageKeyOrText());
    }
}

// The driver is started so that the driver manager's encoding is known.
class CInterfaceStringBuffersTest : public OdbcTest::EnvironmentTest
{
protected:
    // Bytes in one SQLWCHAR, signed so that it multiplies with SQLINTEGER lengths without a mix of
    // signed and unsigned operands.
    SQLINTEGER Unit() const { return static_cast<SQLINTEGER>(OdbcTest::SqlWCharSize()); }
};

// ---------------------------------------------------------------- narrow to SQLWCHAR

TEST_F(CInterfaceStringBuffersTest, NarrowTextBecomesTerminatedSqlWChar)
{
    // Lengths in the table are in code units; the loop scales capacity and result to bytes when
    // isLengthInBytes is set. The input length is not scaled, as it counts narrow characters of
    // one byte.
    struct Case
    {
        const char* name;
        const char* text;
        SQLINTEGER length;
        // Room for the text and its terminator together: 4 units hold three letters.
        SQLINTEGER capacityUnits;
        bool isLengthInBytes;
        const char* written;
        bool isTruncated;
        // Units written without the terminator. For the cut case this is 3, the part that was
        // stored, and not the 6 of the full text.
        SQLINTEGER resultUnits;
    };
    const Case cases[] = {
        {"fits in code units", "abc", SQL_NTS, 10, false, "abc", false, 3},
        {"fits in bytes", "abc", SQL_NTS, 10, true, "abc", false, 3},
        {"explicit length", "abcdef", 2, 10, false, "ab", false, 2},
        {"cut", "abcdef", SQL_NTS, 4, false, "abc", true, 3},
        {"empty", "", SQL_NTS, 4, false, "", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Twelve units are more than the largest capacity of 10, so the reads below stay inside
        // the buffer.
        WideBuffer buffer(12);
        // Starting from the opposite of the expected value proves that the call sets the flag in
        // both directions.
        bool isTruncated = !c.isTruncated;
        const SQLINTEGER capacity = c.isLengthInBytes ? c.capacityUnits * Unit() : c.capacityUnits;
        const SQLINTEGER result = CInterfaceUtilities::ConvertSQLCHARBufferToSQLWCHARBuffer(
            reinterpret_cast<const SQLCHAR*>(c.text), c.length, buffer.Data(), capacity, c.isLengthInBytes,
            isTruncated);
        // The result uses the same measure as the capacity: three letters are 3 in code units, and
        // 6 in bytes where a unit has two.
        EXPECT_EQ(c.isLengthInBytes ? c.resultUnits * Unit() : c.resultUnits, result);
        EXPECT_EQ(c.isTruncated, isTruncated);
        EXPECT_EQ(c.written, buffer.Text());
        // The terminator must directly follow the text; the buffer's fill would otherwise show
        // here.
        EXPECT_EQ(0u, buffer.Unit(static_cast<std::size_t>(c.resultUnits)));
    }
}

// A null text returns 0 and leaves both outputs alone. Running it with the flag false and then
// true shows that the flag is really left as it was, not set to a fixed value.
TEST_F(CInterfaceStringBuffersTest, NullNarrowTextTouchesNothing)
{
    for (const bool before : {false, true})
    {
        WideBuffer buffer(4);
        bool isTruncated = before;
        EXPECT_EQ(0, CInterfaceUtilities::ConvertSQLCHARBufferToSQLWCHARBuffer(
                         nullptr, SQL_NTS, buffer.Data(), 4, false, isTruncated));
        EXPECT_EQ(before, isTruncated);
        // The expected fill is 0xAB repeated over one unit: the shift is 16 for two-byte units,
        // giving 0xABAB, and 0 for four-byte units, giving 0xABABABAB.
        EXPECT_EQ(0xABABABABu >> (32 - 8 * OdbcTest::SqlWCharSize()), buffer.Unit(0));
    }
}

TEST_F(CInterfaceStringBuffersTest, NarrowTextIsReadInTheApplicationEncoding)
{
    // The byte 0xE9 is a whole character in Latin-1 but an incomplete sequence in UTF-8, so the
    // result of 4 units ending in 0xE9 depends on this setting being honoured.
    const ScopedAppEncoding latin1(Orlek::Support::ENC_LATIN1);
    WideBuffer buffer(8);
    bool isTruncated = true;
    EXPECT_EQ(
        4, CInterfaceUtilities::ConvertSQLCHARBufferToSQLWCHARBuffer(
               reinterpret_cast<const SQLCHAR*>("Cur\xE9"), SQL_NTS, buffer.Data(), 8, false, isTruncated));
    EXPECT_FALSE(isTruncated);
    EXPECT_EQ(0xE9u, buffer.Unit(3));
    EXPECT_EQ(0u, buffer.Unit(4));
}

TEST_F(CInterfaceStringBuffersTest, NegativeNarrowLengthIsRefused)
{
    WideBuffer buffer(4);
    bool isTruncated = false;
    ExpectError(
        [&]()
        {
            // SQL_NTS is itself negative, so the test uses another negative value, which has no
            // such meaning and must raise an error instead of being taken as a length.
            CInterfaceUtilities::ConvertSQLCHARBufferToSQLWCHARBuffer(
                reinterpret_cast<const SQLCHAR*>("abc"), -7, buffer.Data(), 4, false, isTruncated);
        },
        Orlek::Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, "InvalidStrOrBuffLen");
}

// ---------------------------------------------------------------- SQLWCHAR to narrow

struct NarrowCase
{
    const char* name;
    EncodingType appEncoding;
    const char* utf8;         // null: no input text
    SQLSMALLINT lengthUnits;  // SQL_NTS or code units
    SQLSMALLINT capacity;     // bytes; -1: no output buffer
    std::string written;      // the bytes before the NUL
    // The length reported to the application, in bytes of the output encoding. It counts the whole
    // text even when the output is cut, so "abcdef" in 4 bytes reports 6.
    SQLSMALLINT slot;
    bool isTruncated;
};

// Runs one NarrowCase through ConvertSQLWCHARBufferToSQLCHARBuffer and checks the text, the NUL,
// the reported length, the flag and the bytes behind the capacity.
class NarrowOutputTest : public CInterfaceStringBuffersTest
{
protected:
    // The bytes switch concerns the input length alone; the output capacity is passed in bytes
    // either way.
    void Check(const NarrowCase& in_case, bool in_isLengthInBytes)
    {
        SCOPED_TRACE(in_case.name);
        const ScopedAppEncoding encoding(in_case.appEncoding);
        // A std::string must not be built from a null pointer, so a null case gets an empty
        // stand-by text here, and the null itself is passed at the call.
        const std::vector<unsigned char> input = Wide((nullptr == in_case.utf8) ? "" : in_case.utf8);
        // Canary bytes after the capacity show any write past it.
        std::vector<unsigned char> output(
            static_cast<std::size_t>(std::max<SQLSMALLINT>(0, in_case.capacity)) + 16, CANARY);
        // No case expects -99, so finding it afterwards means that the slot was not written.
        SQLSMALLINT slot = -99;
        bool isTruncated = !in_case.isTruncated;
        const bool hasBuffer = (0 <= in_case.capacity);
        // SQL_NTS must go through unscaled: multiplied by the unit size it would become some other
        // negative number and lose its meaning.
        const SQLSMALLINT length = ((SQL_NTS == in_case.lengthUnits) || !in_isLengthInBytes)
                                       ? in_case.lengthUnits
                                       : static_cast<SQLSMALLINT>(in_case.lengthUnits * Unit());
        CInterfaceUtilities::ConvertSQLWCHARBufferToSQLCHARBuffer(
            (nullptr == in_case.utf8) ? nullptr : AsSqlWChar(input), length,
            hasBuffer ? output.data() : nullptr, in_case.capacity, &slot, in_isLengthInBytes,
            Orlek::Support::ENC_UTF8, isTruncated);
        if (!hasBuffer)
        {
            // Without an output buffer neither the slot nor the flag is touched, so both still
            // hold their starting values.
            EXPECT_EQ(-99, slot);
            EXPECT_EQ(!in_case.isTruncated, isTruncated);
            return;
        }
        EXPECT_EQ(in_case.slot, slot);
        EXPECT_EQ(in_case.isTruncated, isTruncated);
        const std::size_t capacity = static_cast<std::size_t>(in_case.capacity);
        if (0 == capacity)
        {
            // With a capacity of 0 there is no room even for the NUL, yet the slot and flag
            // checked above are still set.
            EXPECT_EQ(CANARY, output[0]);
            return;
        }
        EXPECT_EQ(in_case.written,
                  std::string(reinterpret_cast<const char*>(output.data()), in_case.written.size()));
        // The NUL follows the text that was kept, which may be well before the end of the capacity
        // when a whole character was left out.
        EXPECT_EQ(0, output[in_case.written.size()]);
        // The 16 extra bytes start at the capacity, so the loop covers exactly the area the call
        // may not write.
        for (std::size_t i = capacity; i < output.size(); ++i)
        {
            ASSERT_EQ(CANARY, output[i]) << "written past the buffer at " << i;
        }
    }
};

TEST_F(NarrowOutputTest, CutsLengthsAndFlags)
{
    const EncodingType utf8 = Orlek::Support::ENC_UTF8;
    // A NUL takes one byte of the capacity, so six letters fit in 7 bytes and are cut to three in
    // 4. An explicit length of 4 makes "abcd" the whole text, so it reports 4 and is not
    // truncated.
    const NarrowCase cases[] = {
        {"cut", utf8, "abcdef", SQL_NTS, 4, "abc", 6, true},
        {"exact fit", utf8, "abcdef", SQL_NTS, 7, "abcdef", 6, false},
        {"no room", utf8, "abcdef", SQL_NTS, 0, "", 6, true},
        {"no output buffer", utf8, "abcdef", SQL_NTS, -1, "", 0, false},
        {"explicit length", utf8, "abcdef", 4, 10, "abcd", 4, false},
        {"null input", utf8, nullptr, SQL_NTS, 4, "", 0, false},
        {"empty input", utf8, "", SQL_NTS, 4, "", 0, false},
    };
    for (const bool isLengthInBytes : {false, true})
    {
        SCOPED_TRACE(isLengthInBytes ? "input length in bytes" : "input length in code units");
        for (const NarrowCase& c : cases)
        {
            Check(c, isLengthInBytes);
        }
    }
}

TEST_F(NarrowOutputTest, ExplicitLengthEndsAtANulCodeUnit)
{
    std::vector<unsigned char> input = Wide("ab");
    const std::vector<unsigned char> tail = Wide("cd");
    // The input is now a, b, NUL, c, d, NUL. A length of 5 reaches past the first NUL, but the
    // conversion stops there and gives "ab" with a length of 2.
    input.insert(input.end(), tail.begin(), tail.end());
    char output[10];
    // With the array prefilled, the string comparison below holds only if the call writes its own
    // NUL.
    std::memset(output, CANARY, sizeof(output));
    SQLSMALLINT slot = -1;
    bool isTruncated = true;
    CInterfaceUtilities::ConvertSQLWCHARBufferToSQLCHARBuffer(AsSqlWChar(input), 5,
                                                              reinterpret_cast<SQLCHAR*>(output), 10, &slot,
                                                              false, Orlek::Support::ENC_UTF8, isTruncated);
    EXPECT_STREQ("ab", output);
    EXPECT_EQ(2, slot);
    EXPECT_FALSE(isTruncated);
}

TEST_F(NarrowOutputTest, CutsFallOnCharacterBoundariesOfTheApplicationEncoding)
{
    const EncodingType utf8 = Orlek::Support::ENC_UTF8;
    const EncodingType latin1 = Orlek::Support::ENC_LATIN1;
    // A character that does not fit whole is dropped. With "a" and a two-byte character in 3
    // bytes, two bytes are left beside the NUL, so just "a" is kept while the slot says 3. Four
    // two-byte characters in 6 bytes leave room for 5, so two of them (4 bytes) are written and
    // the slot says 8. In Latin-1 a character is one byte, so 3 bytes simply keep "Cu".
    const NarrowCase cases[] = {
        {"two-byte character left out", utf8, "a\xC3\xA9", SQL_NTS, 3, "a", 3, true},
        {"two-byte character fits", utf8, "a\xC3\xA9", SQL_NTS, 4, "a\xC3\xA9", 3, false},
        {"surrogate pair left out whole", utf8, "a\xF0\x9F\x98\x80z", SQL_NTS, 5, "a", 6, true},
        {"surrogate pair fits", utf8, "a\xF0\x9F\x98\x80z", SQL_NTS, 6, "a\xF0\x9F\x98\x80", 6, true},
        {"several characters", utf8, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", SQL_NTS, 6, "\xC3\xA9\xC3\xA9", 8,
         true},
        {"one-byte encoding cut anywhere", latin1, "Cur\xC3\xA9", SQL_NTS, 3, "Cu", 4, true},
        {"one-byte encoding whole", latin1, "Cur\xC3\xA9", SQL_NTS, 5, "Cur\xE9", 4, false},
    };
    for (const NarrowCase& c : cases)
    {
        Check(c, false);
    }
}

TEST_F(NarrowOutputTest, LongTextStaysInsideTheBufferAndItsLengthIsHeld)
{
    // The string must outlive the check, as the case keeps only a pointer to its characters.
    const std::string text(40000, 'x');
    // The slot is an SQLSMALLINT, whose largest value is 32767. A length of 40,000 cannot be
    // represented, so it is held at 32767 instead of wrapping to a negative number.
    const NarrowCase longText = {"40,000 bytes",
                                 Orlek::Support::ENC_UTF8,
                                 text.c_str(),
                                 SQL_NTS,
                                 100,
                                 std::string(99, 'x'),
                                 32767,
                                 true};
    Check(longText, false);
    const std::string text2(32767, 'y');
    // Here 32767 is the true length and needs no holding, so this case marks the edge of the
    // range.
    const NarrowCase atLimit = {"32,767 bytes",
                                Orlek::Support::ENC_UTF8,
                                text2.c_str(),
                                SQL_NTS,
                                10,
                                std::string(9, 'y'),
                                32767,
                                true};
    Check(atLimit, false);
}

// ---------------------------------------------------------------- copies of the wide tasks

TEST_F(CInterfaceStringBuffersTest, CopyFromDriverManagerTakesTheTextWithoutTerminator)
{
    std::vector<unsigned char> withNul = Wide("ab");
    const std::vector<unsigned char> tail = Wide("cd");
    // Six units in all: a, b, NUL, c, d, NUL.
    withNul.insert(withNul.end(), tail.begin(), tail.end());

    AutoArrayPtr<unsigned char> buffer;
    // The return value counts code units, while the array's own length is in bytes.
    EXPECT_EQ(3, CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(AsSqlWChar(Wide("abc")), SQL_NTS,
                                                                          buffer));
    EXPECT_EQ(3u * OdbcTest::SqlWCharSize(), buffer.GetLength());
    // The comparison runs over the array's length, so the terminator that Wide adds is left out of
    // it.
    EXPECT_EQ(0, std::memcmp(buffer.Get(), Wide("abc").data(), buffer.GetLength()));

    // An explicit length copies every code unit, NUL code units included.
    EXPECT_EQ(5, CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(AsSqlWChar(withNul), 5, buffer));
    EXPECT_EQ(5u * OdbcTest::SqlWCharSize(), buffer.GetLength());
    EXPECT_EQ(0, std::memcmp(buffer.Get(), withNul.data(), buffer.GetLength()));
}

TEST_F(CInterfaceStringBuffersTest, CopyFromDriverManagerReusesAnArrayOfTheSameSize)
{
    AutoArrayPtr<unsigned char> buffer;
    EXPECT_EQ(0,
              CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(AsSqlWChar(Wide("abc")), 0, buffer));
    // An empty text still gives an array, of length 0, which keeps it apart from a buffer that was
    // never filled.
    EXPECT_FALSE(buffer.IsNull());
    EXPECT_EQ(0u, buffer.GetLength());
    const unsigned char* empty = buffer.Get();
    EXPECT_EQ(0,
              CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(AsSqlWChar(Wide("xyz")), 0, buffer));
    // The second copy needs the same 0 bytes, so the array already there is kept and its address
    // stays the same.
    EXPECT_EQ(empty, buffer.Get());

    EXPECT_EQ(3,
              CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(AsSqlWChar(Wide("abc")), 3, buffer));
    const unsigned char* three = buffer.Get();
    // SQL_NTS finds the same three units as the explicit length before it, so the array is kept
    // and just its contents change.
    EXPECT_EQ(3, CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(AsSqlWChar(Wide("xyz")), SQL_NTS,
                                                                          buffer));
    EXPECT_EQ(three, buffer.Get());
    EXPECT_EQ(0, std::memcmp(buffer.Get(), Wide("xyz").data(), buffer.GetLength()));
}

TEST_F(CInterfaceStringBuffersTest, CopyFromDriverManagerRefusesBadArguments)
{
    AutoArrayPtr<unsigned char> buffer;
    ExpectError([&]() { CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(nullptr, SQL_NTS, buffer); },
                Orlek::Support::DIAG_INVALID_NULL_PTR, "InvalidArgumentValue");
    ExpectError([&]() { CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(nullptr, 3, buffer); },
                Orlek::Support::DIAG_INVALID_NULL_PTR, "InvalidArgumentValue");
    ExpectError(
        [&]()
        { CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(AsSqlWChar(Wide("abc")), -7, buffer); },
        Orlek::Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, "InvalidStrOrBuffLen");
    // None of the refused calls left an array behind.
    EXPECT_TRUE(buffer.IsNull());
    // No text and no length is an empty text.
    EXPECT_EQ(0, CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(nullptr, 0, buffer));
    EXPECT_EQ(0u, buffer.GetLength());
}

// One copy back to the driver manager, in code units; the test scales the lengths to bytes for its
// second pass.
struct CopyOutCase
{
    const char* name;
    // The source length handed to the call, without the terminator that the array also holds.
    SQLINTEGER sourceUnits;
    SQLINTEGER capacityUnits;  // -1: no destination
    bool isTruncated;
    const char* written;
};

TEST_F(CInterfaceStringBuffersTest, CopyToDriverManagerCutsAndTerminates)
{
    // The capacity includes the terminator: 4 units take "abc", and 1 unit takes the terminator
    // alone. With no destination the text counts as truncated, and a source length of 0 gives an
    // empty text although the array holds "abcde".
    const CopyOutCase cases[] = {
        {"cut", 5, 4, true, "abc"},           {"fits with the source's terminator", 5, 6, false, "abcde"},
        {"one unit of room", 5, 1, true, ""}, {"no destination", 5, -1, true, ""},
        {"empty source", 0, 2, false, ""},
    };
    const std::vector<unsigned char> text = Wide("abcde");
    for (const bool isLengthInBytes : {false, true})
    {
        SCOPED_TRACE(isLengthInBytes ? "lengths in bytes" : "lengths in code units");
        const SQLINTEGER scale = isLengthInBytes ? Unit() : 1;
        for (const CopyOutCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            AutoArrayPtr<unsigned char> source(text.size());
            std::memcpy(source.Get(), text.data(), text.size());
            WideBuffer destination(8);
            bool isTruncated = !c.isTruncated;
            CInterfaceUtilities::CopySQLWCHARBufferToDriverManager(
                source, c.sourceUnits * scale, (0 > c.capacityUnits) ? nullptr : destination.Data(),
                c.capacityUnits * scale, isLengthInBytes, isTruncated, true);
            EXPECT_EQ(c.isTruncated, isTruncated);
            if (0 > c.capacityUnits)
            {
                continue;
            }
            // The expected texts are ASCII, so their byte count is also their number of code
            // units.
            const std::size_t length = std::strlen(c.written);
            EXPECT_EQ(c.written, destination.Text());
            EXPECT_EQ(0u, destination.Unit(length));
            // The first unit behind the capacity must keep its fill. The largest capacity is 6 of
            // 8 units, so the read is inside the buffer.
            EXPECT_EQ(0xABABABABu >> (32 - 8 * OdbcTest::SqlWCharSize()),
                      destination.Unit(static_cast<std::size_t>(c.capacityUnits)));
        }
    }
}

TEST_F(CInterfaceStringBuffersTest, CopyToDriverManagerInBytesKeepsWholeCodeUnits)
{
    AutoArrayPtr<unsigned char> source(Wide("abcde").size());
    std::memcpy(source.Get(), Wide("abcde").data(), source.GetLength());
    // Below one code unit nothing is written, not even the terminator.
    WideBuffer tiny(4);
    bool isTruncated = false;
    // One byte less than a code unit, so 1 or 3 bytes depending on the width.
    CInterfaceUtilities::CopySQLWCHARBufferToDriverManager(source, 5 * Unit(), tiny.Data(), Unit() - 1, true,
                                                           isTruncated, true);
    EXPECT_TRUE(isTruncated);
    EXPECT_EQ(0xABABABABu >> (32 - 8 * OdbcTest::SqlWCharSize()), tiny.Unit(0));
    // A capacity between code units is cut to the whole units below it.
    WideBuffer odd(8);
    // With two-byte units this is 7 bytes, which holds 3 whole units: "ab" and the terminator.
    CInterfaceUtilities::CopySQLWCHARBufferToDriverManager(source, 5 * Unit(), odd.Data(), 3 * Unit() + 1,
                                                           true, isTruncated, true);
    EXPECT_TRUE(isTruncated);
    EXPECT_EQ("ab", odd.Text());
    EXPECT_EQ(0u, odd.Unit(2));
}

TEST_F(CInterfaceStringBuffersTest, CopyToDriverManagerFillsTheBufferSplittingAPair)
{
    // U+1F600 is two code units in UTF-16 and one in UTF-32. A cut text fills
    // the buffer less its terminator: in UTF-16 the pair's first unit stays.
    const std::vector<unsigned char> text = Wide("a\xF0\x9F\x98\x80z");
    AutoArrayPtr<unsigned char> source(text.size());
    std::memcpy(source.Get(), text.data(), text.size());
    // Without the terminator this is 4 units in UTF-16 and 3 in UTF-32. Both exceed the 2 units of
    // text that a capacity of 3 allows, so the flag is set in either encoding.
    const SQLINTEGER units = static_cast<SQLINTEGER>(text.size() / OdbcTest::SqlWCharSize()) - 1;
    WideBuffer destination(8);
    bool isTruncated = false;
    CInterfaceUtilities::CopySQLWCHARBufferToDriverManager(source, units, destination.Data(), 3, false,
                                                           isTruncated, true);
    EXPECT_TRUE(isTruncated);
    EXPECT_EQ(0x61u, destination.Unit(0));
    if (OdbcTest::IsUnixODBC())
    {
        // The high surrogate of U+1F600 is left without its partner. The narrow conversion
        // differs: it drops such a character whole.
        EXPECT_EQ(0xD83Du, destination.Unit(1));
    }
    else
    {
        EXPECT_EQ(0x1F600u, destination.Unit(1));
    }
    EXPECT_EQ(0u, destination.Unit(2));
}

TEST_F(CInterfaceStringBuffersTest, CopyToDriverManagerNeverReadsPastTheSource)
{
    // A source length beyond the task's array: only what the array holds is copied.
    AutoArrayPtr<unsigned char> source(3 * OdbcTest::SqlWCharSize());
    std::memcpy(source.Get(), Wide("abc").data(), source.GetLength());
    WideBuffer destination(16);
    bool isTruncated = true;
    CInterfaceUtilities::CopySQLWCHARBufferToDriverManager(source, 10, destination.Data(), 16, false,
                                                           isTruncated, true);
    // The claimed 10 units are first reduced to the 3 that exist, and losing the surplus does not
    // count as truncation.
    EXPECT_FALSE(isTruncated);
    EXPECT_EQ("abc", destination.Text());
}

}  // namespace
