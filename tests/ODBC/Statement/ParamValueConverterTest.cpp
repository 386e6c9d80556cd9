// Input parameter value conversion: NULL and default values, source and target lengths, the converter slot.
#include "StatementTestSupport.h"

#include "DSI/IConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/DataParamSource.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/QueryManager/ParamValueConverter.h"
#include "ODBC/QueryManager/QueryExecutor.h"
#include "Support/ConversionResult.h"
#include "Support/ErrorException.h"
#include "Support/ISqlConverter.h"
#include "Support/SqlCData.h"
#include "Support/SqlConverterFactory.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{

using Orlek::DSI::Fake::FakeDataSourceConfig;
using Orlek::DSI::Fake::FakeQueryExecutor;
using Orlek::ODBC::ParamValueConverter;
using Orlek::Support::AutoPtr;
using Orlek::Support::ICToSqlConverter;

// What the recording converters saw.
struct ConversionLog
{
    int m_built = 0;
    int m_converted = 0;
    bool m_sourceWasNull = false;
    std::int64_t m_sourceLength = -99;
    std::uint32_t m_targetLength = 0;
};

// Notes what it was given and converts nothing. Tests that use it can check lengths, null flags
// and call counts, but not target bytes.
class RecordingConverter : public ICToSqlConverter
{
public:
    explicit RecordingConverter(ConversionLog& io_log) : m_log(io_log) {}

    AutoPtr<Orlek::Support::ConversionResult> Convert(Orlek::Support::SqlCData& in_source,
                                                      Orlek::Support::SqlData& io_target) override
    {
        // The call count adds up over a test, while the fields below hold the latest conversion
        // only.
        ++m_log.m_converted;
        m_log.m_sourceWasNull = in_source.IsNull();
        m_log.m_sourceLength = in_source.GetDataLength();
        m_log.m_targetLength = io_target.GetLength();
        // An empty pointer means that there is no conversion result to report, so the caller sees
        // a conversion without warnings or errors.
        return AutoPtr<Orlek::Support::ConversionResult>();
    }

private:
    ConversionLog& m_log;
};

// Supplies the recording converter through the hook for custom converters. Its count of built
// converters shows whether a conversion reused the one in the slot.
class RecordingFactory : public Orlek::Support::SqlConverterFactory
{
public:
    explicit RecordingFactory(ConversionLog& io_log) : m_log(io_log) {}

    AutoPtr<ICToSqlConverter> CreateNewCustomCToSqlConverter(const Orlek::Support::SqlCData&,
                                                             const Orlek::Support::SqlData&,
                                                             Orlek::Support::IWarningListener*) override
    {
        ++m_log.m_built;
        return AutoPtr<ICToSqlConverter>(new RecordingConverter(m_log));
    }

private:
    ConversionLog& m_log;
};

// Drives ConvertInputParamValue directly for parameter 1, with a recording factory in place of the
// real conversions. Bind comes first, since it creates the descriptor record and the parameter
// source that Cell and Convert use.
class ParamValueConverterTest : public OdbcTest::StatementTest
{
protected:
    // The buffer length passed on is 0, as the tests give lengths straight to Convert instead.
    void Bind(SQLSMALLINT in_cType, SQLSMALLINT in_sqlType, SQLULEN in_columnSize, void* in_value,
              SQLLEN* in_indicator)
    {
        ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindParameter(1, SQL_PARAM_INPUT, in_cType, in_sqlType,
                                                       in_columnSize, 0, in_value, 0, in_indicator));
        // The source is made anew after each binding, so that it reflects the types and column
        // size just bound.
        m_source.reset(Stmt().GetIPD()->MakeNewExecuteParamSource(1, true));
    }

    // Looks up the application's side of parameter 1 on each call, so it follows a new binding.
    Orlek::Support::SqlCData* Cell() { return Stmt().GetAPD()->FindRecord(1)->GetData(); }

    // The two pointers stand for the application's length and indicator values, and either may be
    // null. Row 3 and column 1 are fixed, which is why a refusal is expected to name them.
    void Convert(const std::int64_t* in_octetLength, const std::int64_t* in_indicator)
    {
        Orlek::DSI::IConnection& connection = Stmt().GetParentConnection()->GetDSIConnection();
        ParamValueConverter::ConvertInputParamValue(
            in_octetLength, in_indicator, Cell(), 3, 1, m_source.get(), &Stmt().GetDiagManager(), m_factory,
            m_slot, *connection.GetTypeConversionInfo(), Orlek::Support::ENC_UTF8);
    }

    // The SQLSTATE key, row and column of a refused conversion, or "accepted".
    std::string Refusal(const std::int64_t* in_octetLength, const std::int64_t* in_indicator)
    {
        // Only ErrorException is turned into text. Anything else leaves the helper and fails the
        // test.
        try
        {
            Convert(in_octetLength, in_indicator);
        }
        catch (Orlek::Support::ErrorException& e)
        {
            return std::to_string(e.GetStateKey()) + " row " + std::to_string(e.GetRowNumber()) + " column " +
                   std::to_string(e.GetColumnNumber());
        }
        return "accepted";
    }

    // Must use the same wording as Refusal, as the two strings are compared whole.
    static std::string InvalidLength()
    {
        return std::to_string(Orlek::Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH) + " row 3 column 1";
    }

    // Declared before the factory and the slot, whose objects refer to it. Members are destroyed
    // in reverse order, so the log outlives them.
    ConversionLog m_log;
    RecordingFactory m_factory{m_log};
    // Empty until a conversion builds a converter, then kept between calls so that later rows can
    // use it.
    AutoPtr<ICToSqlConverter> m_slot;
    std::unique_ptr<Orlek::ODBC::ExecuteParamSource> m_source;
};

