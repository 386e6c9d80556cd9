// Value-record layouts as data: the constructors' checks and the descriptor of each standard type.
#include "DSI/IDriver.h"
#include "DSI/ODBCSemantics.h"
#include "DSI/TypeDescriptor.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/TDWDateTime.h"
#include "Support/TDWExactNumericType.h"
#include "Support/TDWGuid.h"
#include "Support/TDWIntervals.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Orlek;
using namespace Orlek::DSI;

namespace
{

typedef TypeDescriptor::Field Field;

// Turns the list constructor's outcome into text: the message of the runtime_error, or "" when the
// layout is accepted. Other exception types pass through and fail the test.
std::string ErrorOf(const std::vector<Field>& in_fields, std::size_t in_typeSize)
{
    try
    {
        TypeDescriptor descriptor(in_fields, in_typeSize);
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "";
}

// The wide encoding is a process-wide static that For changes, so the fixture saves it when built
// and its destructor restores it, even after a failed assertion.
class TypeDescriptorTest : public ::testing::Test
{
protected:
    ~TypeDescriptorTest() override { Support::orlek_wstring::SetDatabaseWCharEncoding(m_wideEncoding); }

    // Wide types take the database's wide encoding when the factory is made.
    TypeDescriptor For(std::int16_t in_sqlType, std::uint64_t in_length = 0,
                       Support::EncodingType in_wideEncoding = Support::ENC_UTF16_LE)
    {
        Support::orlek_wstring::SetDatabaseWCharEncoding(in_wideEncoding);
        // A fresh factory is needed on each call: m_factory was made before the encoding was
        // switched and would not pick it up.
        Support::SqlTypeMetadataFactory factory;
        std::unique_ptr<Support::SqlTypeMetadata> metadata(factory.CreateNewSqlTypeMetadata(in_sqlType));
        // Zero means that the factory's default length stays, which suits the fixed-size types.
        if (0 != in_length)
        {
            metadata->SetLengthOrIntervalPrecision(in_length);
        }
        return TypeDescriptor::GetDescriptorForStandardType(*metadata);
    }

    // Initialised as the fixture is constructed, before any call to For can overwrite the static.
    const Support::EncodingType m_wideEncoding = Support::orlek_wstring::s_databaseWCharEncoding;

    Support::SqlTypeMetadataFactory m_factory;
};

// Compares by content, not by address, so two separately returned descriptors count as the same
// when fields, size and validation function agree.
void ExpectSame(const TypeDescriptor& in_left, const TypeDescriptor& in_right)
{
    EXPECT_EQ(in_left.GetFields(), in_right.GetFields());
    EXPECT_EQ(in_left.GetTypeSize(), in_right.GetTypeSize());
    EXPECT_EQ(in_left.GetValidationFunction(), in_right.GetValidationFunction());
}

// Covers overlap, a variable field that is not last, an empty list and a type size that is too
// small. A type size of 0 switches the size check off, so the cases using it can fail only for
// their layout.
TEST(TypeDescriptorLayoutTest, ConstructorsRefuseBrokenLayouts)
{
    const std::string overlap = "Orlek::TypeDescriptor::TypeDescriptor(): Fields overlap.";
    // Bytes 0 to 3 and 2 to 5 collide. The next case lists the same fields in reverse, so
    // detection may not rely on the list being sorted by offset; its size of 8 is large enough,
    // leaving overlap as the only fault.
    EXPECT_EQ(overlap, ErrorOf({{FIELD_INT32, 0, 4}, {FIELD_INT32, 2, 4}}, 0));
    EXPECT_EQ(overlap, ErrorOf({{FIELD_INT32, 2, 4}, {FIELD_INT32, 0, 4}}, 8));
    // Fields that merely touch are allowed: the first ends at byte 4, where the second starts, and
    // both fill the 8 bytes exactly.
    EXPECT_EQ("", ErrorOf({{FIELD_INT32, 0, 4}, {FIELD_INT32, 4, 4}}, 8));
    EXPECT_EQ(
        "Orlek::TypeDescriptor::TypeDescriptor(): Only highest-offset field may be of type FIELD_VAR_BYTES.",
        ErrorOf({{FIELD_VAR_BYTES, 0, 4}, {FIELD_INT32, 4, 4}}, 0));
    EXPECT_EQ("", ErrorOf({{FIELD_INT32, 0, 4}, {FIELD_VAR_BYTES, 4, 400}}, 0));
    EXPECT_EQ("Orlek::TypeDescriptor::TypeDescriptor(): in_fields is empty.", ErrorOf({}, 0));
    // The fields end at 4 + 4 = 8, beyond the stated 6. Only the tail of the message is compared.
    EXPECT_NE(std::string::npos, ErrorOf({{FIELD_INT32, 0, 4}, {FIELD_INT32, 4, 4}}, 6)
                                     .find(": in_typeSize non-zero and too small for given field(s)."));

    try
    {
        // The single-field constructor has its own check and its own message, so it is tried apart
        // from ErrorOf.
        TypeDescriptor tooSmall(Field{FIELD_INT64, 0, 8}, 4);
        ADD_FAILURE() << "a field beyond the type size was accepted";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(
            "Orlek::TypeDescriptor::TypeDescriptor(const Field&, size_t): in_typeSize non-zero and too "
            "small for given field.",
            e.what());
    }
    EXPECT_EQ(8u, TypeDescriptor(Field{FIELD_INT64, 0, 8}, 0).GetFields()[0].m_size);
}

TEST_F(TypeDescriptorTest, WideTextsCountBytesOfTheirEncoding)
{
    // Ten characters of two bytes each make a field of 20 bytes. With UTF-8 the same length gives
    // 10, one byte per character. A variable-length value has no fixed record, hence type size 0
    // and no validation function.
    const TypeDescriptor wide = For(-9, 10, Support::ENC_UTF16_LE);  // SQL_WVARCHAR
    ASSERT_EQ(1u, wide.GetFields().size());
    EXPECT_EQ((Field{FIELD_VAR_BYTES, 0, 20}), wide.GetFields()[0]);
    EXPECT_EQ(0u, wide.GetTypeSize());
    EXPECT_EQ(nullptr, wide.GetValidationFunction());

    const TypeDescriptor narrow = For(-9, 10, Support::ENC_UTF8);
    EXPECT_EQ((Field{FIELD_VAR_BYTES, 0, 10}), narrow.GetFields()[0]);
    EXPECT_EQ((Field{FIELD_VAR_BYTES, 0, 16}), For(-3, 16).GetFields()[0]);  // SQL_VARBINARY
}

// The list order is not the offset order: the exponent sits at offset 0 but comes last, after the
// fields that start at offset 4. Code that walks the fields must not assume rising offsets.
TEST_F(TypeDescriptorTest, ExactNumericsListTheirExponentLast)
{
    const TypeDescriptor numeric = For(2);  // SQL_NUMERIC
    EXPECT_EQ(68u, numeric.GetTypeSize());
    EXPECT_EQ(sizeof(Support::TDWExactNumericType), numeric.GetTypeSize());
    ASSERT_EQ(18u, numeric.GetFields().size());
    EXPECT_EQ((Field{FIELD_UINT32, 4, 4}), numeric.GetFields()[0]);
    // Fifteen entries come before this one, matching the fifteen four-byte slots between offsets 4
    // and 64.
    EXPECT_EQ((Field{FIELD_INT8, 64, 1}), numeric.GetFields()[15]);
    EXPECT_EQ((Field{FIELD_INT32, 0, 4}), numeric.GetFields().back());
    ASSERT_NE(nullptr, numeric.GetValidationFunction());

    const Support::TDWExactNumericType value(static_cast<std::uint64_t>(42), 1, -1);
    // The validator gets a real record with its full size of 68 bytes, and accepts it by returning
    // without an exception.
    EXPECT_NO_THROW(numeric.GetValidationFunction()(nullptr, &value, 68));
    ExpectSame(numeric, TypeDescriptor::s_exactNumericTypeDesc);
}

// SQL types stored in the same record must yield equal descriptors. The two last checks guard the
// other side: SECOND differs from YEAR, and signed TINYINT differs from BIT although the unsigned
// one matches it.
TEST_F(TypeDescriptorTest, TypesOfOneRecordShareTheirDescriptor)
{
    std::unique_ptr<Support::SqlTypeMetadata> unsignedTiny(m_factory.CreateNewSqlTypeMetadata(-6, true));
    ExpectSame(For(-7),
               TypeDescriptor::GetDescriptorForStandardType(*unsignedTiny));  // BIT, unsigned TINYINT
    ExpectSame(For(6), For(8));                                               // FLOAT, DOUBLE
    ExpectSame(For(2), For(3));                                               // NUMERIC, DECIMAL
    ExpectSame(For(101), For(105));                                           // YEAR, MINUTE
    EXPECT_NE(For(101).GetFields(), For(106).GetFields());                    // SECOND has its own
    EXPECT_NE(For(-7).GetFields(), For(-6).GetFields());                      // signed TINYINT
}

// Expected sizes come from sizeof on the record types, so changing a record without its descriptor
// shows up here. The plain numbers at the end of the table have no record type and state their
// byte size directly.
TEST_F(TypeDescriptorTest, RecordSizesMatchTheValueRecords)
{
    struct Case
    {
        std::int16_t m_sqlType;
        std::size_t m_recordSize;
        std::size_t m_fieldCount;
    };
    const Case cases[] = {
        {91, sizeof(Support::TDWDate), 3},
        {92, sizeof(Support::TDWTime), 4},
        {93, sizeof(Support::TDWTimestamp), 7},
        {-11, sizeof(Support::TDWGuid), 5},
        {101, sizeof(Support::TDWSingleFieldInterval), 2},
        {106, sizeof(Support::TDWSecondInterval), 3},
        {107, sizeof(Support::TDWYearMonthInterval), 3},
        {108, sizeof(Support::TDWDayHourInterval), 3},
        {109, sizeof(Support::TDWDayMinuteInterval), 4},
        {110, sizeof(Support::TDWDaySecondInterval), 6},
        {111, sizeof(Support::TDWHourMinuteInterval), 3},
        {112, sizeof(Support::TDWHourSecondInterval), 5},
        {113, sizeof(Support::TDWMinuteSecondInterval), 4},
        {4, 4, 1},
        {-5, 8, 1},
        {7, 4, 1},
    };
    for (const Case& c : cases)
    {
        const TypeDescriptor descriptor = For(c.m_sqlType);
        EXPECT_EQ(c.m_recordSize, descriptor.GetTypeSize()) << c.m_sqlType;
        EXPECT_EQ(c.m_fieldCount, descriptor.GetFields().size()) << c.m_sqlType;
    }
    // The fraction starts at offset 8 and ends at byte 12, as the last field of the time record.
    EXPECT_EQ((Field{FIELD_UINT32, 8, 4}), For(92).GetFields().back());  // the time's fraction
}

TEST_F(TypeDescriptorTest, UserAndInvalidTypesAreRefused)
{
    std::unique_ptr<Support::SqlTypeMetadata> user(m_factory.CreateNewSqlTypeMetadata(4));
    // SQL type 4 gets a descriptor in the size test above, so the user data type alone causes the
    // refusal.
    user->SetUserDataType(5);
    try
    {
        TypeDescriptor::GetDescriptorForStandardType(*user);
        ADD_FAILURE() << "a user type got a descriptor";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ("Orlek::TypeDescriptor::GetDescriptorForStandardType(): Non-standard type given.",
                     e.what());
    }
    std::unique_ptr<Support::SqlTypeMetadata> noType(m_factory.CreateNewSqlTypeMetadata(0));
    // Establishes that SQL type 0 really maps to no type; otherwise the exception below could have
    // another cause.
    ASSERT_EQ(Support::TDW_SQL_NOTYPE, noType->GetTDWType());
    try
    {
        TypeDescriptor::GetDescriptorForStandardType(*noType);
        ADD_FAILURE() << "no type got a descriptor";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ("Orlek::TypeDescriptor::GetDescriptorForStandardType(): Invalid TDWType.", e.what());
    }
}

TEST_F(TypeDescriptorTest, ServerSemanticsDescribeTheStandardType)
{
    // Built with a null argument, so describing a standard type has to work without it. The result
    // must equal the one from the static function, here for SQL type 93, the timestamp.
    ServerSemantics semantics(nullptr);
    std::unique_ptr<Support::SqlTypeMetadata> metadata(m_factory.CreateNewSqlTypeMetadata(93));
    ExpectSame(TypeDescriptor::GetDescriptorForStandardType(*metadata),
               semantics.CreateTypeDescriptor(*metadata));
}

}  // namespace
