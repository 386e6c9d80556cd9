// Character values are read to their length: the bytes after a value, as a row's received text holds
// them, change nothing in any conversion.
#include "SqlToCTestSupport.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "Support/ErrorException.h"

#include <string>

using namespace SqlToCTest;

namespace
{
// What a conversion gave: its state, the length it reported and every byte of the target.
std::string Convert(std::int16_t in_sqlType, std::int16_t in_cType, const std::string& in_bytes,
                    std::size_t in_length)
{
    // Room for each text below in narrow form. The 36-character GUID needs 72 bytes in UTF-16, so
    // the wide target also covers a value that is cut.
    const std::int64_t bufferLength = 64;
    Column column(in_sqlType, in_cType, bufferLength);
    // Every character column of a result is UTF-8, whatever its type.
    column.SourceMetadata().SetEncoding(ENC_UTF8);
    // A copy gives the converter writable memory. Taking the address of element 0 is valid even
    // for an empty string, which still has its terminator there.
    std::string bytes = in_bytes;
    // in_length can be shorter than the buffer; the remaining bytes then lie directly behind the
    // value, where an overlong read would meet them.
    AutoPtr<ConversionResult> result =
        column.ConvertAttached(reinterpret_cast<std::uint8_t*>(&bytes[0]), in_length);
    const SqlCTypeMetadata& metadata = column.TargetMetadata();
    // A fixed-size target is read back only to its own size, other targets to the full 64 bytes.
    // Bytes behind the converted value are compared too, so a stray write there shows as a
    // difference.
    const std::size_t room =
        static_cast<std::size_t>(metadata.IsFixedLength() ? metadata.GetFixedSize() : bufferLength);
    EXPECT_TRUE(column.GuardsIntact());
    // The target's bytes may contain zeros. They are kept in a std::string, whose comparison does
    // not stop at the first one.
    return Outcome(result.Get()) + " " + std::to_string(column.Length()) + " " + column.BufferBytes(room);
}

// The same, or the error it threw.
std::string Converted(std::int16_t in_sqlType, std::int16_t in_cType, const std::string& in_bytes,
                      std::size_t in_length)
{
    // A thrown error becomes a string as well, so a pair of types that throws is compared in the
    // same way as one that converts.
    try
    {
        return Convert(in_sqlType, in_cType, in_bytes, in_length);
    }
    catch (const ErrorException& e)
    {
        // The message is included with the state, so an error text that picked up bytes of the
        // tail would differ from the one for the value alone.
        return "threw " + std::to_string(static_cast<int>(e.GetStateKey())) + " " +
               e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8);
    }
}
}  // namespace

// No expected results are listed. Each value is first converted alone, and that result is the
// measure for the same value with a tail behind it, so the test says nothing about whether the
// conversion itself is right.
TEST(CharacterLengthTest, TheBytesAfterAValueChangeNoConversion)
{
    // SQL_WVARCHAR needs no UTF-16 here, because Convert declares its source as UTF-8 like the
    // others.
    const std::int16_t sqlTypes[] = {SQL_CHAR, SQL_VARCHAR, SQL_WVARCHAR};
    const std::int16_t cTypes[] = {SQL_C_CHAR,
                                   SQL_C_WCHAR,
                                   SQL_C_BIT,
                                   SQL_C_STINYINT,
                                   SQL_C_UTINYINT,
                                   SQL_C_SSHORT,
                                   SQL_C_USHORT,
                                   SQL_C_SLONG,
                                   SQL_C_ULONG,
                                   SQL_C_SBIGINT,
                                   SQL_C_UBIGINT,
                                   SQL_C_FLOAT,
                                   SQL_C_DOUBLE,
                                   SQL_C_NUMERIC,
                                   SQL_C_TYPE_DATE,
                                   SQL_C_TYPE_TIME,
                                   SQL_C_TYPE_TIMESTAMP,
                                   SQL_C_BINARY,
                                   SQL_C_GUID,
                                   SQL_C_INTERVAL_YEAR,
                                   SQL_C_INTERVAL_YEAR_TO_MONTH,
                                   SQL_C_INTERVAL_DAY,
                                   SQL_C_INTERVAL_DAY_TO_SECOND,
                                   SQL_C_INTERVAL_SECOND};
    // The empty text is the sharpest case, since one byte read too many is already the tail.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly.
    const char* const texts[] = {"",
                                 "12",
                                 "-7",
                                 "1",
                                 "0",
                                 "1.5",
                                 "0.25",
                                 "12.50",
                                 "1e3",
                                 "9007199254740993",
                                 "true",
                                 "2024-01-31",
                                 "2024-01-31 12:34:56.789",
                                 "12:34:56",
                                 "1 02:03:04",
                                 "3-4",
                                 "6F9619FF-8B86-D011-B42D-00C04FC964FF",
                                 "abc",
                                 "caf\xc3\xa9 \xe2\x98\x83",
                                 " 42 "};
    // What follows a value in a received stream line or page, and bytes that would extend a value
    // read past its end.
    const char* const tails[] = {"9",  ".5e3", " 12:34:56.789", "-01", "\"},{\"varCharValue\":\"7\"}]}",
                                 "\n", "\xc3"};
    for (const std::int16_t sqlType : sqlTypes)
    {
        for (const std::int16_t cType : cTypes)
        {
            for (const char* text : texts)
            {
                const std::string value(text);
                // In this baseline the length covers the whole string, so only the string's own
                // terminator follows the value.
                const std::string alone = Converted(sqlType, cType, value, value.size());
                for (const char* tail : tails)
                {
                    SCOPED_TRACE(std::to_string(sqlType) + " to " + std::to_string(cType) + ": '" + value +
                                 "' before '" + tail + "'");
                    // The length stays that of the value alone. "12" before "9" must not become
                    // 129, nor "12" before ".5e3" become 12500.
                    EXPECT_EQ(alone, Converted(sqlType, cType, value + tail, value.size()));
                }
            }
        }
    }
}
