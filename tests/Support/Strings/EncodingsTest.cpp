#include "Support/EncodingInfo.h"
#include "Support/ErrorException.h"
#include "Support/ICUUtils.h"
#include "Support/NarrowStringUtilities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

using namespace Orlek::Support;

TEST(EncodingsTest, NameLookup)
{
    EXPECT_EQ(ENC_UTF8, ICUUtils::GetEncodingEnum("utf-8"));
    EXPECT_EQ(17, ICUUtils::GetEncodingEnum("JIS_Encoding"));
    EXPECT_EQ(6, ICUUtils::GetEncodingEnum("cp1252"));
    EXPECT_EQ(ENC_UTF16_LE, ICUUtils::GetEncodingEnum("utf-16le"));
    EXPECT_EQ(112, ICUUtils::GetEncodingEnum("IBM-1363"));
    EXPECT_EQ(ENC_INVALID, ICUUtils::GetEncodingEnum_Internal("no-such-encoding"));
}

TEST(EncodingsTest, AliasLookupTakesTheFirstKnownAlias)
{
    // Names known to ICU only as aliases resolve through ICU's alias list.
    EXPECT_EQ(ENC_UTF8, ICUUtils::GetEncodingEnum("utf8"));
    // ICU lists "ibm-5348" first among the aliases of "windows-1252".
    EXPECT_EQ(ENC_IBM_5348, ICUUtils::GetEncodingEnum("windows-1252"));
}

TEST(EncodingsTest, UnknownNamesThrow)
{
    for (const char* name : {"", "no-such-encoding"})
    {
        try
        {
            ICUUtils::GetEncodingEnum(name);
            FAIL() << "no exception for '" << name << "'";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
            EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
            EXPECT_EQ("EncodingNotRecog", e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8));
            EXPECT_FALSE(e.HasMessageParams());
        }
    }
}

TEST(EncodingsTest, NameMap)
{
    const ICUUtils::EncodingNameMap& map = ICUUtils::GetEncodingNameToEnumMap();
    EXPECT_EQ(153u, map.size());
    for (const auto& entry : map)
    {
        std::string upper = entry.first;
        StrToUpper(upper);
        EXPECT_EQ(upper, entry.first);
    }
    EXPECT_EQ(17, map.at("ISO_2022,LOCALE=JA,VERSION=1"));
    EXPECT_EQ(119, map.at("TD_KANJIEUC_0U"));
    EXPECT_EQ(90, map.at("TIS-620"));
    for (std::int32_t value = 0; value <= ENC_MAX; ++value)
    {
        std::string name = ICUUtils::GetEncoding(static_cast<EncodingType>(value));
        StrToUpper(name);
        EXPECT_EQ(value, map.at(name));
    }
}

