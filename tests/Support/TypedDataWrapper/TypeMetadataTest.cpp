/*
 * Pins down what the type descriptions built from numeric SQL and C type codes report: names,
 * default sizes, signedness, and the errors for bad codes or values. The SQL cases share a fixture
 * whose factory turns a code into a metadata object; a case then changes that object through its
 * setters and reads the derived sizes again. The remaining cases question the utility classes and
 * the C-side factory directly. Refusals are caught with Catch and checked by message key or by
 * parameters, whose order counts. One case flips a process-wide formatting switch and has to put
 * it back.
 */
#include "TypedTestSupport.h"

#include "Support/ConversionUtilities.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SqlCDataTypeUtilities.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlCTypeMetadataFactory.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/SupportExceptions.h"

#include <memory>

using namespace Orlek::Support;
using namespace TypedTest;

namespace
{

// googletest builds a new fixture object for each TEST_F, so no case sees a factory used by
// another.
class SqlTypeMetadataTest : public ::testing::Test
{
protected:
    // The raw pointer from the factory goes straight into a unique_ptr, so a failing check or an
    // exception later in the test still frees the object.
    std::unique_ptr<SqlTypeMetadata> Make(int16_t in_sqlType, bool in_isUnsigned = false,
                                          TDWBufferOwnership in_ownership = TDW_BUFFER_OWNED)
    {
        return std::unique_ptr<SqlTypeMetadata>(
            m_factory.CreateNewSqlTypeMetadata(in_sqlType, in_isUnsigned, in_ownership));
    }

