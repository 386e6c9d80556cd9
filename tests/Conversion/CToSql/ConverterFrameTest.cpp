// The converter frame: NULL values, capacities, the length rule, the returned result, the factory's lookup.
#include "CToSqlTestSupport.h"

#include "Conversion/CToSql/CToSqlConverter.h"
#include "Conversion/CToSql/CToSqlTextCopyRules.h"
#include "Conversion/Common/SingleRowConversionListener.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SupportExceptions.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <limits>
#include <stdexcept>

using namespace CToSqlTest;

namespace
{

// Checks what the converter does around its rule, using a rule that follows a script and a target
// that records its lengths. On a value that is not null, the converter asks the rule for a
// capacity, sets it as the target length, runs the rule, then stores the reported length and
// returns the last result posted. The fixture shares its Script with the rule through s_script, so
// a test fills the script before Run and reads it afterwards. The last tests cover the result
// listener and the factory's choice of converter.
const std::int64_t INT64_LOWEST = std::numeric_limits<std::int64_t>::min();

// What the scripted rule does on its next call.
struct Script
{
    // Small enough to fit the 16-byte buffer of the recording target.
    std::uint64_t capacity = 8;
    std::int64_t reportedLength = 0;
    // Not owned; the tests point at the shared results that the MAKE_ functions return by
    // reference.
    std::vector<const ConversionResult*> posts;
    bool throws = false;
    // What the rule saw.
    std::int64_t enteredLength = -1;
    // Stays 0 if the converter never reaches the rule, as for a null source.
    int calls = 0;
};

// The converter builds its rule from the two metadata objects alone, so a test cannot pass the
// script in and the rule finds it here. Valid only while a fixture object is alive.
Script* s_script = nullptr;

class ScriptedRule
{
public:
    ScriptedRule(const SqlCTypeMetadata&, const SqlTypeMetadata&) {}
    std::uint64_t GetCapacity(std::int64_t) const { return s_script->capacity; }
    // Records the incoming length before anything overwrites it, then posts, then throws or
    // reports. It never writes to the target, which is why huge capacities can be tested against a
    // small buffer.
    void operator()(const void*, std::int64_t, void*, std::int64_t& io_length, IConversionListener& io_listener)
    {
        ++s_script->calls;
        s_script->enteredLength = io_length;
        for (const ConversionResult* post : s_script->posts)
        {
            io_listener.Post(*post);
        }
        // Throwing after the posts lets a test combine a posted result with a failure; io_length
        // is then left as it came in.
        if (s_script->throws)
        {
            throw std::runtime_error("rule failed");
        }
        io_length = s_script->reportedLength;
    }
};

// A SQL value that records its lengths instead of allocating.
class RecordingSqlData : public SqlData
{
public:
    explicit RecordingSqlData(SqlTypeMetadata* in_metadata) : SqlData(in_metadata) {}
    void* GetBuffer() override { return m_bytes; }
    void SetLength(std::uint32_t in_length) override
    {
        // Each call is kept in order: the capacity comes first, the final length second.
        m_setLengths.push_back(in_length);
        // The base class must still learn the length, or GetLength would not return it.
        StoreLength(in_length);
    }
    std::vector<std::uint32_t> m_setLengths;
    // Fixed in size whatever SetLength says.
    char m_bytes[16] = {};
};

class ConverterFrameTest : public ::testing::Test
{
protected:
    // m_target takes a pointer to metadata held by m_binding, so m_binding must be declared first:
    // members are built in that order and destroyed in reverse.
    ConverterFrameTest() : m_binding(SQL_C_CHAR, SQL_VARCHAR), m_target(&m_binding.TargetMetadata())
    {
        s_script = &m_script;
        // 77 and 33 are arbitrary marks that show whether a run changed the lengths.
        m_target.SetConvertedLength(77);
        m_target.SetLength(33);
        // Drops the record of the 33 just set, so that the list holds only what the converter
        // does.
        m_target.m_setLengths.clear();
    }
    // Leaves no pointer to a destroyed script behind for the next test.
    ~ConverterFrameTest() override { s_script = nullptr; }

