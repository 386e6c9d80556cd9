// The attribute store's two conversions: application arguments to values and values to buffers.
#include "OdbcTestSupport.h"

#include "ODBC/Attributes/Attributes.h"
#include "Support/AutoPtr.h"
#include "Support/ErrorException.h"
#include "fakes/DSI/FakeWarningListener.h"

#include <gtest/gtest.h>

#include <cstring>

using Orlek::ODBC::Attributes;
using Orlek::Support::AttributeData;
using Orlek::Support::AutoPtr;

namespace
{

// Checks how Attributes turns an application's pointer argument into a typed AttributeData and how
// it writes such a value back into a buffer, along with the notices sent to registered listeners.
// The values created are owned by the caller, so each is put into an AutoPtr. String lengths are
// counted in bytes, and the expected ones are computed from OdbcTest::SqlWCharSize() because the
// width of SQLWCHAR depends on the driver manager.
class AttributesTest : public OdbcTest::EnvironmentTest
{
};

// A store that only records what its listeners are told.
class RecordingStore : public Attributes
{
public:
    RecordingStore() : Attributes(nullptr, Orlek::Support::LockRank::TEST) {}
    void GetAttribute(SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*) override {}
    // Keeps no value and goes straight to the notification, so a test can trigger the listeners
    // with a null value.
    void SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_length) override
    {
        NotifyAttributeChanged(in_attribute, in_value, in_length);
    }
    void AttributeChanged(SQLINTEGER in_attribute, SQLPOINTER, SQLINTEGER) override
    {
        // Appends without removing duplicates, so a listener told twice about one change shows up
        // as two entries.
        m_changes.push_back(in_attribute);
    }

    std::vector<SQLINTEGER> m_changes;
};

// Builds an argument in which the number itself is the pointer, as ODBC passes integer attributes.
// The result must not be dereferenced.
SQLPOINTER AsPointer(std::uintptr_t in_value)
{
    return reinterpret_cast<SQLPOINTER>(in_value);
}

}  // namespace

TEST_F(AttributesTest, IntegersTravelInThePointerNarrowedByType)
{
    // Each number has bits above the target width that must be dropped: 0x10001 keeps its low 16
    // bits, 0x0001, and gives 1.
    AutoPtr<AttributeData> int16(
        Attributes::MakeNewAttrData(AsPointer(0x10001), Orlek::Support::ATTR_INT16, 0));
    EXPECT_EQ(1, int16->GetInt16Value());
    AutoPtr<AttributeData> uint16(
        Attributes::MakeNewAttrData(AsPointer(0x1FFFF), Orlek::Support::ATTR_UINT16, 0));
    EXPECT_EQ(0xFFFFu, uint16->GetUInt16Value());
    // The low 32 bits are all ones, which read as a signed number give -1.
    AutoPtr<AttributeData> int32(
        Attributes::MakeNewAttrData(AsPointer(0x1FFFFFFFFull), Orlek::Support::ATTR_INT32, 0));
    EXPECT_EQ(-1, int32->GetInt32Value());
    AutoPtr<AttributeData> uint32(
        Attributes::MakeNewAttrData(AsPointer(0x100000005ull), Orlek::Support::ATTR_UINT32, 0));
    EXPECT_EQ(5u, uint32->GetUInt32Value());
    // This number needs 33 bits, so it survives only if the native type keeps the full pointer
    // width.
    AutoPtr<AttributeData> native(
        Attributes::MakeNewAttrData(AsPointer(0x123456789ull), Orlek::Support::ATTR_UINT_NATIVE, 0));
    EXPECT_EQ(0x123456789ull, native->GetUIntNativeValue());
    AutoPtr<AttributeData> pointer(
        Attributes::MakeNewAttrData(AsPointer(0xFEED), Orlek::Support::ATTR_POINTER, 0));
    EXPECT_EQ(0xFEEDu, pointer->GetPointerValue());
    EXPECT_THROW(Attributes::MakeNewAttrData(AsPointer(1), static_cast<Orlek::Support::AttributeType>(1), 0),
                 Orlek::Support::ErrorException);
}

TEST_F(AttributesTest, WideStringsAreReadWithByteLengths)
{
    // Holds the three characters without a terminator, so the byte length alone has to tell the
    // reader where to stop.
    std::vector<unsigned char> text = OdbcTest::ToSqlWChar("abc");
    const SQLINTEGER bytes = static_cast<SQLINTEGER>(text.size());
    AutoPtr<AttributeData> counted(
        Attributes::MakeNewAttrData(text.data(), Orlek::Support::ATTR_WSTRING, bytes));
    EXPECT_EQ("abc", counted->GetWStringValue()->GetAsAnsiString(Orlek::Support::ENC_UTF8));

    std::vector<unsigned char> terminated = text;
    // SQL_NTS makes the reader look for the end itself, so a whole SQLWCHAR of zero bytes is
    // added, not just one byte.
    terminated.insert(terminated.end(), OdbcTest::SqlWCharSize(), 0);
    AutoPtr<AttributeData> nts(
        Attributes::MakeNewAttrData(terminated.data(), Orlek::Support::ATTR_WSTRING, SQL_NTS));
    EXPECT_EQ("abc", nts->GetWStringValue()->GetAsAnsiString(Orlek::Support::ENC_UTF8));

    // Length 0 with a valid pointer is an empty string, while a null pointer gives a null string.
    // The two must stay distinct.
    AutoPtr<AttributeData> empty(Attributes::MakeNewAttrData(text.data(), Orlek::Support::ATTR_WSTRING, 0));
    EXPECT_FALSE(empty->GetWStringValue()->IsNull());
    EXPECT_EQ(0, empty->GetWStringValue()->GetLength());
    AutoPtr<AttributeData> null(Attributes::MakeNewAttrData(nullptr, Orlek::Support::ATTR_WSTRING, 0));
    EXPECT_TRUE(null->GetWStringValue()->IsNull());

    try
    {
        // Three bytes cannot be a whole number of characters, whether SQLWCHAR takes two bytes or
        // four.
        AutoPtr<AttributeData> odd(Attributes::MakeNewAttrData(text.data(), Orlek::Support::ATTR_WSTRING, 3));
        FAIL() << "an odd byte length was read";
    }
    catch (const Orlek::Support::ErrorException& e)
    {
        EXPECT_EQ(Orlek::Support::DIAG_GENERAL_ERROR, e.GetStateKey());
        EXPECT_EQ("StrByteAlignErr", e.GetMessageKeyOrText().GetAsAnsiString(Orlek::Support::ENC_UTF8));
    }
}

