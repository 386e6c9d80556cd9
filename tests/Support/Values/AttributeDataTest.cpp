#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/SupportExceptions.h"
#include "Support/Variant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

using namespace Orlek::Support;

namespace
{
orlek_wstring Wide(const char* in_text)
{
    return orlek_wstring(in_text, static_cast<std::int32_t>(std::strlen(in_text)), ENC_UTF8);
}

typedef AutoPtr<AttributeData> Holder;

void ExpectInvalidOperation(const std::function<void()>& in_read, const char* in_what)
{
    try
    {
        in_read();
        ADD_FAILURE() << in_what << " must be refused";
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_EQ("InvalidOperation", e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8)) << in_what;
        EXPECT_EQ(3u, e.GetMessageParams().size()) << "function, file and line";
    }
}
}  // namespace

TEST(AttributeData, GettersWidenOnlyWithinTheSignedness)
{
    Holder int16(AttributeData::MakeNewInt16AttributeData(-5));
    Holder uint16(AttributeData::MakeNewUInt16AttributeData(65535));
    Holder int32(AttributeData::MakeNewInt32AttributeData(-1));
    Holder uint32(AttributeData::MakeNewUInt32AttributeData(4294967295u));
    Holder intNative(AttributeData::MakeNewIntNativeAttributeData(std::numeric_limits<std::int64_t>::min()));
    Holder uintNative(
        AttributeData::MakeNewUIntNativeAttributeData(std::numeric_limits<std::uint64_t>::max()));
    Holder pointer(AttributeData::MakeNewPointerAttributeData(0xDEADBEEF));

    EXPECT_EQ(ATTR_INT16, int16->GetType());
    EXPECT_EQ(-5, int16->GetInt16Value());
    EXPECT_EQ(-5, int16->GetInt32Value());
    EXPECT_EQ(65535, uint16->GetUInt16Value());
    EXPECT_EQ(65535, uint16->GetInt32Value());
    EXPECT_EQ(65535u, uint16->GetUInt32Value());
    EXPECT_EQ(-1, int32->GetIntNativeValue());
    EXPECT_EQ(4294967295u, uint32->GetUIntNativeValue());
    EXPECT_EQ(std::numeric_limits<std::int64_t>::min(), intNative->GetIntNativeValue());
    EXPECT_EQ(std::numeric_limits<std::uint64_t>::max(), uintNative->GetUIntNativeValue());
    EXPECT_EQ(0xDEADBEEFu, pointer->GetPointerValue());

    ExpectInvalidOperation([&] { uint32->GetInt32Value(); }, "int32 of uint32");
    ExpectInvalidOperation([&] { int16->GetIntNativeValue(); }, "int64 of int16");
    ExpectInvalidOperation([&] { intNative->GetUIntNativeValue(); }, "uint64 of int64");
    ExpectInvalidOperation([&] { uint16->GetUIntNativeValue(); }, "uint64 of uint16");
    ExpectInvalidOperation([&] { int32->GetUInt32Value(); }, "uint32 of int32");
    ExpectInvalidOperation([&] { int32->GetWStringValue(); }, "string of int32");
    ExpectInvalidOperation([&] { pointer->GetUIntNativeValue(); }, "uint64 of pointer");
    ExpectInvalidOperation([&] { uint16->GetInt16Value(); }, "int16 of uint16");

    AttributeData tagged(42u, AttributeTypeTag<ATTR_UINT_NATIVE>());
    EXPECT_EQ(ATTR_UINT_NATIVE, tagged.GetType());
    EXPECT_EQ(42u, tagged.GetUIntNativeValue());
}

TEST(AttributeData, EqualityNeedsTheSameTag)
{
    Holder int32(AttributeData::MakeNewInt32AttributeData(7));
    Holder intNative(AttributeData::MakeNewIntNativeAttributeData(7));
    Holder otherInt32(AttributeData::MakeNewInt32AttributeData(7));
    EXPECT_FALSE(*int32 == *intNative);
    EXPECT_TRUE(*int32 != *intNative);
    EXPECT_TRUE(*int32 == *otherInt32);

    Holder text(AttributeData::MakeNewWStringAttributeData(Wide("abc")));
    Holder sameText(AttributeData::MakeNewWStringAttributeData(Wide("abc")));
    Holder otherText(AttributeData::MakeNewWStringAttributeData(Wide("abd")));
    Holder noString(AttributeData::MakeNewWStringAttributeData(static_cast<orlek_wstring*>(nullptr)));
    Holder nullString(AttributeData::MakeNewWStringAttributeData(orlek_wstring()));
    EXPECT_TRUE(*text == *sameText);
    EXPECT_FALSE(*text == *otherText);
    EXPECT_TRUE(*noString == *nullString);
}

