// Bulk conversion of the twelve text-to-text cells: the choice between copy and transcoder by the two
// encodings, the copy's cut at the captured capacity, and the transcoder's one stream converter.
#include "CharacterBulkTestSupport.h"

#include "fakes/Support/CountingStreamConverterFactory.h"

#include "Bulk/Rows/CharacterBulkConverters.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

using namespace BulkTest;
using Orlek::Support::Fake::CountingStreamConverterFactory;
using Orlek::Support::Fake::Encode;

namespace
{

// Narrow text is UTF-8 and wide text UTF-16 on both sides here, UTF-32 in the next set. Narrow to
// narrow and wide to wide can therefore be copied, while a cell that crosses between them must
// transcode.
const ProcessEncodings UTF16_DM = Encodings(ENC_UTF8, ENC_UTF16_LE, ENC_UTF8, ENC_UTF16_LE);
const ProcessEncodings UTF32_DM = Encodings(ENC_UTF8, ENC_UTF32_LE, ENC_UTF8, ENC_UTF32_LE);

// The cast succeeds only if the factory built the converter around this very functor. Two widths
// of the copy functor are different types, so a copy of the wrong width is told apart as well.
template <typename F>
bool IsConverterOver(ISqlToCBulkConverter* in_converter)
{
    return nullptr != dynamic_cast<SqlToCBulkConverter<F>*>(in_converter);
}

class CharacterCopyBulkConverterTest : public ConnectionFixture
{
protected:
    // Posts and the row number pile up here over successive Convert calls, so a test that loops
    // over cases has to reset what it compares.
    RecordingBulkConversionListener m_listener;
};

}  // namespace