// The buffer is null in both rounds. In the first the indicator says NULL; in the second it is 0,
// and its mere presence is enough to make the missing buffer a NULL.
TEST_F(ParamValueConverterTest, ANullIndicatorOrANullBufferWithAnIndicatorIsANullValue)
{
    for (const std::int64_t indicator : {std::int64_t(SQL_NULL_DATA), std::int64_t(0)})
    {
        Bind(SQL_C_SLONG, SQL_INTEGER, 0, nullptr, nullptr);
        // A marker length: finding 77 afterwards shows that the null path sets the flag without
        // touching the length.
        Cell()->SetDataLength(77);
        Convert(nullptr, &indicator);
        EXPECT_TRUE(Cell()->IsNull()) << indicator;
        EXPECT_TRUE(m_log.m_sourceWasNull) << "the converter runs on the NULL";
        EXPECT_EQ(77, Cell()->GetDataLength()) << "the length stays as it was";
    }
}

// With neither buffer nor indicator nothing says that NULL was meant, so the value is refused. The
// count of 0 shows that this happens before a converter is built.
TEST_F(ParamValueConverterTest, ANullBufferWithoutAnIndicatorIsAnInvalidLength)
{
    Bind(SQL_C_SLONG, SQL_INTEGER, 0, nullptr, nullptr);
    EXPECT_EQ(InvalidLength(), Refusal(nullptr, nullptr));
    EXPECT_EQ(0, m_log.m_built);
}

// The request for the default arrives in the length, and the bound value 5 is disregarded. The
// mark goes on the parameter source, and the slot stays empty because there is nothing to convert.
TEST_F(ParamValueConverterTest, TheDefaultIsMarkedWithoutBuildingAConverter)
{
    SQLINTEGER value = 5;
    Bind(SQL_C_SLONG, SQL_INTEGER, 0, &value, nullptr);
    const std::int64_t octetLength = SQL_DEFAULT_PARAM;
    Convert(&octetLength, nullptr);
    EXPECT_TRUE(m_source->IsInputDefaultValue());
    EXPECT_EQ(0, m_log.m_built);
    EXPECT_EQ(0, m_log.m_converted);
    EXPECT_TRUE(m_slot.IsNull());
}

// A 4-byte integer needs no length from the application, so even a negative one is passed over
// instead of being refused, as it can be for text.
TEST_F(ParamValueConverterTest, AFixedLengthTypeTakesItsSizeWhateverTheOctetLength)
{
    SQLINTEGER value = 5;
    Bind(SQL_C_SLONG, SQL_INTEGER, 0, &value, nullptr);
    const std::int64_t octetLength = -100;
    Convert(&octetLength, nullptr);
    EXPECT_FALSE(Cell()->IsNull());
    EXPECT_EQ(4, Cell()->GetDataLength());
}

// For 10 source bytes the cap is 4 times 10, or 40. A column of 100 is cut to 40 and a column of
// 25 stays 25. A column size of 0 gives no limit, so the source length of 10 is used.
TEST_F(ParamValueConverterTest, TextTargetLengthsFollowTheColumnCappedAtFourBytesPerSourceByte)
{
    struct Case
    {
        SQLULEN m_columnSize;
        std::uint32_t m_targetLength;
    };
    for (const Case& c : {Case{0, 10}, Case{100, 40}, Case{25, 25}})
    {
        char text[] = "0123456789";
        Bind(SQL_C_CHAR, SQL_VARCHAR, c.m_columnSize, text, nullptr);
        const std::int64_t octetLength = 10;
        Convert(&octetLength, nullptr);
        EXPECT_EQ(10, Cell()->GetDataLength());
        EXPECT_EQ(c.m_targetLength, m_log.m_targetLength) << "column size " << c.m_columnSize;
        // Empties the slot so that the next case builds a converter for its own binding.
        m_slot.Attach(nullptr);
    }
}