TEST(AttributeData, CloneOfAStringIsIndependent)
{
    Holder original(AttributeData::MakeNewWStringAttributeData(new orlek_wstring(Wide("value"))));
    Holder clone(original->Clone());
    ASSERT_NE(original->GetWStringValue(), clone->GetWStringValue());
    *clone->GetWStringValue() = Wide("changed");
    EXPECT_EQ("value", original->GetWStringValue()->GetAsAnsiString(ENC_UTF8));
    original.Attach(nullptr);
    EXPECT_EQ("changed", clone->GetWStringValue()->GetAsAnsiString(ENC_UTF8));

    Holder number(AttributeData::MakeNewUInt16AttributeData(9));
    Holder numberClone(number->Clone());
    EXPECT_TRUE(*number == *numberClone);
}

TEST(Variant, TypesAndTexts)
{
    Variant nothing;
    EXPECT_EQ(VARIANT_NULL, nothing.GetValueType());
    EXPECT_TRUE(nothing.GetWStringValue().IsNull());

    Variant number(static_cast<std::uint16_t>(42));
    EXPECT_EQ(VARIANT_UINT16, number.GetValueType());
    EXPECT_EQ("42", number.GetStringValue());
    EXPECT_EQ(42, number.GetUInt16Value());
    number = Wide("17");
    EXPECT_EQ(VARIANT_WSTRING, number.GetValueType());
    EXPECT_EQ(17, number.GetInt16Value());

    Variant negative(static_cast<std::int16_t>(-12));
    EXPECT_EQ(VARIANT_INT16, negative.GetValueType());
    EXPECT_EQ("-12", negative.GetStringValue());
    EXPECT_THROW(negative.GetUInt16Value(), NumberConversionOutOfRangeException);
    EXPECT_THROW(Variant(Wide("12x")).GetUIntNativeValue(), NumberConversionInvalidDataException);
    EXPECT_EQ(18446744073709551615ULL, Variant(Wide("18446744073709551615")).GetUIntNativeValue());

    Variant narrow("text");
    EXPECT_EQ(VARIANT_STRING, narrow.GetValueType());
    EXPECT_EQ("text", narrow.GetStringValue());
    EXPECT_EQ(VARIANT_STRING, Variant(std::string("x")).GetValueType());
    EXPECT_EQ(VARIANT_WSTRING, Variant(L"wide").GetValueType());
    EXPECT_EQ("wide", Variant(L"wide").GetStringValue());

    Variant copy(negative);
    EXPECT_EQ(VARIANT_INT16, copy.GetValueType());
    copy = narrow;
    EXPECT_EQ(VARIANT_STRING, copy.GetValueType());
    EXPECT_EQ("text", copy.GetStringValue());

    // Only the texts are compared.
    EXPECT_FALSE(Variant(true) != Variant(Wide("1")));
    EXPECT_TRUE(Variant(true) != Variant(false));
}

TEST(Variant, BoolValues)
{
    struct Case
    {
        Variant m_value;
        bool m_expected;
        const char* m_what;
    };
    const Case cases[] = {
        {Variant(Wide("TRUE")), true, "TRUE"},
        {Variant(Wide("No")), false, "No"},
        {Variant("FALSE"), false, "narrow FALSE"},
        {Variant(Wide("f")), false, "f"},
        {Variant(Wide("N")), false, "N"},
        {Variant(Wide("0")), false, "0"},
        {Variant(Wide("x")), true, "x"},
        {Variant(Wide("00")), true, "00"},
        {Variant(Wide("")), false, "empty"},
        {Variant(), false, "null"},
        {Variant(false), false, "bool false"},
        {Variant(true), true, "bool true"},
        {Variant(static_cast<std::uint16_t>(10)), true, "uint16 10"},
        {Variant(static_cast<std::uint16_t>(0)), false, "uint16 0"},
        {Variant(static_cast<std::int16_t>(-1)), true, "int16 -1"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_expected, c.m_value.GetBoolValue()) << c.m_what;
    }
}