    // Builds a new converter each time but keeps the target and script, so a test that runs twice
    // must reset what it checks. The null flag of the source is left alone, which lets a test set
    // it beforehand.
    AutoPtr<ConversionResult> Run()
    {
        CToSqlConverter<ScriptedRule> converter(*m_binding.Source().GetMetadata(), m_binding.TargetMetadata());
        m_binding.Source().SetBuffer(reinterpret_cast<std::uint8_t*>(m_sourceBytes));
        m_binding.Source().SetDataLength(3);
        return converter.Convert(m_binding.Source(), m_target);
    }

    Script m_script;
    Binding m_binding;
    RecordingSqlData m_target;
    char m_sourceBytes[4] = "abc";
};

// The converter returns before asking for a capacity or running the rule, so the marks 77 and 33
// survive and only the null flag changes.
TEST_F(ConverterFrameTest, NullSourceMakesNullTargetAndTouchesNothingElse)
{
    m_binding.Source().SetNull(true);
    EXPECT_TRUE(Run().IsNull());
    EXPECT_TRUE(m_target.IsNull());
    EXPECT_TRUE(m_target.m_setLengths.empty());
    EXPECT_EQ(33u, m_target.GetLength());
    EXPECT_EQ(77, m_target.GetConvertedLength());
    EXPECT_EQ(0, m_script.calls);
}

// A negative length counts by its absolute value, so -5 gives 5. The four lowest values give 0
// instead; the very lowest has no positive counterpart in 64 bits. The fifth lowest is an ordinary
// negative again and gives 9223372036854775804.
TEST_F(ConverterFrameTest, ReportedLengthBecomesConvertedLength)
{
    struct Case
    {
        std::int64_t reported;
        std::int64_t converted;
    };
    const Case cases[] = {
        {5, 5},
        {-5, 5},
        {-1, 1},
        {0, 0},
        {INT64_LOWEST, 0},
        {INT64_LOWEST + 1, 0},
        {INT64_LOWEST + 2, 0},
        {INT64_LOWEST + 3, 0},
        {INT64_LOWEST + 4, 9223372036854775804LL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reported);
        m_script.reportedLength = c.reported;
        m_target.m_setLengths.clear();
        // The target starts as null, so the converter itself has to clear the flag.
        m_target.SetNull(true);
        EXPECT_TRUE(Run().IsNull());
        EXPECT_FALSE(m_target.IsNull());
        EXPECT_EQ(c.converted, m_target.GetConvertedLength());
        ASSERT_EQ(2u, m_target.m_setLengths.size());
        EXPECT_EQ(8u, m_target.m_setLengths[0]);
        // The rule receives the capacity through the same argument in which it later reports its
        // length.
        EXPECT_EQ(8, m_script.enteredLength);
        // The value's own length cannot say more than 32 bits.
        EXPECT_EQ(c.converted > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<std::uint32_t>(c.converted),
                  m_target.m_setLengths[1]);
    }
}

// Two results are posted and only the second, 22003, comes back; the truncation before it is
// dropped.
TEST_F(ConverterFrameTest, OnlyTheLastPostedResultReturns)
{
    m_script.posts = {&MAKE_STRING_TRUNCATION(), &MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_LARGE)};
    AutoPtr<ConversionResult> result = Run();
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ("22003", StateOf(result.Get()));
    EXPECT_EQ(TCO_TOO_LARGE, result->GetOverflowSpecifier());
    // A copy the caller owns, not the shared result.
    EXPECT_NE(&MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_LARGE), result.Get());

    m_script.posts.clear();
    EXPECT_TRUE(Run().IsNull());
}

// The exception passes through unchanged instead of becoming a ConversionResult, and the
// truncation posted before it is not returned.
TEST_F(ConverterFrameTest, ARuleThatThrowsReachesTheCaller)
{
    m_script.posts = {&MAKE_STRING_TRUNCATION()};
    m_script.throws = true;
    EXPECT_THROW(Run(), std::runtime_error);
    EXPECT_FALSE(m_target.IsNull());
}

