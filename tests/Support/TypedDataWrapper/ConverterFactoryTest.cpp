/*
 * Checks how a converter is chosen for a pair of source and target types, and how type codes map
 * to internal types, names and defaults. The factory first asks an overridable hook, then looks in
 * a table of builder functions indexed by source and then target. The table fillers are defined
 * here with a single cell each, so it is known beforehand which pairs convert. TypeConversionInfo
 * answers its convertibility questions in line with those cells, and the factory uses it to name
 * both types when no converter is found.
 */
#include "TypedTestSupport.h"

#include "Support/ConversionResult.h"
#include "Support/ConverterTables.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SqlCData.h"
#include "Support/SqlCDataTypeUtilities.h"
#include "Support/SqlCTypeMetadataFactory.h"
#include "Support/SqlConverterFactory.h"
#include "Support/SqlData.h"
#include "Support/SqlDataFactory.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/SupportExceptions.h"
#include "Support/TypeConversionInfo.h"
#include "Support/UtilityFactory.h"

#include <memory>

using namespace Orlek::Support;
using namespace TypedTest;

namespace
{

// A converter that tells which builder made it.
class MarkedSqlToCConverter : public ISqlToCConverter
{
public:
    // The mark is 1 when the builder in the table made the converter and 2 when the hook did.
    explicit MarkedSqlToCConverter(int in_mark) : m_mark(in_mark) {}
    // The tests ask which converter was chosen and never run one, so an empty result is enough.
    AutoPtr<ConversionResult> Convert(SqlData&, SqlCData&) override { return AutoPtr<ConversionResult>(); }
    int m_mark;
};

// Carries no mark, because the tests for this direction only check that a converter was made.
class MarkedCToSqlConverter : public ICToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlCData&, SqlData&) override { return AutoPtr<ConversionResult>(); }
};

AutoPtr<ISqlToCConverter> BuildVarcharToChar(const SqlTypeMetadata&, const SqlCTypeMetadata&)
{
    return AutoPtr<ISqlToCConverter>(new MarkedSqlToCConverter(1));
}

AutoPtr<ICToSqlConverter> BuildCharToVarchar(const SqlCTypeMetadata&, const SqlTypeMetadata&)
{
    return AutoPtr<ICToSqlConverter>(new MarkedCToSqlConverter());
}

// The tests create no converter from SQL to SQL, so the cell needs a function but the function
// needs no real object.
AutoPtr<ISqlToSqlConverter> BuildIntegerToVarchar(const SqlTypeMetadata&, const SqlTypeMetadata&)
{
    return AutoPtr<ISqlToSqlConverter>();
}

}  // namespace

// The test's own table fillers: one cell each.
namespace Orlek
{
namespace Support
{

// The source type is the first index and the target type the second. With this one cell, code 12
// to code 1 converts and code 4 to code 1 does not. Filling more cells here can turn the expected
// refusals below into successes.
void InitializeSqlToCConverterTable(SqlToCBuilderTable& io_table)
{
    io_table[TDW_SQL_VARCHAR][TDW_C_CHAR] = &BuildVarcharToChar;
}

void InitializeSqlToSqlConverterTable(SqlToSqlBuilderTable& io_table)
{
    io_table[TDW_SQL_SINTEGER][TDW_SQL_VARCHAR] = &BuildIntegerToVarchar;
}

void InitializeCToSqlConverterTable(CToSqlBuilderTable& io_table)
{
    io_table[TDW_C_CHAR][TDW_SQL_VARCHAR] = &BuildCharToVarchar;
}

}  // namespace Support
}  // namespace Orlek

namespace
{

// The pool is built with the address of the C metadata factory, so that member has to stay
// declared before it: members are constructed in order of declaration and destroyed in reverse.
class ConverterFactoryTest : public ::testing::Test
{
protected:
    ConverterFactoryTest() : m_pool(&m_cMetadataFactory) {}

    std::unique_ptr<SqlTypeMetadata> Meta(int16_t in_sqlType)
    {
        // The factory returns a plain pointer that the caller owns. Tests build their data from
        // that pointer, so they declare the metadata first and it is destroyed last.
        return std::unique_ptr<SqlTypeMetadata>(m_sqlMetadataFactory.CreateNewSqlTypeMetadata(in_sqlType));
    }

