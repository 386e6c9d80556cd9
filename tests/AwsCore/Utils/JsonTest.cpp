/*
 * Checks how JSON text is parsed, read, built and written back, down to the last bit of a number.
 * Text goes into a JsonValue, which keeps a parse failure as a state to be asked for; reading goes
 * through the JsonView it hands out, by member name or array index. Documents built with the With
 * calls are checked through the same views or by their written text. The number tests compare the
 * bits of a double with a reference, since a plain comparison would let 0.0 pass for -0.0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "AwsCore/Utils/Json/JsonSerializer.h"

using Aws::Utils::Array;
using Aws::Utils::Json::JsonValue;
using Aws::Utils::Json::JsonView;

TEST(Json, EmptyObjectIsWrittenAsTwoBraces)
{
    EXPECT_EQ("{}", JsonValue().View().WriteReadable());
    // The space between the parsed braces is not kept: the text is written anew from the document.
    EXPECT_EQ("{}", JsonValue("{ }").View().WriteReadable());
    EXPECT_EQ("{}", JsonValue().View().WriteCompact());
}

TEST(Json, ParseErrorsAreReportedNotThrown)
{
    // The texts fail in different ways: an open bracket, a missing value, a cut word, a bracket
    // after a complete document, an open string and no text at all.
    for (const char* text : {"{", "{\"a\":}", "[1,2", "nul", "{\"a\":1}}", "\"unterminated", ""})
    {
        JsonValue value(text);
        EXPECT_FALSE(value.WasParseSuccessful()) << text;
        EXPECT_FALSE(value.GetErrorMessage().empty()) << text;
        // The view of a failed parse can still be used, and its members read as empty.
        EXPECT_EQ("", value.View().GetString("a"));
    }
    std::string deep(100000, '[');
    // The brackets balance, so nothing but the depth can make this text fail. A reader that went
    // one call deeper for each bracket without a limit could run out of stack here instead of
    // reporting an error.
    JsonValue tooDeep(deep + std::string(100000, ']'));
    EXPECT_FALSE(tooDeep.WasParseSuccessful());
    std::istringstream stream("{\"ok\":true}");
    EXPECT_TRUE(JsonValue(stream).View().GetBool("ok"));
}

TEST(Json, SixtyFourBitIntegersAndUtf8SurviveARoundTrip)
{
    const int64_t big = 9007199254740993LL;  // 2^53 + 1, not exact as a double
    const std::string text = "gr\xC3\xBC\xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";
    JsonValue value;
    // Passing through a double would turn this number into 9007199254740992. The smallest int64_t
    // is an edge of its own: its magnitude, 9223372036854775808, does not fit the signed type, so
    // it cannot be read as a positive int64_t and then negated.
    value.WithInt64("big", big)
        .WithInt64("min", std::numeric_limits<int64_t>::min())
        .WithString("text", text)
        .WithString("escaped", "quote\" backslash\\ newline\n");
    for (const std::string& written : {value.View().WriteCompact(), value.View().WriteReadable()})
    {
        JsonValue read(written);
        ASSERT_TRUE(read.WasParseSuccessful()) << written;
        EXPECT_EQ(big, read.View().GetInt64("big"));
        EXPECT_EQ(std::numeric_limits<int64_t>::min(), read.View().GetInt64("min"));
        EXPECT_EQ(text, read.View().GetString("text"));
        EXPECT_EQ("quote\" backslash\\ newline\n", read.View().GetString("escaped"));
    }
    EXPECT_EQ("\xC3\xA9", JsonValue("{\"e\":\"\\u00e9\"}").View().GetString("e"));
    // An integer can be asked for as a double and is then rounded: 2^53 + 1 lies halfway between
    // 2^53 and 2^53 + 2, and the tie goes to the even neighbour, 2^53.
    EXPECT_EQ(9007199254740992.0, JsonValue("{\"n\":9007199254740993}").View().GetDouble("n"));
}

TEST(Json, ViewsReadMembersOfEveryType)
{
    JsonValue value(
        "{\"s\":\"x\",\"i\":42,\"d\":2.5,\"b\":true,\"n\":null,\"o\":{\"k\":\"v\"},\"a\":[1,\"two\",{"
        "\"three\":3}]}");
    ASSERT_TRUE(value.WasParseSuccessful());
    const JsonView view = value.View();
    EXPECT_EQ("x", view.GetString("s"));
    EXPECT_EQ(42, view.GetInteger("i"));
    EXPECT_EQ(2.5, view.GetDouble("d"));
    EXPECT_EQ(2, view.GetInteger("d"));
    EXPECT_TRUE(view.GetBool("b"));
    // A null member counts as a key without a value, which sets it apart from a missing one, where
    // the key check fails too.
    EXPECT_TRUE(view.KeyExists("n"));
    EXPECT_FALSE(view.ValueExists("n"));
    EXPECT_FALSE(view.KeyExists("missing"));
    EXPECT_TRUE(view.GetObject("n").IsNull());
    EXPECT_EQ("v", view.GetObject("o").GetString("k"));
    EXPECT_EQ("", view.GetString("i"));  // another type reads as empty
    const Array<JsonView> items = view.GetArray("a");
    ASSERT_EQ(3u, items.GetLength());
    EXPECT_EQ(1, items[0].AsInteger());
    EXPECT_EQ("two", items[1].AsString());
    EXPECT_EQ(3, items[2].GetInteger("three"));
    // As with strings, asking for an array where another type stands gives an empty one and no
    // error.
    EXPECT_EQ(0u, view.GetArray("s").GetLength());
    EXPECT_TRUE(view.IsObject());
    EXPECT_TRUE(view.GetObject("i").IsIntegerType());
    EXPECT_TRUE(view.GetObject("d").IsFloatingPointType());
    EXPECT_TRUE(view.GetObject("a").IsListType());
    // The count includes the null member "n".
    EXPECT_EQ(7u, view.GetAllObjects().size());
}

TEST(Json, BuildsNestedDocuments)
{
    JsonValue inner;
    inner.WithString("Database", "db").WithBool("flag", false);
    Array<JsonValue> rows(2);
    rows[0].WithInteger("n", 1);
    rows[1].WithDouble("x", 0.5);
    Array<std::string> names(2);
    names[0] = "a";
    names[1] = "b";
    JsonValue outer;
    outer.WithObject("Context", inner)
        .WithArray("Rows", rows)
        .WithArray("Names", names)
        .WithString("Context2", "v");
    // Setting a name again replaces its value, so the count below is 4 and not 5. "Context" is
    // also the beginning of "Context2", so both reads come out right only if whole names are
    // compared.
    outer.WithString("Context2", "replaced");

    const JsonValue copy = outer;  // a deep copy stays valid on its own
    const JsonView view = copy.View();
    EXPECT_EQ("db", view.GetObject("Context").GetString("Database"));
    EXPECT_EQ(1, view.GetArray("Rows")[0].GetInteger("n"));
    EXPECT_EQ(0.5, view.GetArray("Rows")[1].GetDouble("x"));
    EXPECT_EQ("b", view.GetArray("Names")[1].AsString());
    EXPECT_EQ("replaced", view.GetString("Context2"));
    EXPECT_EQ(4u, view.GetAllObjects().size());

    JsonValue moved(std::move(outer));
    EXPECT_EQ("db", moved.View().GetObject("Context").GetString("Database"));
    EXPECT_EQ("{}", outer.View().WriteCompact());  // NOLINT: a moved-from value is an empty object
    // The view belongs to the copy, so emptying outer does not affect it. Materialize turns a part
    // of the document into a value that has a view of its own.
    EXPECT_EQ("db", view.GetObject("Context").Materialize().View().GetString("Database"));
}

namespace
{
uint64_t Bits(double in_value)
{
    uint64_t bits = 0;
    // Copying the bytes is the defined way to see a double as an integer; reading it through a
    // cast pointer would break the aliasing rules.
    std::memcpy(&bits, &in_value, sizeof bits);
    return bits;
}

// The C library's correctly rounded reading, in the "C" locale the tests run in.
double ReferenceDouble(const std::string& in_text)
{
    return std::strtod(in_text.c_str(), nullptr);
}
}  // namespace

TEST(Json, EveryNumberReadsAsTheCorrectlyRoundedDoubleOfItsText)
{
    const std::string zeros23 = "0." + std::string(23, '0');
    // The 1 stands at the 401st decimal place, so the exponent 401 brings the value back to
    // exactly 1.
    const std::string longOne = "0." + std::string(400, '0') + "1e401";
    // The digits begin after 330 zeros, which makes about 2.5e-331. That is below half the
    // smallest double above zero, so it reads as 0.0.
    const std::string longTiny = "0." + std::string(330, '0') + "24703282292062328";
    // Many texts sit at a rounding edge. 2.4703282292062327e-324 is just under half the smallest
    // subnormal and gives 0, while the same number ending in 8 gives the subnormal.
    // 1.7976931348623158e308 still rounds down to the largest double. The long text ending in 125
    // is exactly 1 + 2^-53, a tie that goes to 1.0. In 0.001e311 the exponent alone is past the
    // range, but the value is 1e308.
    for (const std::string& text : {std::string("0E-24"),
                                    std::string("0.0e60"),
                                    zeros23,
                                    "-" + zeros23,
                                    std::string("0e-32768"),
                                    std::string("0E+55555"),
                                    std::string("-0.000e99999999999999999999"),
                                    std::string("-0"),
                                    std::string("-0.0"),
                                    std::string("-0e-400"),
                                    std::string("0.1"),
                                    std::string("1e23"),
                                    std::string("8.5e-5"),
                                    std::string("9007199254740993.0"),
                                    std::string("2.2250738585072011e-308"),
                                    std::string("2.2250738585072012e-308"),
                                    std::string("4.9406564584124654e-324"),
                                    std::string("2.4703282292062327e-324"),
                                    std::string("2.4703282292062328e-324"),
                                    std::string("-1e-400"),
                                    std::string("1.7976931348623157e308"),
                                    std::string("1.7976931348623158e308"),
                                    std::string("0.001e311"),
                                    std::string("18446744073709551616"),
                                    std::string("7.2057594037927933e16"),
                                    std::string("1.00000000000000011102230246251565404236316680908203125"),
                                    std::string("1.00000000000000011102230246251565404236316680908203124"),
                                    longOne,
                                    longTiny})
    {
        SCOPED_TRACE(text);
        // The text stands once as a member and once as an array element, so it is ended by a comma
        // and by a bracket.
        JsonValue value("{\"n\":" + text + ",\"a\":[" + text + "]}");
        ASSERT_TRUE(value.WasParseSuccessful()) << value.GetErrorMessage();
        EXPECT_EQ(Bits(ReferenceDouble(text)), Bits(value.View().GetDouble("n")));
        EXPECT_EQ(Bits(ReferenceDouble(text)), Bits(value.View().GetArray("a")[0].AsDouble()));
        // This holds for "-0" as well, since an integer zero would lose the sign, and for
        // 18446744073709551616, which is one more than an unsigned 64-bit integer can hold.
        EXPECT_TRUE(value.View().GetObject("n").IsFloatingPointType());
    }
}

TEST(Json, NumbersTheReaderCallsTooBigAreReadWhenADoubleHoldsThem)
{
    // The 401 digits alone make 1e400, beyond a double; only the exponent brings the value down to
    // 1e-100.
    const std::string longInteger = "1" + std::string(400, '0') + "e-500";
    JsonValue value("[" + longInteger + ",-" + longInteger + ",\"" + longInteger + "\",7,0.5]");
    ASSERT_TRUE(value.WasParseSuccessful()) << value.GetErrorMessage();
    const auto items = value.View().AsArray();
    EXPECT_EQ(Bits(1e-100), Bits(items[0].AsDouble()));
    EXPECT_EQ(Bits(-1e-100), Bits(items[1].AsDouble()));
    // The same characters inside quotes are text and must come back unchanged, digit for digit.
    EXPECT_EQ(longInteger, items[2].AsString());
    EXPECT_TRUE(items[3].IsIntegerType());
    EXPECT_EQ(0.5, items[4].AsDouble());

    // Numbers that are not JSON stay errors.
    for (const char* text : {"[0e999,.5]", "[0e999,01]", "[0e999,1.]", "[0e999,+1]", "[-0e999,1e999]"})
    {
        // The zero with the large exponent is acceptable by itself, so the failure has to come
        // from its neighbour. The last pair ends in a well-formed number that is too big for a
        // double.
        EXPECT_FALSE(JsonValue(text).WasParseSuccessful()) << text;
    }
}

TEST(Json, ZerosWithExponentsBeyondADoubleAreZerosAndStringsStayAsSent)
{
    // The string "s" has number-like text on both sides of an escaped quote, which must not be
    // taken for the end of the string. In "k" the backslash is itself escaped, so the quote after
    // it does end the string. "m" checks that a zero keeps its minus sign whatever its exponent.
    JsonValue value(R"J({"s":"0e999 \" 0e999","n":0e999,"m":-0.00E+400,"a":[1e2,0e+9999],"k":"\\"})J");
    ASSERT_TRUE(value.WasParseSuccessful()) << value.GetErrorMessage();
    EXPECT_EQ("0e999 \" 0e999", value.View().GetString("s"));
    EXPECT_EQ(Bits(0.0), Bits(value.View().GetDouble("n")));
    EXPECT_EQ(Bits(-0.0), Bits(value.View().GetDouble("m")));
    EXPECT_EQ(100.0, value.View().GetArray("a")[0].AsDouble());
    EXPECT_EQ(Bits(0.0), Bits(value.View().GetArray("a")[1].AsDouble()));
    EXPECT_EQ("\\", value.View().GetString("k"));

    // Accepting the zero does not excuse the member after it: 1e999 makes the whole document fail,
    // with the reader's message.
    JsonValue stillTooBig(R"J({"z":0e999,"b":1e999})J");
    EXPECT_FALSE(stillTooBig.WasParseSuccessful());
    EXPECT_NE(std::string::npos, stillTooBig.GetErrorMessage().find("Number too big"));
}

TEST(Json, IntegersStayExactAndNumbersBeyondADoubleAreErrors)
{
    // "u" is the largest unsigned 64-bit integer and fits no signed one, yet it must count as an
    // integer and be written back with the same digits.
    JsonValue value(
        "{\"max\":9223372036854775807,\"min\":-9223372036854775808,"
        "\"u\":18446744073709551615,\"odd\":9007199254740993,\"zero\":0}");
    ASSERT_TRUE(value.WasParseSuccessful());
    EXPECT_EQ(std::numeric_limits<int64_t>::max(), value.View().GetInt64("max"));
    EXPECT_EQ(std::numeric_limits<int64_t>::min(), value.View().GetInt64("min"));
    EXPECT_EQ(9007199254740993LL, value.View().GetInt64("odd"));
    EXPECT_TRUE(value.View().GetObject("u").IsIntegerType());
    EXPECT_TRUE(value.View().GetObject("zero").IsIntegerType());
    EXPECT_EQ(
        "{\"max\":9223372036854775807,\"min\":-9223372036854775808,"
        "\"u\":18446744073709551615,\"odd\":9007199254740993,\"zero\":0}",
        value.View().WriteCompact());

    // Exponents at the largest 64-bit integer, with digits that move the power past it either way.
    for (const char* text : {"[1e309]", "[-1.8e308]", "[1e99999999999999999999]", "[0.001e312]",
                             "[10e9223372036854775807]", "[495e0009223372036854775807]"})
    {
        // 0.001e312 is 1e309, so the fraction does not bring it into range. In
        // 10e9223372036854775807 the exponent is already the largest signed 64-bit integer and the
        // second digit raises the power by one more, which a plain sum in that type could not
        // hold.
        JsonValue tooBig(text);
        EXPECT_FALSE(tooBig.WasParseSuccessful()) << text;
        EXPECT_NE(std::string::npos, tooBig.GetErrorMessage().find("Number too big")) << text;
    }
    // Too small is not an error as too big is, even with an exponent beyond 64 bits.
    EXPECT_TRUE(JsonValue("[1e-99999999999999999999]").WasParseSuccessful());
    // The two decimal places lower the power to -9223372036854775809, one below the smallest
    // signed 64-bit integer. The result must be a positive zero and not a number of wrapped size.
    const JsonValue tiny("[0.01e-9223372036854775807]");
    ASSERT_TRUE(tiny.WasParseSuccessful());
    EXPECT_EQ(Bits(0.0), Bits(tiny.View().AsArray()[0].AsDouble()));
}