    // Metadata hands its factory back through GetFactory, so the factory has to outlive it. As a
    // fixture member it does, because the unique_ptrs are locals of the test bodies.
    SqlTypeMetadataFactory m_factory;
};

TEST_F(SqlTypeMetadataTest, TinyIntTakesItsSignFromTheArgumentAndSwitches)
{
    std::unique_ptr<SqlTypeMetadata> tinyint = Make(-6, false);
    EXPECT_EQ(TDW_SQL_STINYINT, tinyint->GetTDWType());
    // The widest signed value, -128, takes four characters; the widest unsigned one, 255, takes
    // three.
    EXPECT_EQ(4u, tinyint->GetDisplaySize(0));
    EXPECT_EQ("STINYINT", Narrow(tinyint->GetLocalTypeName()));
    // The sign shows in the local name but not in the plain type name.
    EXPECT_EQ("TINYINT", Narrow(tinyint->GetTypeName()));

    // Switching the sign on a live object has to move the type, the display size and the local
    // name together.
    tinyint->SetIsUnsigned(true);
    EXPECT_EQ(TDW_SQL_UTINYINT, tinyint->GetTDWType());
    EXPECT_EQ(3u, tinyint->GetDisplaySize(0));
    EXPECT_EQ("UTINYINT", Narrow(tinyint->GetLocalTypeName()));

    // Asking for unsigned at creation has to end in the same state as switching afterwards.
    std::unique_ptr<SqlTypeMetadata> unsignedTiny = Make(-6, true);
    EXPECT_EQ(TDW_SQL_UTINYINT, unsignedTiny->GetTDWType());
    EXPECT_EQ(3u, unsignedTiny->GetDisplaySize(0));
}

TEST_F(SqlTypeMetadataTest, UnsignedBigIntSizes)
{
    std::unique_ptr<SqlTypeMetadata> bigint = Make(-5, true);
    EXPECT_EQ(TDW_SQL_UBIGINT, bigint->GetTDWType());
    // The largest unsigned value, 18446744073709551615, has 20 digits, while the signed maximum
    // 9223372036854775807 has 19.
    EXPECT_EQ(20u, bigint->GetColumnSize(0));
    EXPECT_EQ(20, bigint->GetPrecision());
    // The length stays at the signed figure of 19 even though precision and column size report 20.
    EXPECT_EQ(19u, bigint->GetLengthOrIntervalPrecision());
    EXPECT_EQ(20u, bigint->GetDisplaySize(0));
    EXPECT_EQ(20, bigint->GetOctetLength());
    EXPECT_EQ(19u, Make(-5, false)->GetColumnSize(0));
}

TEST_F(SqlTypeMetadataTest, StandardRows)
{
    // The rows below fill this struct by position, so a field that is added or moved here must be
    // added or moved in each row too.
    struct Row
    {
        int16_t sqlType;
        TDWType tdwType;
        const char* typeName;
        const char* localTypeName;
        const char* createParams;
        const char* prefix;
        int64_t octetLength;
        uint64_t length;
        int16_t precision;
        // 10 where precision counts decimal digits, 2 where it counts bits (24 and 53 for the
        // floating types), and 0 for the non-numeric rows.
        int32_t radix;
        // Make asks for a signed type in each row, yet the non-numeric types still report
        // unsigned.
        bool isUnsigned;
        // The date and time rows share verbose type 9 and are told apart by the interval code: 9
        // gives 9 and 1, 92 gives 9 and 2. The other rows, intervals included, repeat their own
        // code.
        int16_t verboseType;
        int16_t intervalCode;
    };
    // For NUMERIC and DECIMAL the octet length is the precision plus two, for a sign and a decimal
    // point: 38 digits give 40. Code 0 is accepted here and yields a type with empty names, unlike
    // an unknown code such as 1000, which throws.
    const Row rows[] = {
        {1, TDW_SQL_CHAR, "CHAR", "CHAR", "length", "'", 0, 1, 1, 0, true, 1, 0},
        {-8, TDW_SQL_WCHAR, "WCHAR", "WCHAR", "max length", "'", 0, 0, 0, 0, true, -8, 0},
        {-7, TDW_SQL_BIT, "BIT", "BIT", "", "", 1, 1, 1, 0, true, -7, 0},
        {-4, TDW_SQL_LONGVARBINARY, "LONGVARBINARY", "LONGVARBINARY", "length", "0x", 0, 1, 1, 0, true, -4,
         0},
        {2, TDW_SQL_NUMERIC, "NUMERIC", "NUMERIC", "precision,scale", "", 40, 38, 38, 10, false, 2, 0},
        {3, TDW_SQL_DECIMAL, "DECIMAL", "DECIMAL", "precision,scale", "", 40, 38, 38, 10, false, 3, 0},
        {4, TDW_SQL_SINTEGER, "INTEGER", "SINTEGER", "", "", 4, 10, 10, 10, false, 4, 0},
        {7, TDW_SQL_REAL, "REAL", "REAL", "", "", 4, 14, 24, 2, false, 7, 0},
        {6, TDW_SQL_FLOAT, "FLOAT", "FLOAT", "", "", 8, 24, 53, 2, false, 6, 0},
        {8, TDW_SQL_DOUBLE, "DOUBLE", "DOUBLE", "", "", 8, 24, 53, 2, false, 8, 0},
        {9, TDW_SQL_TYPE_DATE, "DATE", "DATE", "", "'", 6, 10, 0, 0, true, 9, 1},
        {92, TDW_SQL_TYPE_TIME, "TYPE_TIME", "TYPE_TIME", "", "'", 6, 8, 0, 0, true, 9, 2},
        {-11, TDW_SQL_GUID, "GUID", "GUID", "", "", 16, 36, 16, 0, true, -11, 0},
        {103, TDW_SQL_INTERVAL_DAY, "INTERVAL_DAY", "INTERVAL_DAY", "precision", "", 34, 2, 0, 0, true, 103,
         3},
        {113, TDW_SQL_INTERVAL_MINUTE_TO_SECOND, "INTERVAL_MINUTE_TO_SECOND", "INTERVAL_MINUTE_TO_SECOND",
         "precision", "", 34, 2, 6, 0, true, 113, 13},
        {0, TDW_SQL_NOTYPE, "", "", "", "", 0, 1, 1, 0, true, 0, 0},
    };
    for (const Row& row : rows)
    {
        // A fresh object for each row keeps one row's state out of the next; the streamed code
        // tells which row failed.
        std::unique_ptr<SqlTypeMetadata> meta = Make(row.sqlType);
        EXPECT_EQ(row.tdwType, meta->GetTDWType()) << row.sqlType;
        // Narrow returns a std::string, so this compares characters and not pointers. It also
        // turns a null text into an empty one, so an empty expectation accepts both.
        EXPECT_EQ(row.typeName, Narrow(meta->GetTypeName())) << row.sqlType;
        EXPECT_EQ(row.localTypeName, Narrow(meta->GetLocalTypeName())) << row.sqlType;
        EXPECT_EQ(row.createParams, Narrow(meta->GetCreateParams())) << row.sqlType;
        EXPECT_EQ(row.prefix, Narrow(meta->GetLiteralPrefix())) << row.sqlType;
        EXPECT_EQ(row.octetLength, meta->GetOctetLength()) << row.sqlType;
        EXPECT_EQ(row.length, meta->GetLengthOrIntervalPrecision()) << row.sqlType;
        EXPECT_EQ(row.precision, meta->GetPrecision()) << row.sqlType;
        EXPECT_EQ(row.radix, meta->GetNumPrecRadix()) << row.sqlType;
        EXPECT_EQ(row.isUnsigned, meta->IsUnsigned()) << row.sqlType;
        EXPECT_EQ(row.verboseType, meta->GetVerboseType()) << row.sqlType;
        EXPECT_EQ(row.intervalCode, meta->GetIntervalCode()) << row.sqlType;
    }
}

TEST_F(SqlTypeMetadataTest, UnknownCodeIsRefusedWithoutLeaking)
{
    // The exception leaves Make before its unique_ptr has anything to own, so the fixture cannot
    // free a partly built object; that is up to the factory.
    const SupportException e = Catch<SupportException>([this]() { Make(1000); });
    EXPECT_EQ("SQLTypeNotSupported", Narrow(e.GetMessageKeyOrText()));
    EXPECT_EQ((std::vector<std::string>{"UNKNOWN", "1000"}), Params(e));
}

TEST_F(SqlTypeMetadataTest, TemporalAndIntervalSizes)
{
    std::unique_ptr<SqlTypeMetadata> timestamp = Make(93);
    EXPECT_EQ("TYPE_TIMESTAMP", Narrow(timestamp->GetTypeName()));
    // Codes 93 and 11 both describe timestamps but keep different type names.
    EXPECT_EQ("TIMESTAMP", Narrow(Make(11)->GetTypeName()));
    timestamp->SetPrecision(3);
    // A date and time to the second takes 19 characters; the point and three fraction digits bring
    // it to 23.
    EXPECT_EQ(23u, timestamp->GetColumnSize(0));
    EXPECT_EQ(23u, timestamp->GetDisplaySize(0));
    // With no fraction digits the point goes as well, so the size falls back to 19 and not 20.
    timestamp->SetPrecision(0);
    EXPECT_EQ(19u, timestamp->GetColumnSize(0));
    EXPECT_EQ(8u, Make(92)->GetColumnSize(0));

    std::unique_ptr<SqlTypeMetadata> daySecond = Make(110);
    EXPECT_EQ(2u, daySecond->GetLengthOrIntervalPrecision());
    EXPECT_EQ(6, daySecond->GetPrecision());
    // Two day digits, nine characters for a space and hh:mm:ss, then a point and six fraction
    // digits: 2 + 9 + 1 + 6 = 18.
    EXPECT_EQ(18u, daySecond->GetColumnSize(0));
    EXPECT_EQ(19u, daySecond->GetDisplaySize(0));
    daySecond->SetPrecision(0);
    EXPECT_EQ(11u, daySecond->GetColumnSize(0));
    // Dropping the fraction takes 7 off the column size (18 to 11) but only 6 off the display size
    // (19 to 13), so one cannot be derived from the other by a fixed offset.
    EXPECT_EQ(13u, daySecond->GetDisplaySize(0));
}

TEST_F(SqlTypeMetadataTest, DecimalDisplaySizeFollowsTheLeadingZeroSwitch)
{
    std::unique_ptr<SqlTypeMetadata> decimal = Make(3);
    decimal->SetPrecision(10);
    // With scale equal to precision all ten digits stand after the point: sign, point and ten
    // digits make 12 characters. Keeping the zero before the point makes 13.
    decimal->SetScale(10);
    EXPECT_EQ(12, decimal->GetOctetLength());
    EXPECT_EQ(12u, decimal->GetDisplaySize(0));
    ConversionUtilities::s_keepNumstringLeadingZero = true;
    EXPECT_EQ(13u, decimal->GetDisplaySize(0));
    // The switch is static and would change decimal sizes in later tests of the same process.
    // EXPECT checks do not return early, so this line runs even when one above has failed.
    ConversionUtilities::s_keepNumstringLeadingZero = false;
}

TEST_F(SqlTypeMetadataTest, CheckedSetters)
{
    std::unique_ptr<SqlTypeMetadata> interval = Make(103);
    const BadPrecisionException e =
        Catch<BadPrecisionException>([&interval]() { interval->SetLengthOrIntervalPrecision(10); });
    // The parameters are the refused value followed by the highest accepted one.
    EXPECT_EQ((std::vector<std::string>{"10", "9"}), Params(e));
    // A refused value leaves the earlier one in place, here the default of 2. The limit of 9
    // itself is accepted just below.
    EXPECT_EQ(2u, interval->GetLengthOrIntervalPrecision());
    interval->SetLengthOrIntervalPrecision(9);
    EXPECT_EQ(9u, interval->GetLengthOrIntervalPrecision());

    // Only some types check precision: this one takes -1 without complaint, while the decimal
    // below throws at once.
    Make(8)->SetPrecision(-1);
    std::unique_ptr<SqlTypeMetadata> decimal = Make(3);
    EXPECT_THROW(decimal->SetPrecision(-1), BadPrecisionException);
    // A bad scale is not refused by its setter. It surfaces only when CheckValidity is called, so
    // code that sets a scale depends on that later call.
    decimal->SetScale(-1);
    EXPECT_THROW(decimal->CheckValidity(), BadScaleException);

    std::unique_ptr<SqlTypeMetadata> binary = Make(-2);
    binary->SetLengthOrIntervalPrecision(8);
    EXPECT_EQ(8u, binary->GetColumnSize(8));
    // Binary data is displayed as two hex digits per byte, so 8 bytes need 16 characters.
    EXPECT_EQ(16u, binary->GetDisplaySize(8));
}

TEST_F(SqlTypeMetadataTest, SetTypeDefaultsRestoresByTypeGroup)
{
    std::unique_ptr<SqlTypeMetadata> varchar = Make(12);
    varchar->SetLengthOrIntervalPrecision(100);
    m_factory.SetTypeDefaults(12, varchar.get());
    // The reset puts this type's length back to 1, whereas the wide type below keeps the 100 it
    // was given.
    EXPECT_EQ(1u, varchar->GetLengthOrIntervalPrecision());

    std::unique_ptr<SqlTypeMetadata> wvarchar = Make(-9);
    wvarchar->SetLengthOrIntervalPrecision(100);
    m_factory.SetTypeDefaults(-9, wvarchar.get());
    EXPECT_EQ(100u, wvarchar->GetLengthOrIntervalPrecision());

    // Creating metadata for code 0 works, but resetting to it throws, and the object has already
    // become TDW_SQL_NOTYPE by then. A caller that catches this exception no longer holds the type
    // it passed in.
    const SupportException e =
        Catch<SupportException>([&]() { m_factory.SetTypeDefaults(0, varchar.get()); });
    EXPECT_EQ(TDW_SQL_NOTYPE, varchar->GetTDWType());
    EXPECT_EQ((std::vector<std::string>{"UNKNOWN", "0"}), Params(e));
}

TEST_F(SqlTypeMetadataTest, CloneCopiesEveryField)
{
    // The attached ownership differs from Make's default, so a clone that fell back to a default
    // would show up.
    std::unique_ptr<SqlTypeMetadata> original = Make(-8, false, TDW_BUFFER_ATTACHED);
    std::unique_ptr<SqlTypeMetadata> copy(original->Clone());
    // The clone refers to the same factory as the original.
    EXPECT_EQ(original->GetFactory(), copy->GetFactory());
    EXPECT_EQ(original->GetTDWType(), copy->GetTDWType());
    EXPECT_EQ(original->GetBufferOwnership(), copy->GetBufferOwnership());
    EXPECT_EQ(original->GetDataTypeVersion(), copy->GetDataTypeVersion());
    EXPECT_EQ(Narrow(original->GetCreateParams()), Narrow(copy->GetCreateParams()));
    EXPECT_TRUE(copy->IsWideCharacterType());
    EXPECT_TRUE(copy->IsWideType());
}

TEST(SqlDataTypeUtilitiesTest, Classes)
{
    SqlDataTypeUtilities utilities;
    // Being unsupported here does not stop the metadata factory, which builds objects for both -7
    // and 0.
    EXPECT_FALSE(utilities.IsSupportedType(-7));
    EXPECT_FALSE(utilities.IsSupportedType(0));
    EXPECT_TRUE(utilities.IsSupportedType(-11));
    EXPECT_TRUE(utilities.IsSupportedType(93));
    EXPECT_TRUE(utilities.IsDatetimeType(9));
    EXPECT_EQ(19u, utilities.GetColumnSizeForSqlType(-5, false));
    EXPECT_EQ(20u, utilities.GetColumnSizeForSqlType(-5, true));
    EXPECT_EQ(0u, utilities.GetColumnSizeForSqlType(6, false));
    // This flag reads the other way round from the one in the column size calls: there true means
    // unsigned, here true selects the signed integer type.
    EXPECT_EQ(3, utilities.GetDBTYPEForSQLType(4, true));
    EXPECT_EQ(19, utilities.GetDBTYPEForSQLType(4, false));
    // Neighbouring interval codes can map differently: 105 gives the integer type 3, but 106 gives
    // 129.
    EXPECT_EQ(129, utilities.GetDBTYPEForSQLType(106, true));
    EXPECT_EQ(3, utilities.GetDBTYPEForSQLType(105, true));
    // A C type passed to the SQL utility gets the name of the no-type entry and raises no error.
    EXPECT_EQ("TDW_SQL_NOTYPE", Narrow(utilities.GetStringForTDWType(TDW_C_CHAR)));
    // The cast ties this check to the numeric order of the enum, so inserting a value before this
    // one breaks it.
    EXPECT_EQ("TDW_SQL_INTERVAL_MINUTE", Narrow(utilities.GetStringForTDWType(static_cast<TDWType>(72))));
    EXPECT_EQ("UNKNOWN", Narrow(utilities.GetStringForSqlType(0)));
    EXPECT_EQ(10, utilities.GetVerboseTypeFromConciseType(107));
    EXPECT_EQ(3, utilities.GetIntervalCodeFromConciseType(103));
}

TEST(SqlCDataTypeUtilitiesTest, NamesAndSignedness)
{
    SqlCDataTypeUtilities utilities;
    // Code 9 counts as a datetime for the SQL utility but not for this one, which accepts 91.
    EXPECT_FALSE(utilities.IsDatetimeType(9));
    EXPECT_TRUE(utilities.IsDatetimeType(91));
    // A code without a name comes back as its own decimal text.
    EXPECT_EQ("-11", Narrow(utilities.GetStringForCType(-11)));
    EXPECT_EQ("1000", Narrow(utilities.GetStringForCType(1000)));
    EXPECT_TRUE(utilities.RequiresPrecision(-7));
    // The utility answers for this code although the C factory refuses to build metadata for it.
    EXPECT_TRUE(utilities.RequiresPrecision(0x4000));
    EXPECT_FALSE(utilities.RequiresPrecision(99));

    SqlTypeMetadataFactory sqlFactory;
    SqlCTypeMetadataFactory cFactory;
    AutoPtr<SqlCTypeMetadata> sshort = cFactory.CreateNewSqlCTypeMetadata(-15);
    std::unique_ptr<SqlTypeMetadata> tinyint(sqlFactory.CreateNewSqlTypeMetadata(-6));
    std::unique_ptr<SqlTypeMetadata> integer(sqlFactory.CreateNewSqlTypeMetadata(4));
    // Starting from true makes a write visible, since the signed C type would set the flag to
    // false.
    bool isUnsigned = true;
    // For a tinyint column the call returns false and leaves the flag alone; for the integer
    // column it returns true and rewrites the flag.
    EXPECT_FALSE(utilities.ChangeSignedness(*sshort, *tinyint, isUnsigned));
    EXPECT_TRUE(isUnsigned);
    EXPECT_TRUE(utilities.ChangeSignedness(*sshort, *integer, isUnsigned));
    EXPECT_FALSE(isUnsigned);
}

TEST(SqlCTypeMetadataTest, Defaults)
{
    SqlCTypeMetadataFactory factory;
    // C codes that do not state a sign resolve to the signed type.
    EXPECT_EQ(TDW_C_STINYINT, factory.CreateNewSqlCTypeMetadata(-6)->GetTDWType());
    EXPECT_EQ(TDW_C_SSHORT, factory.CreateNewSqlCTypeMetadata(5)->GetTDWType());
    EXPECT_EQ(TDW_C_SLONG, factory.CreateNewSqlCTypeMetadata(4)->GetTDWType());

    AutoPtr<SqlCTypeMetadata> slong = factory.CreateNewSqlCTypeMetadata(-16);
    slong->SetOctetLength(100);
    // A fixed-size type ignores the octet length when reporting its buffer length; character data
    // follows it.
    EXPECT_EQ(4, slong->GetBufferLength());
    AutoPtr<SqlCTypeMetadata> text = factory.CreateNewSqlCTypeMetadata(1);
    text->SetOctetLength(100);
    EXPECT_EQ(100, text->GetBufferLength());
    EXPECT_EQ(orlek_wstring::s_appCharEncoding, text->GetEncoding());

    // Code 3 is a valid SQL type, as the decimal cases show, but has no C counterpart, so the C
    // factory refuses it.
    for (int16_t code : {3, 0, 0x4000})
    {
        const InvalidArgumentException e =
            Catch<InvalidArgumentException>([&factory, code]() { factory.CreateNewSqlCTypeMetadata(code); });
        EXPECT_EQ("io_typeMetadata", Params(e).at(0));
    }

    AutoPtr<SqlCTypeMetadata> numeric = factory.CreateNewSqlCTypeMetadata(2);
    // Unlike the SQL decimal, the C numeric accepts a negative precision and reports it only in
    // CheckValidity.
    numeric->SetPrecision(-1);
    EXPECT_THROW(numeric->CheckValidity(), BadPrecisionException);
    numeric->SetPrecisionOverridden();
    // The reset brings the precision from -1 back to 38 but keeps the mark that it was overridden.
    factory.ResetTypeDefaults(numeric.Get());
    EXPECT_FALSE(numeric->IsPrecisionDefault());
    EXPECT_EQ(38, numeric->GetPrecision());
}

}  // namespace

namespace
{

TEST(TypeMetadataTest, BaseHasNoCustomFields)
{
    SqlTypeMetadataFactory factory;
    std::unique_ptr<SqlTypeMetadata> meta(factory.CreateNewSqlTypeMetadata(4));
    EXPECT_TRUE(meta->GetCustomFields().empty());
    const InvalidOperationException set =
        Catch<InvalidOperationException>([&meta]() { meta->SetField(1, AutoPtr<AttributeData>()); });
    // The parameter names the base class method although the call goes through the SQL metadata.
    EXPECT_EQ("TypeMetadata::SetField", Params(set).at(0));
    const InvalidOperationException get = Catch<InvalidOperationException>([&meta]() { meta->GetField(1); });
    EXPECT_EQ("TypeMetadata::GetField", Params(get).at(0));
}

}  // namespace