    SqlTypeMetadataFactory m_sqlMetadataFactory;
    SqlCTypeMetadataFactory m_cMetadataFactory;
    SqlDataFactory m_dataFactory;
    SqlCDataPool m_pool;
    RecordingWarningListener m_listener;
};

TEST_F(ConverterFactoryTest, FindsTheCellAndResolvesTheDefaultCType)
{
    SqlConverterFactory factory;
    std::unique_ptr<SqlTypeMetadata> meta = Meta(12);
    std::unique_ptr<SqlData> varchar(m_dataFactory.CreateNewSqlData(meta.get()));
    // Code 99 asks for the default C type. For the source's code 12, VARCHAR, that is CHAR, so the
    // search ends at the one filled cell and gives mark 1.
    AutoPtr<SqlCData> defaultTarget = m_pool.Get(99);
    AutoPtr<ISqlToCConverter> converter =
        factory.CreateNewSqlToCConverter(*varchar, *defaultTarget, &m_listener);
    ASSERT_FALSE(converter.IsNull());
    EXPECT_EQ(1, dynamic_cast<MarkedSqlToCConverter*>(converter.Get())->m_mark);

    AutoPtr<SqlCData> charSource = m_pool.Get(1);
    EXPECT_FALSE(factory.CreateNewCToSqlConverter(*charSource, *varchar, &m_listener).IsNull());
    // What the pool handed out is given back by hand once the test is done with it.
    m_pool.Release(defaultTarget);
    m_pool.Release(charSource);
}

TEST_F(ConverterFactoryTest, UnsupportedPairNamesBothTypes)
{
    SqlConverterFactory factory;
    // Both utility pointers are null, so naming the two types must work without them. The info and
    // the factory refer to each other, and both live until the end of the test.
    TypeConversionInfo info(nullptr, nullptr, &factory);
    factory.AssociateTypeConversionInfo(info);
    std::unique_ptr<SqlTypeMetadata> meta = Meta(8);
    std::unique_ptr<SqlData> target(m_dataFactory.CreateNewSqlData(meta.get()));
    AutoPtr<SqlCData> guid = m_pool.Get(-11);
    const InvalidTypeConversionException e = Catch<InvalidTypeConversionException>(
        [&]() { factory.CreateNewCToSqlConverter(*guid, *target, &m_listener); });
    EXPECT_EQ("DataConvAlgorithmNotSupported", Narrow(e.GetMessageKeyOrText()));
    // The source comes first and the target second, whichever side is the C type.
    EXPECT_EQ((std::vector<std::string>{"SQL_C_GUID", "SQL_DOUBLE"}), Params(e));

    // Without associated information the process-wide instance names them.
    SqlConverterFactory lonely;
    const InvalidTypeConversionException again = Catch<InvalidTypeConversionException>(
        [&]() { lonely.CreateNewCToSqlConverter(*guid, *target, &m_listener); });
    EXPECT_EQ((std::vector<std::string>{"SQL_C_GUID", "SQL_DOUBLE"}), Params(again));
    m_pool.Release(guid);
}

TEST_F(ConverterFactoryTest, NoTypeSourceFailsOnTheDefaultCType)
{
    SqlConverterFactory factory;
    std::unique_ptr<SqlTypeMetadata> meta = Meta(0);
    // A minimal source with the inherited constructors and no buffer: the choice of a converter
    // depends on the metadata alone.
    class NoTypeData : public SqlData
    {
    public:
        using SqlData::SqlData;
        void* GetBuffer() override { return nullptr; }
    } source(meta.get());
    AutoPtr<SqlCData> target = m_pool.Get(99);
    // A source without a type has no default C type. The failure is therefore an
    // InvalidArgumentException about the source type and not the report of an unsupported pair.
    const InvalidArgumentException e = Catch<InvalidArgumentException>(
        [&]() { factory.CreateNewSqlToCConverter(source, *target, &m_listener); });
    EXPECT_EQ("in_srcTDWType", Params(e).at(0));
    m_pool.Release(target);
}

class HookedFactory : public SqlConverterFactory
{
public:
    AutoPtr<ISqlToCConverter> CreateNewCustomSqlToCConverter(const SqlData&, const SqlCData&,
                                                             IWarningListener*) override
    {
        return AutoPtr<ISqlToCConverter>(new MarkedSqlToCConverter(2));
    }
};

TEST_F(ConverterFactoryTest, HooksComeBeforeTheTables)
{
    // The pair 12 and 1 also has a cell in the table, which would give mark 1. Getting 2 shows
    // that the hook's converter wins.
    HookedFactory factory;
    std::unique_ptr<SqlTypeMetadata> meta = Meta(12);
    std::unique_ptr<SqlData> varchar(m_dataFactory.CreateNewSqlData(meta.get()));
    AutoPtr<SqlCData> target = m_pool.Get(1);
    AutoPtr<ISqlToCConverter> converter = factory.CreateNewSqlToCConverter(*varchar, *target, &m_listener);
    EXPECT_EQ(2, dynamic_cast<MarkedSqlToCConverter*>(converter.Get())->m_mark);
    m_pool.Release(target);
}

// The info is given the addresses of the three members above it, so it has to stay declared after
// them.
class TypeConversionInfoTest : public ::testing::Test
{
protected:
    TypeConversionInfoTest() : m_info(&m_cUtilities, &m_sqlUtilities, &m_factory) {}