TEST_F(CharacterCopyBulkConverterTest, EncodingsAloneChooseTheClass)
{
    struct Case
    {
        const char* name;
        ProcessEncodings encodings;
        std::int16_t sqlType;
        std::int16_t cType;
        int copyWidth;  // 0: the transcoder
    };
    // The second row has UTF-8 as its first and fourth encodings, so a narrow column goes to WCHAR
    // by plain copy. The fourth row asks for the same kind of cell under UTF16_DM and gets the
    // transcoder. The SQL types vary within a kind to show that they do not sway the choice.
    const Case cases[] = {
        {"narrow to CHAR, same encoding", UTF16_DM, SQL_CHAR, SQL_C_CHAR, 1},
        {"narrow column in the DM encoding to WCHAR",
         Encodings(ENC_UTF8, ENC_UTF16_LE, ENC_UTF16_LE, ENC_UTF8), SQL_VARCHAR, SQL_C_WCHAR, 2},
        {"narrow to CHAR, database and application differ",
         Encodings(ENC_LATIN1, ENC_UTF16_LE, ENC_UTF8, ENC_UTF16_LE), SQL_CHAR, SQL_C_CHAR, 0},
        {"narrow to WCHAR", UTF16_DM, SQL_LONGVARCHAR, SQL_C_WCHAR, 0},
        {"wide to WCHAR, UTF-16", UTF16_DM, SQL_WCHAR, SQL_C_WCHAR, 2},
        {"wide to WCHAR, UTF-32", UTF32_DM, SQL_WVARCHAR, SQL_C_WCHAR, 4},
        {"wide to CHAR", UTF32_DM, SQL_WLONGVARCHAR, SQL_C_CHAR, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Binding binding(c.sqlType, c.cType, 10, c.encodings);
        AutoPtr<ISqlToCBulkConverter> converter = binding.CreateBulk(Factory());
        ASSERT_FALSE(converter.IsNull());
        // The four checks run for every case, so a converter must match the expected class and
        // also fail to match the other three.
        EXPECT_EQ(1 == c.copyWidth, IsConverterOver<CharToCharIdentEncCvtFunctor<1>>(converter.Get()));
        EXPECT_EQ(2 == c.copyWidth, IsConverterOver<CharToCharIdentEncCvtFunctor<2>>(converter.Get()));
        EXPECT_EQ(4 == c.copyWidth, IsConverterOver<CharToCharIdentEncCvtFunctor<4>>(converter.Get()));
        EXPECT_EQ(0 == c.copyWidth, IsConverterOver<CharToFromWCharCvtFunctor>(converter.Get()));
    }
}

// Stored bytes (terminator included), slot and post of one value; the element is wider than the capacity, so
// a byte written past it shows.
TEST_F(CharacterCopyBulkConverterTest, CopyCutsAtTheCapturedCapacity)
{
    struct Case
    {
        const char* name;
        ProcessEncodings encodings;
        std::int16_t sqlType;
        std::int16_t cType;
        // The capacity goes into the binding at building, while targetLength goes into the Convert
        // call. The copy must obey the first and ignore the second.
        std::int64_t capacity;
        std::string value;
        std::int64_t targetLength;
        std::string stored;
        // The slot holds the full length of the value in bytes, without terminator and before any
        // cut, so the application can see how much it missed.
        std::int64_t slot;
        const char* state;
    };
    // Five and six UTF-16 units make 10 and 12 bytes, and three UTF-32 units make 12.
    const std::string w10 = Encode("abcde", ENC_UTF16_LE);
    const std::string w12 = Encode("abcdef", ENC_UTF16_LE);
    const std::string u12 = Encode("abc", ENC_UTF32_LE);
    const std::string z2(2, '\0');
    const std::string z4(4, '\0');
    // The cut leaves whole code units and a whole terminator. UTF-16 at capacity 11 has five whole
    // units, one of them the terminator, so 8 bytes of text stay. UTF-32 at capacity 10 has two
    // units, so 4 bytes stay. Where not even the terminator fits, nothing is written and 01004 is
    // posted, also for an empty value.
    const Case cases[] = {
        {"1 byte, 9 fit", UTF16_DM, SQL_CHAR, SQL_C_CHAR, 10, "123456789", 10, std::string("123456789\0", 10),
         9, ""},
        {"1 byte, 10 cut", UTF16_DM, SQL_CHAR, SQL_C_CHAR, 10, "1234567890", 10,
         std::string("123456789\0", 10), 10, "01004"},
        {"1 byte, 12 cut", UTF16_DM, SQL_VARCHAR, SQL_C_CHAR, 10, "123456789012", 10,
         std::string("123456789\0", 10), 12, "01004"},
        {"1 byte, call's length ignored", UTF16_DM, SQL_CHAR, SQL_C_CHAR, 10, "123456789", 3,
         std::string("123456789\0", 10), 9, ""},
        {"UTF-16, 8 fit", UTF16_DM, SQL_WCHAR, SQL_C_WCHAR, 10, w10.substr(0, 8), 10, w10.substr(0, 8) + z2,
         8, ""},
        {"UTF-16, 12 cut", UTF16_DM, SQL_WCHAR, SQL_C_WCHAR, 10, w12, 10, w12.substr(0, 8) + z2, 12, "01004"},
        {"UTF-16, capacity 11", UTF16_DM, SQL_WVARCHAR, SQL_C_WCHAR, 11, w10, 11, w10.substr(0, 8) + z2, 10,
         "01004"},
        {"UTF-32, 12 cut", UTF32_DM, SQL_WCHAR, SQL_C_WCHAR, 10, u12, 10, u12.substr(0, 4) + z4, 12, "01004"},
        {"UTF-32, 12 fit in 16", UTF32_DM, SQL_WCHAR, SQL_C_WCHAR, 16, u12, 16, u12 + z4, 12, ""},
        {"UTF-32, call's length ignored", UTF32_DM, SQL_WCHAR, SQL_C_WCHAR, 16, u12, 4, u12 + z4, 12, ""},
        {"empty, 1 byte", UTF16_DM, SQL_CHAR, SQL_C_CHAR, 10, "", 10, std::string(1, '\0'), 0, ""},
        {"empty, UTF-16", UTF16_DM, SQL_WCHAR, SQL_C_WCHAR, 10, "", 10, z2, 0, ""},
        {"capacity 0", UTF16_DM, SQL_CHAR, SQL_C_CHAR, 0, "ab", 10, "", 2, "01004"},
        {"capacity 0, empty", UTF16_DM, SQL_CHAR, SQL_C_CHAR, 0, "", 10, "", 0, "01004"},
        {"capacity below a code unit", UTF32_DM, SQL_WCHAR, SQL_C_WCHAR, 3, u12, 10, "", 12, "01004"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Binding binding(c.sqlType, c.cType, c.capacity, c.encodings);
        AutoPtr<ISqlToCBulkConverter> converter = binding.CreateBulk(Factory());
        ASSERT_FALSE(converter.IsNull());
        const FakeBulkColumn column = TextColumn({c.value});
        TargetArray array(1, 24);
        // Convert goes on counting rows from where the listener stands. Without this reset the
        // second case would post under a later row than the "1 " expected below.
        m_listener.m_posted.clear();
        m_listener.m_rowNumber = 1;
        EXPECT_EQ(1u, array.Convert(*converter, column.Fixed(), c.targetLength, m_listener));
        // The tail must still be fill. With 10 bytes stored, for instance, the other 14 of the 24
        // are checked as untouched.
        EXPECT_EQ(c.stored + std::string(24 - c.stored.size(), static_cast<char>(TargetArray::FILL)),
                  array.Element(0, 24));
        EXPECT_EQ(c.slot, array.Slot(0));
        EXPECT_EQ(std::string(c.state).empty() ? std::vector<std::string>{}
                                               : std::vector<std::string>{std::string("1 ") + c.state},
                  PostedStates(m_listener));
    }
}

TEST_F(CharacterCopyBulkConverterTest, NullTargetGivesTheLengthsOnly)
{
    struct Case
    {
        const char* name;
        ProcessEncodings encodings;
        std::int16_t sqlType;
        std::int16_t cType;
        std::string value;
        std::int64_t slot;
    };
    // The slots count bytes in the target encoding. Three characters, two of them two bytes long
    // in UTF-8, become three UTF-16 units or 6 bytes, and one UTF-32 unit becomes 3 bytes of
    // UTF-8. The lengths of 12 and 6 exceed the 4 bytes passed, yet no truncation is posted.
    const Case cases[] = {
        {"copy", UTF16_DM, SQL_CHAR, SQL_C_CHAR, "123456789012", 12},
        {"transcoder into UTF-16", UTF16_DM, SQL_CHAR, SQL_C_WCHAR, "\xC3\xA9t\xC3\xA9", 6},
        {"transcoder into UTF-8", UTF32_DM, SQL_WCHAR, SQL_C_CHAR, Encode("\xE6\x97\xA5", ENC_UTF32_LE), 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CountingStreamConverterFactory streams;
        Binding binding(c.sqlType, c.cType, 4, c.encodings);
        AutoPtr<ISqlToCBulkConverter> converter = binding.CreateBulk(Factory());
        ASSERT_FALSE(converter.IsNull());
        FakeBulkColumn column = TextColumn({c.value});
        column.AddNull();
        // Both slots start at UNSET, so one that the converter skipped cannot pass for a length.
        // The NULL row must get its marker even without a target.
        std::vector<std::int64_t> slots(2, TargetArray::UNSET);
        m_listener.m_posted.clear();
        EXPECT_EQ(2u, converter->Convert(column.Fixed(), nullptr, 4, 4, slots.data(), 8, m_listener));
        EXPECT_EQ((std::vector<std::int64_t>{c.slot, BULK_LENGTH_NULL}), slots);
        EXPECT_TRUE(m_listener.m_posted.empty());
    }
}

// The room is the target length of each call, not the octet length bound at building.
TEST_F(CharacterCopyBulkConverterTest, TranscoderWritesAsFarAsTheCallsTargetLength)
{
    Binding binding(SQL_VARCHAR, SQL_C_WCHAR, 100, UTF16_DM);
    AutoPtr<ISqlToCBulkConverter> converter = binding.CreateBulk(Factory());
    ASSERT_FALSE(converter.IsNull());
    // The first value needs 4 bytes of UTF-16 plus 2 for the terminator, the second 2 plus 2. With
    // a room of 4 the first keeps one character and the second just fits.
    const FakeBulkColumn column = TextColumn({"\xC3\xA9\xC3\xBC", "\xC3\xA9"});
    TargetArray array(2, 8);
    EXPECT_EQ(2u, array.Convert(*converter, column.Fixed(), 4, m_listener));
    EXPECT_EQ(std::string("\xE9\0\0\0", 4), array.Element(0, 4));
    // The element is 8 bytes wide and the binding allowed 100, so fill from byte 4 on proves that
    // the call's length was the limit.
    EXPECT_EQ(std::string(4, static_cast<char>(TargetArray::FILL)), array.Element(0, 8).substr(4));
    // The slot gives the uncut length of 4, although only 2 bytes of text were stored.
    EXPECT_EQ(4, array.Slot(0));
    EXPECT_EQ(std::string("\xE9\0\0\0", 4), array.Element(1, 4));
    EXPECT_EQ(2, array.Slot(1));
    EXPECT_EQ((std::vector<std::string>{"1 01004"}), PostedStates(m_listener));
}

TEST_F(CharacterCopyBulkConverterTest, TranscoderMakesOneStreamConverterAndDeletesItOnce)
{
    // The counter is declared outside the inner block so that it outlives the converter and can
    // still be read after the converter's destruction.
    CountingStreamConverterFactory streams;
    {
        Binding binding(SQL_WVARCHAR, SQL_C_CHAR, 16, UTF32_DM);
        AutoPtr<ISqlToCBulkConverter> converter = binding.CreateBulk(Factory());
        ASSERT_FALSE(converter.IsNull());
        // NULL rows have nothing to transcode, so a call made of them alone must not request a
        // stream converter.
        FakeBulkColumn nulls;
        nulls.AddNull().AddNull();
        TargetArray array(2, 16);
        EXPECT_EQ(2u, array.Convert(*converter, nulls.Fixed(), 16, m_listener));
        EXPECT_EQ(0, streams.m_requested);

        const FakeBulkColumn first =
            TextColumn({Encode("\xC3\xA9t\xC3\xA9", ENC_UTF32_LE), Encode("ab", ENC_UTF32_LE)});
        const FakeBulkColumn second = TextColumn({Encode("\xC3\xBC", ENC_UTF32_LE)});
        EXPECT_EQ(2u, array.Convert(*converter, first.Fixed(), 16, m_listener));
        EXPECT_EQ(std::string("\xC3\xA9t\xC3\xA9\0", 6), array.Element(0, 6));
        EXPECT_EQ(std::string("ab\0", 3), array.Element(1, 3));
        // The second call uses the other column layout and has one row, hence the result 1 with a
        // two-row array. It must reuse the stream converter of the call before.
        EXPECT_EQ(1u, array.Convert(*converter, second.DataLength(), 16, m_listener));
        EXPECT_EQ(std::string("\xC3\xBC\0", 3), array.Element(0, 3));
        EXPECT_EQ(2, array.Slot(0));
        EXPECT_EQ(1, streams.m_made);
        // The stream converter is still held between calls; its deletion belongs to the end of the
        // block.
        EXPECT_EQ(0, streams.m_deleted);
    }
    EXPECT_EQ(1, streams.m_made);
    EXPECT_EQ(1, streams.m_deleted);
}

// The factory fails at the first row that needs a stream converter: the rows before it are done, the failing
// row's slot keeps the call's target length, and the next call tries again.
TEST_F(CharacterCopyBulkConverterTest, FailedStreamConverterEndsTheCallAndIsTriedAgain)
{
    CountingStreamConverterFactory streams;
    // Just the first request fails, so the second call can succeed with the same converter object.
    streams.m_failures = 1;
    Binding binding(SQL_CHAR, SQL_C_WCHAR, 16, UTF16_DM);
    AutoPtr<ISqlToCBulkConverter> converter = binding.CreateBulk(Factory());
    ASSERT_FALSE(converter.IsNull());
    FakeBulkColumn column;
    // The NULL row in front needs no stream converter, which moves the failure to row 2 and leaves
    // a finished row before it.
    column.AddNull();
    column.AddBytes("\xC3\xA9", 2, 2);
    column.AddBytes("a", 1, 1);
    TargetArray array(3, 16);
    try
    {
        array.Convert(*converter, column.Fixed(), 16, m_listener);
        // Reached only if Convert returns normally, which would otherwise let the test pass
        // without an exception.
        ADD_FAILURE() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("ICUCreateUConverterErr", e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8));
    }
    EXPECT_EQ(BULK_LENGTH_NULL, array.Slot(0));
    EXPECT_EQ(16, array.Slot(1));
    EXPECT_EQ(TargetArray::UNSET, array.Slot(2));
    // The listener stands at the failing row: the NULL row moved it on from 1, and row 2 was never
    // completed.
    EXPECT_EQ(2u, m_listener.m_rowNumber);
    EXPECT_EQ(0, streams.m_made);

    // The repeated call starts again at the first row and counts all three.
    EXPECT_EQ(3u, array.Convert(*converter, column.Fixed(), 16, m_listener));
    EXPECT_EQ(std::string("\xE9\0\0\0", 4), array.Element(1, 4));
    EXPECT_EQ(std::string("a\0\0\0", 4), array.Element(2, 4));
    // One request failed and one succeeded, and rows 2 and 3 share the result of the second.
    EXPECT_EQ(2, streams.m_requested);
    EXPECT_EQ(1, streams.m_made);
}