// Cut to 32 bits, 4294967296 would become 0 and 8589934588 would become 4294967292. The second is
// what 2147483647 characters of four bytes need; 4294967295 is the largest length that fits as it
// is.
TEST_F(ConverterFrameTest, CapacitiesBeyond32BitsAreHeldAtTheLargestLength)
{
    // A wrapped length would hand the rule a buffer smaller than it was told.
    for (std::uint64_t capacity : {4294967296ULL, 4294967295ULL, 8589934588ULL})
    {
        SCOPED_TRACE(capacity);
        m_script.capacity = capacity;
        m_target.m_setLengths.clear();
        Run();
        ASSERT_FALSE(m_target.m_setLengths.empty());
        EXPECT_EQ(4294967295u, m_target.m_setLengths[0]);
        // The rule must be told the limited value too, not the capacity it asked for.
        EXPECT_EQ(4294967295, m_script.enteredLength);
    }
}

// TakeResult hands the result to the caller and empties the listener, so a second call returns
// null until something is posted again.
TEST(SingleRowConversionListenerTest, KeepsACloneOfTheLastResult)
{
    SingleRowConversionListener listener;
    EXPECT_FALSE(listener.HasResult());
    listener.Post(MAKE_FRACTIONAL_TRUNCATION(TCFT_ROUNDED_UP));
    listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
    AutoPtr<ConversionResult> result = listener.TakeResult();
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ("22018", StateOf(result.Get()));
    EXPECT_FALSE(listener.HasResult());
    EXPECT_TRUE(listener.TakeResult().IsNull());
    // A result left in the listener goes with it.
    listener.Post(MAKE_STRING_TRUNCATION());
    EXPECT_TRUE(listener.HasResult());
}

// An INTEGER target has its length of 4 from its type; the one-character source must not shrink
// it.
TEST(ConverterFactoryCToSqlTest, FixedSizeTargetKeepsItsValueSize)
{
    Binding binding(SQL_C_CHAR, SQL_INTEGER);
    EXPECT_TRUE(binding.Convert(std::string("7")).IsNull());
    EXPECT_EQ(4u, binding.Target().GetLength());
    EXPECT_EQ(4, binding.Target().GetConvertedLength());
    EXPECT_EQ(7, binding.Value<std::int32_t>());
}

// SQL_C_DEFAULT is resolved from the SQL type before the lookup, so VARCHAR ends up with the same
// one-byte copy that SQL_C_CHAR would get.
TEST(ConverterFactoryCToSqlTest, DefaultCTypeBuildsTheCellOfTheSqlTypesDefault)
{
    SqlShape shape;
    shape.length = 10;
    Binding binding(SQL_C_DEFAULT, SQL_VARCHAR, shape);
    EXPECT_NE(nullptr, binding.ConverterAs<CToSqlConverter<CToSqlIdentEncodingFunctor<1>>>());
    EXPECT_TRUE(binding.Convert(std::string("hi")).IsNull());
    EXPECT_EQ("hi", binding.Bytes());
}

TEST(ConverterFactoryCToSqlTest, UnsupportedPairFailsAtCreationWithBothTypeNames)
{
    // Built outside the try block because the failure belongs to creating the converter, which
    // Converter does, and not to setting up the types.
    Binding binding(SQL_C_TYPE_DATE, SQL_INTEGER);
    try
    {
        binding.Converter();
        FAIL() << "no exception";
    }
    catch (const InvalidTypeConversionException& e)
    {
        EXPECT_EQ("DataConvAlgorithmNotSupported", e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8));
        ASSERT_EQ(2u, e.GetMessageParams().size());
        // The C type comes first and the SQL type second.
        EXPECT_EQ("SQL_C_TYPE_DATE", e.GetMessageParams()[0].GetAsAnsiString(ENC_UTF8));
        EXPECT_EQ("SQL_INTEGER", e.GetMessageParams()[1].GetAsAnsiString(ENC_UTF8));
    }
}

}  // namespace