    SqlCDataTypeUtilities m_cUtilities;
    SqlDataTypeUtilities m_sqlUtilities;
    SqlConverterFactory m_factory;
    TypeConversionInfo m_info;
};

TEST_F(TypeConversionInfoTest, CodesAndDefaults)
{
    EXPECT_TRUE(m_info.IsSupportedSQLType(-6));
    // Without a sign given, the tiny integer code -6 becomes the unsigned type, on the SQL side
    // here and on the C side below.
    EXPECT_EQ(TDW_SQL_UTINYINT, m_info.GetTDWTypeForSqlType(-6));
    EXPECT_FALSE(m_info.IsSupportedSQLType(0));
    EXPECT_TRUE(m_info.IsSupportedCType(-6));
    EXPECT_EQ(TDW_C_UTINYINT, m_info.GetTDWTypeForCType(-6));
    EXPECT_EQ(TDW_C_SSHORT, m_info.GetTDWTypeForCType(5));
    EXPECT_FALSE(m_info.IsSupportedCType(200));
    // Code 11 is the older ODBC code for a timestamp and ends at the same internal type as the
    // current one, 93.
    EXPECT_EQ(TDW_SQL_TYPE_TIMESTAMP, m_info.GetTDWTypeForSqlType(11));

    EXPECT_EQ(TDW_C_CHAR, m_info.GetCDefaultType(TDW_SQL_DECIMAL));
    EXPECT_EQ(TDW_C_BINARY, m_info.GetCDefaultType(TDW_SQL_CUSTOM));
    // The argument is a valid enumerator but a C type, and only SQL types have a default C type.
    EXPECT_THROW(m_info.GetCDefaultType(TDW_C_CHAR), InvalidArgumentException);

    // The way back loses the sign: the unsigned type gives -5, the code of the plain BIGINT. A
    // result of 0 means there is no code. The SQL interval gives 0, while the C interval of the
    // same kind gives 103.
    EXPECT_EQ(-5, TypeConversionInfo::GetSqlTypeForTDWType(TDW_SQL_UBIGINT));
    EXPECT_EQ(0, TypeConversionInfo::GetSqlTypeForTDWType(TDW_SQL_INTERVAL_DAY));
    EXPECT_EQ(103, TypeConversionInfo::GetSqlTypeForTDWType(TDW_C_INTERVAL_DAY));
    EXPECT_EQ(0, TypeConversionInfo::GetSqlTypeForTDWType(TDW_SQL_CUSTOM));
}

TEST_F(TypeConversionInfoTest, Names)
{
    SqlTypeMetadataFactory sqlFactory;
    // The second argument asks for the unsigned type. That shows in the internal type but not in
    // the name, which stays SQL_SMALLINT.
    std::unique_ptr<SqlTypeMetadata> smallint(sqlFactory.CreateNewSqlTypeMetadata(5, true));
    EXPECT_EQ(TDW_SQL_USMALLINT, smallint->GetTDWType());
    EXPECT_EQ("SQL_SMALLINT", Narrow(m_info.GetNameStringForTypeMetadata(smallint.get())));
    std::unique_ptr<SqlTypeMetadata> noType(sqlFactory.CreateNewSqlTypeMetadata(0));
    EXPECT_EQ("SQL_NOTYPE", Narrow(m_info.GetNameStringForTypeMetadata(noType.get())));
    std::unique_ptr<SqlTypeMetadata> timestamp(sqlFactory.CreateNewSqlTypeMetadata(93));
    EXPECT_EQ("SQL_TYPE_TIMESTAMP", Narrow(m_info.GetNameStringForTypeMetadata(timestamp.get())));
}

TEST_F(TypeConversionInfoTest, Convertibility)
{
    // Code 4 to the default type is accepted although code 4 has no cell in the table. With the
    // concrete target 1, two lines on in this group, the empty cell gives false.
    EXPECT_TRUE(m_info.CanConvertSqlToC(4, 99));
    EXPECT_TRUE(m_info.CanConvertSqlToC(500, 1));
    EXPECT_TRUE(m_info.CanConvertSqlToC(12, 1));
    EXPECT_FALSE(m_info.CanConvertSqlToC(4, 1));
    EXPECT_TRUE(m_info.CanConvertCToSql(1, 12));
    EXPECT_TRUE(m_info.CanConvertCToSql(99, 99));

    // False is the answer for known types without a converter. A code that is not known at all
    // throws instead, and the parameters give a name and the code, here UNKNOWN and 0.
    const SupportException sqlCode = Catch<SupportException>([this]() { m_info.CanConvertSqlToC(0, 1); });
    EXPECT_EQ("TDWTypeNotFoundForSqlType", Narrow(sqlCode.GetMessageKeyOrText()));
    EXPECT_EQ((std::vector<std::string>{"UNKNOWN", "0"}), Params(sqlCode));

    // Code 99 is accepted as the SQL type when the C type is 99 too, as above, but refused next to
    // a concrete C type. This message has no parameters.
    const SupportException paramType = Catch<SupportException>([this]() { m_info.CanConvertCToSql(1, 99); });
    EXPECT_EQ("InvalidParamSqlDataType", Narrow(paramType.GetMessageKeyOrText()));
    EXPECT_TRUE(Params(paramType).empty());

    const SupportException cCode = Catch<SupportException>([this]() { m_info.CanConvertSqlToC(4, 3); });
    EXPECT_EQ("TDWTypeNotFoundForCType", Narrow(cCode.GetMessageKeyOrText()));
    // For an unknown C code both parameters are the number, where the SQL side has the word
    // UNKNOWN first.
    EXPECT_EQ((std::vector<std::string>{"3", "3"}), Params(cCode));

    // The other direction refuses unknown codes the same way.
    const SupportException toSqlCode = Catch<SupportException>([this]() { m_info.CanConvertCToSql(1, 0); });
    EXPECT_EQ("TDWTypeNotFoundForSqlType", Narrow(toSqlCode.GetMessageKeyOrText()));
    EXPECT_EQ((std::vector<std::string>{"UNKNOWN", "0"}), Params(toSqlCode));
    const SupportException fromCCode = Catch<SupportException>([this]() { m_info.CanConvertCToSql(3, 12); });
    EXPECT_EQ("TDWTypeNotFoundForCType", Narrow(fromCCode.GetMessageKeyOrText()));
    EXPECT_EQ((std::vector<std::string>{"3", "3"}), Params(fromCCode));
}

TEST(UtilityFactoryTest, EveryCallCreatesANewObject)
{
    UtilityFactory factory;
    AutoPtr<SqlConverterFactory> first = factory.CreateSqlConverterFactory();
    AutoPtr<SqlConverterFactory> second = factory.CreateSqlConverterFactory();
    // Both objects are still held at this point, so different addresses prove two objects. Had the
    // first been freed already, the second could have reused its address.
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_FALSE(factory.CreateSqlDataFactory().IsNull());
    EXPECT_FALSE(factory.CreateSqlDataTypeUtilities().IsNull());
    EXPECT_FALSE(factory.CreateSqlTypeMetadataFactory().IsNull());
    EXPECT_FALSE(factory.CreateSqlCDataTypeUtilities().IsNull());
    EXPECT_FALSE(factory.CreateSqlCTypeMetadataFactory().IsNull());
}

}  // namespace