TEST(EncodingsTest, Sizes)
{
    EXPECT_EQ(1, EncodingInfo::GetNumBytesInCodeUnit(ENC_INVALID));
    EXPECT_EQ(2, EncodingInfo::GetNumBytesInCodeUnit(ENC_UTF16_BE));
    EXPECT_EQ(4, EncodingInfo::GetNumBytesInCodeUnit(ENC_UTF32_LE));
    EXPECT_EQ(2, EncodingInfo::GetMaxCodeUnitsInCodePoint(ENC_INVALID));
    EXPECT_EQ(4, EncodingInfo::GetMaxBytesInCodePoint(ENC_UTF8));
    EXPECT_EQ(4, EncodingInfo::GetMaxBytesInCodePoint(ENC_UTF16_LE));
    EXPECT_EQ(4, EncodingInfo::GetMaxBytesInCodePoint(ENC_UTF32_BE));
    EXPECT_EQ(6, EncodingInfo::GetMaxBytesInCodePoint(ENC_CESU8));

    EXPECT_EQ(40u, EncodingInfo::GetMaxBytesAfterConversion(10, ENC_UTF8, ENC_UTF16_LE));
    EXPECT_EQ(20u, EncodingInfo::GetMaxBytesAfterConversion(10, ENC_UTF16_LE, ENC_UTF8));
    EXPECT_EQ(20u, EncodingInfo::GetMaxBytesAfterConversion(10, ENC_UTF16_LE, ENC_UTF32_LE));
    EXPECT_EQ(10u, EncodingInfo::GetMaxBytesAfterConversion(10, ENC_LATIN1, ENC_LATIN1));
    EXPECT_EQ(std::numeric_limits<std::uint64_t>::max(),
              EncodingInfo::GetMaxBytesAfterConversion(1ULL << 63, ENC_UTF8, ENC_UTF16_LE));

    EXPECT_TRUE(EncodingInfo::IsAsciiCompatible(ENC_UTF8));
    EXPECT_TRUE(EncodingInfo::IsAsciiCompatible(ENC_CESU8));
    EXPECT_FALSE(EncodingInfo::IsAsciiCompatible(ENC_UTF16_LE));
    EXPECT_FALSE(EncodingInfo::IsAsciiCompatible(ENC_UTF32_BE));
    EXPECT_FALSE(EncodingInfo::IsAsciiCompatible(ENC_IBM037));
    EXPECT_FALSE(EncodingInfo::IsAsciiCompatible(ENC_INVALID));
}

TEST(EncodingsTest, NullTerminatedLengths)
{
    const char16_t utf16[] = {0x41, 0x42, 0};
    EXPECT_EQ(4, EncodingInfo::GetNullTerminatedStringLength(utf16, ENC_UTF16_LE));
    EXPECT_EQ(2, EncodingInfo::GetNullTerminatedStringLength("AB", ENC_LATIN1));
    const wchar_t utf32[] = L"xyz";
    EXPECT_EQ(12, EncodingInfo::GetNullTerminatedStringLength(utf32, ENC_UTF32_LE));
    const unsigned char utf16be[] = {0, 0x41, 0, 0x42, 0, 0};
    EXPECT_EQ(4, EncodingInfo::GetNullTerminatedStringLength(utf16be, ENC_UTF16_BE));
    const unsigned char utf32be[] = {0, 0, 0, 0x41, 0, 0x01, 0xF6, 0x00, 0, 0, 0, 0};
    EXPECT_EQ(8, EncodingInfo::GetNullTerminatedStringLength(utf32be, ENC_UTF32_BE));
}

TEST(EncodingsTest, NameOutsideTableAborts)
{
    EXPECT_DEATH(EncodingInfo::GetEncodingName(static_cast<EncodingType>(141)), "ENC_MAX >= in_encType");
    EXPECT_DEATH(EncodingInfo::GetEncodingName(ENC_INVALID), "Assertion Failed");
}

TEST(NarrowStringTest, Utilities)
{
    std::string text = "\t\n x";
    EXPECT_EQ("x", LTrim(text));
    text = "x \r\f\v";
    EXPECT_EQ("x", RTrim(text));
    text = " \t";
    EXPECT_EQ("", LTrim(text));
    EXPECT_TRUE(IsEqualCI("Driver", "DRIVER"));
    EXPECT_FALSE(IsEqualCI("Driver", "DRIVERS"));
    EXPECT_FALSE(DoesStringBeginWithCI("DR", "DRIVER"));
    EXPECT_TRUE(DoesStringBeginWithCI("driver=x", "DRIVER"));

    text = "a-b-c";
    RemoveAll(text, '-');
    EXPECT_EQ("abc", text);
    text = "aXbXc";
    ReplaceAll(text, "X", "XX");
    EXPECT_EQ("aXXbXXc", text);
    ReplaceAll(text, "XX", '+');
    EXPECT_EQ("a+b+c", text);
    ReplaceAll(text, "+", 1, "--", 2);
    EXPECT_EQ("a--b--c", text);
    StrToUpper(text);
    EXPECT_EQ("A--B--C", text);
}