TEST_F(AttributesTest, LengthsAreReportedWithoutABuffer)
{
    struct Case
    {
        // A raw owning pointer; the loop below hands it to an AutoPtr as its first step.
        AttributeData* value;
        SQLINTEGER length;
    };
    const Case cases[] = {
        {AttributeData::MakeNewPointerAttributeData(1), 8},
        {AttributeData::MakeNewInt32AttributeData(-1), 4},
        {AttributeData::MakeNewUInt32AttributeData(1), 4},
        {AttributeData::MakeNewInt16AttributeData(1), 2},
        {AttributeData::MakeNewUInt16AttributeData(1), 2},
        {AttributeData::MakeNewIntNativeAttributeData(1), 8},
        {AttributeData::MakeNewUIntNativeAttributeData(1), 8},
        {AttributeData::MakeNewWStringAttributeData(Orlek::Support::orlek_wstring("hello")),
         static_cast<SQLINTEGER>(5 * OdbcTest::SqlWCharSize())},
    };
    for (const Case& c : cases)
    {
        AutoPtr<AttributeData> value(c.value);
        SCOPED_TRACE(value->GetType());
        SQLINTEGER length = -1;
        // With no buffer the call only reports the size. For "hello" that is five characters times
        // the SQLWCHAR size, without a terminator.
        Attributes::ExtractAttrData(nullptr, *value, 0, nullptr, &length);
        EXPECT_EQ(c.length, length);
    }
}

TEST_F(AttributesTest, ValuesAreWrittenInTheirWidth)
{
    AutoPtr<AttributeData> value(AttributeData::MakeNewInt16AttributeData(-2));
    unsigned char buffer[8];
    // The fill pattern reveals a write that is too wide: after the two bytes of the number,
    // buffer[2] must still be 0x55.
    std::memset(buffer, 0x55, sizeof(buffer));
    // The buffer length is 0 and the number is still written, so the length does not limit
    // fixed-width values. The null length pointer is accepted too.
    Attributes::ExtractAttrData(nullptr, *value, 0, buffer, nullptr);
    std::int16_t written = 0;
    std::memcpy(&written, buffer, 2);
    EXPECT_EQ(-2, written);
    EXPECT_EQ(0x55, buffer[2]);
}

TEST_F(AttributesTest, AShortBufferGetsTheCutTextTheFullLengthAnd01004)
{
    AutoPtr<AttributeData> value(
        AttributeData::MakeNewWStringAttributeData(Orlek::Support::orlek_wstring("hello")));
    Orlek::DSI::Fake::FakeWarningListener listener;
    // Room for three characters: two of text and the terminator, hence "he". The reported length
    // is still that of the full "hello", so the application can tell how much it needs.
    OdbcTest::WideBuffer buffer(3);
    SQLINTEGER length = -1;
    Attributes::ExtractAttrData(&listener, *value, static_cast<SQLINTEGER>(buffer.ByteSize()), buffer.Data(),
                                &length);
    EXPECT_EQ("he", buffer.Text());
    EXPECT_EQ(static_cast<SQLINTEGER>(5 * OdbcTest::SqlWCharSize()), length);
    EXPECT_EQ(std::vector<std::string>{"StrRightTruncWarn"}, listener.m_warnings);
}

TEST_F(AttributesTest, ListenersAreToldOnceEachInOrder)
{
    RecordingStore store;
    RecordingStore first;
    RecordingStore second;
    store.RegisterListener(&first);
    store.RegisterListener(&second);
    // Registering the same listener again must not lead to a second call, so first still records a
    // single 5.
    store.RegisterListener(&first);
    store.SetAttribute(5, nullptr, 0);
    EXPECT_EQ(std::vector<SQLINTEGER>{5}, first.m_changes);
    EXPECT_EQ(std::vector<SQLINTEGER>{5}, second.m_changes);
    store.UnregisterListener(&first);
    // Removing a listener that is no longer registered has no effect, and second goes on being
    // told.
    store.UnregisterListener(&first);
    store.SetAttribute(6, nullptr, 0);
    EXPECT_EQ(std::vector<SQLINTEGER>{5}, first.m_changes);
    EXPECT_EQ((std::vector<SQLINTEGER>{5, 6}), second.m_changes);
}

TEST_F(AttributesTest, AStringValueWithoutAStringReadsAsEmpty)
{
    // The value has the string type but was given no string. It must be written as an empty one:
    // length 0 and a terminator in the first unit.
    AutoPtr<AttributeData> value(AttributeData::MakeNewWStringAttributeData(nullptr));
    OdbcTest::WideBuffer buffer(2);
    SQLINTEGER length = -1;
    Attributes::ExtractAttrData(nullptr, *value, static_cast<SQLINTEGER>(buffer.ByteSize()), buffer.Data(),
                                &length);
    EXPECT_EQ(0, length);
    EXPECT_EQ(0u, buffer.Unit(0));
}