// The array holds bytes beyond the first zero, so a length taken from its size would be wrong; the
// measured length must be 3.
TEST_F(ParamValueConverterTest, NulTerminatedTextAndBinaryAreMeasuredToTheFirstZeroByte)
{
    for (const SQLSMALLINT cType : {SQLSMALLINT(SQL_C_CHAR), SQLSMALLINT(SQL_C_BINARY)})
    {
        char text[] = "abc\0def";
        Bind(cType, SQL_VARCHAR, 0, text, nullptr);
        const std::int64_t octetLength = SQL_NTS;
        // Text with no length pointer at all is taken as zero-terminated, so that path is covered
        // here too. Binary data is given SQL_NTS explicitly.
        Convert(cType == SQL_C_CHAR ? nullptr : &octetLength, nullptr);
        EXPECT_EQ(3, Cell()->GetDataLength()) << cType;
        m_slot.Attach(nullptr);
    }
}

// A data-at-execution marker is no usable length once the value itself is being converted, so it
// is refused. A length of 0 is a real value, the empty text, and not a NULL.
TEST_F(ParamValueConverterTest, DataAtExecutionLengthsAndEmptyValuesOfText)
{
    char text[] = "abc";
    Bind(SQL_C_CHAR, SQL_VARCHAR, 0, text, nullptr);
    const std::int64_t atExecution = SQL_DATA_AT_EXEC;
    EXPECT_EQ(InvalidLength(), Refusal(&atExecution, nullptr));
    const std::int64_t empty = 0;
    EXPECT_EQ("accepted", Refusal(&empty, nullptr));
    EXPECT_EQ(0, Cell()->GetDataLength());
    // One conversion in total: the refused value never got as far as the converter.
    EXPECT_EQ(1, m_log.m_converted) << "the converter runs on the empty value";
}

// Converts two rows of one integer array through the same slot. The same pointer and a build count
// of 1 prove the reuse.
TEST_F(ParamValueConverterTest, TheConverterIsBuiltForTheFirstRowAndReusedForTheNext)
{
    SQLINTEGER values[2] = {1, 2};
    Bind(SQL_C_SLONG, SQL_INTEGER, 0, values, nullptr);
    Convert(nullptr, nullptr);
    ICToSqlConverter* first = m_slot.Get();
    // Moves the cell on by one integer, so the second call reads values[1] without a new binding.
    Cell()->SetOffset(sizeof(SQLINTEGER));
    Convert(nullptr, nullptr);
    EXPECT_EQ(1, m_log.m_built);
    EXPECT_EQ(2, m_log.m_converted);
    EXPECT_EQ(first, m_slot.Get());
}

// A missing length pointer means zero-terminated, and other lengths are returned as given. A null
// buffer is accepted only with length 0, since there is nothing to read then.
TEST_F(ParamValueConverterTest, SourceLengthsOfTheApplicationBuffer)
{
    const char data[] = "x";
    const std::int64_t nts = SQL_NTS;
    const std::int64_t zero = 0;
    const std::int64_t five = 5;
    const std::int64_t nullData = SQL_NULL_DATA;
    EXPECT_EQ(SQL_NTS, ParamValueConverter::GetLengthOfSourceData(data, nullptr, 1, 1));
    EXPECT_EQ(SQL_NTS, ParamValueConverter::GetLengthOfSourceData(data, &nts, 1, 1));
    EXPECT_EQ(0, ParamValueConverter::GetLengthOfSourceData(nullptr, &zero, 1, 1));
    EXPECT_EQ(5, ParamValueConverter::GetLengthOfSourceData(data, &five, 1, 1));
    EXPECT_THROW(ParamValueConverter::GetLengthOfSourceData(nullptr, &five, 1, 1),
                 Orlek::Support::ErrorException);
    EXPECT_THROW(ParamValueConverter::GetLengthOfSourceData(nullptr, &nts, 1, 1),
                 Orlek::Support::ErrorException);
    // SQL_NULL_DATA is not a length, so a NULL has to be dealt with before this function is asked,
    // even when a buffer is present.
    EXPECT_THROW(ParamValueConverter::GetLengthOfSourceData(data, &nullData, 1, 1),
                 Orlek::Support::ErrorException);
}

// The largest 32-bit length is 4294967295. The column of 5000000000 has to stop there; cut down to
// its low 32 bits it would become 705032704.
TEST_F(ParamValueConverterTest, ATargetLengthBeyondThirtyTwoBitsIsHeldAtTheLargestOne)
{
    char text[] = "abc";
    Bind(SQL_C_SLONG, SQL_VARCHAR, 0, text, nullptr);
    // The size is set on the descriptor's metadata directly, after the binding, and the source
    // made by Bind sees the change.
    Stmt().GetIPD()->FindRecord(1)->GetMetadata()->SetLengthOrIntervalPrecision(5000000000ULL);
    EXPECT_EQ(4294967295u, ParamValueConverter::GetTargetLength(*m_source->GetSqlData(), 4, SQL_C_SLONG));
    // Here the cap of four bytes per source byte is 8000000000, which is above the column and so
    // does not apply. The sum must be done in more than 32 bits for that to hold.
    EXPECT_EQ(4294967295u,
              ParamValueConverter::GetTargetLength(*m_source->GetSqlData(), 2000000000, SQL_C_CHAR))
        << "not wrapped into a short cell";
    // With 3 source bytes the cap of 12 is the smaller one again.
    EXPECT_EQ(12u, ParamValueConverter::GetTargetLength(*m_source->GetSqlData(), 3, SQL_C_CHAR));
}

// Through the connection's C-to-SQL table: the values an execution hands the data source.
class InputParameterExecutionTest : public OdbcTest::StatementTest
{
protected:
    void SetUp() override
    {
        OdbcTest::StatementTest::SetUp();
        // One parameter, to match the single marker in the "INSERT ?" text that the tests run.
        FakeDataSourceConfig::Get().m_numParams = 1;
    }

    // Each call builds and drops its own executor. What the data source received is kept in the
    // shared fake configuration, so the tests can look at it afterwards.
    SQLRETURN Execute()
    {
        std::unique_ptr<Orlek::ODBC::QueryExecutor> executor(Orlek::ODBC::QueryExecutor::CreateQueryExecutor(
            new FakeQueryExecutor(Orlek::Support::orlek_wstring("INSERT ?")), Stmt()));
        executor->Reset();
        executor->CheckExecuteErrors();
        return executor->Execute();
    }
};

// The inputs add up over executions: the first one lands at index 0 and the second at index 1.
TEST_F(InputParameterExecutionTest, AnIntegerAndANullReachTheDataSource)
{
    SQLINTEGER value = 42;
    SQLLEN indicator = 0;
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &value,
                                                   0, &indicator));
    EXPECT_EQ(SQL_SUCCESS, Execute());
    ASSERT_EQ(1u, FakeDataSourceConfig::Get().m_inputs.size());
    const std::string& bytes = FakeDataSourceConfig::Get().m_inputs[0].m_bytes;
    ASSERT_EQ(sizeof(SQLINTEGER), bytes.size());
    SQLINTEGER received = 0;
    // The bytes are held in a string, so they are copied into an integer instead of being read
    // through a cast pointer. The size check before it keeps the copy within the string.
    std::memcpy(&received, bytes.data(), sizeof(received));
    EXPECT_EQ(42, received);

    // No new binding is needed, because the indicator is read through its bound address at each
    // execution.
    indicator = SQL_NULL_DATA;
    EXPECT_EQ(SQL_SUCCESS, Execute());
    ASSERT_EQ(2u, FakeDataSourceConfig::Get().m_inputs.size());
    EXPECT_TRUE(FakeDataSourceConfig::Get().m_inputs[1].m_isNull);
}

TEST_F(InputParameterExecutionTest, AnIntegerSentAtExecutionIsConvertedWhole)
{
    SQLINTEGER token = 0;
    SQLLEN atExecution = SQL_DATA_AT_EXEC;
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &token,
                                                   0, &atExecution));
    // The executor is held here, not created through the helper above, because it has to survive
    // between Execute and PutData.
    std::unique_ptr<Orlek::ODBC::QueryExecutor> executor(Orlek::ODBC::QueryExecutor::CreateQueryExecutor(
        new FakeQueryExecutor(Orlek::Support::orlek_wstring("INSERT ?")), Stmt()));
    executor->Reset();
    executor->CheckExecuteErrors();
    ASSERT_EQ(SQL_NEED_DATA, executor->Execute());
    bool hasValue = false;
    // The address returned is the one that was bound, which is how an application knows which
    // parameter to send.
    EXPECT_EQ(static_cast<void*>(&token), executor->GetNextNeedDataPtr(hasValue));
    SQLINTEGER piece = -7;
    // The piece is a complete 4-byte integer, so it is converted and handed over at once, and the
    // push can be checked without a further call.
    executor->PutData(&piece, sizeof(piece));
    const std::vector<Orlek::DSI::Fake::FakePush>& pushes = FakeDataSourceConfig::Get().m_pushes;
    ASSERT_EQ(1u, pushes.size());
    ASSERT_EQ(sizeof(SQLINTEGER), pushes[0].m_bytes.size());
    SQLINTEGER received = 0;
    std::memcpy(&received, pushes[0].m_bytes.data(), sizeof(received));
    EXPECT_EQ(-7, received);
    EXPECT_FALSE(pushes[0].m_isNull);
}

}  // namespace
