// Parameter sources: the data source describing parameters into the IPD, and reading or writing values.
#include "StatementTestSupport.h"

#include "DSI/DSIException.h"
#include "ODBC/Descriptor/DataParamSource.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "Support/SqlTypeMetadata.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <memory>

namespace
{

using Orlek::DSI::Fake::FakeDataSourceConfig;
using Orlek::DSI::Fake::FakeQueryExecutor;

class ParameterSourceTest : public OdbcTest::StatementTest
{
protected:
    // The IPD belongs to the statement, so a test sees the records that SQLBindParameter and
    // PopulateParameters leave there.
    Orlek::ODBC::ImplParamDescriptor& Ipd() { return *Stmt().GetIPD(); }
};

TEST_F(ParameterSourceTest, TheDataSourceDescribesParametersIntoTheIpd)
{
    // This callback runs inside PopulateParameters below, the one time at which RegisterParameter
    // is allowed. Were it skipped, its own expectations would be skipped too, and the record count
    // checked afterwards would show it.
    FakeDataSourceConfig::Get().m_onPopulateParameters = [](Orlek::DSI::IParameterManager& io_manager)
    {
        io_manager.RegisterParameter(1)->SetSQLType(SQL_INTEGER);
        Orlek::DSI::IParameterSource* second = io_manager.RegisterParameter(2);
        second->SetSQLType(SQL_WVARCHAR);
        second->SetEncoding(Orlek::Support::ENC_UTF16_LE);
        // Ten UTF-16 code units of two bytes each give the 20 octets expected below.
        second->SetLength(10);
        second->SetParameterType(Orlek::DSI::DSIParameterType(SQL_RETURN_VALUE));
        EXPECT_EQ(20u, second->GetOctetLength());
        // Parameters are numbered from 1. EXPECT_THROW catches the exception here, so population
        // carries on and the count stays 2.
        EXPECT_THROW(io_manager.RegisterParameter(0), Orlek::DSI::CallbackException);
    };
    FakeQueryExecutor executor(Orlek::Support::orlek_wstring("SELECT ?, ?"));
    Ipd().PopulateParameters(&executor);
    EXPECT_EQ(2, Ipd().GetHeader().GetCount());
    EXPECT_EQ(SQL_PARAM_OUTPUT, Ipd().FindRecord(2)->GetParameterType()) << "a return value is an output";
    EXPECT_EQ(20, Ipd().FindRecord(2)->GetMetadata()->GetOctetLength());
    EXPECT_EQ(SQL_INTEGER, Ipd().FindRecord(1)->GetMetadata()->GetSqlType());
    EXPECT_THROW(Ipd().RegisterParameter(3), Orlek::DSI::BadStateException) << "only while populating";
    // The refused registration left no third record behind.
    EXPECT_EQ(nullptr, Ipd().GetParameter(3));
}

TEST_F(ParameterSourceTest, FourByteCodeUnitsDoubleTheStoredOctetLengthButNotTheReportedOne)
{
    FakeDataSourceConfig::Get().m_onPopulateParameters = [](Orlek::DSI::IParameterManager& io_manager)
    {
        Orlek::DSI::IParameterSource* source = io_manager.RegisterParameter(1);
        source->SetSQLType(SQL_WCHAR);
        source->SetEncoding(Orlek::Support::ENC_UTF32_LE);
        source->SetLength(10);
        // The source still reports 10 * 2 = 20 octets, although each UTF-32 code unit takes four
        // bytes.
        EXPECT_EQ(20u, source->GetOctetLength());
    };
    FakeQueryExecutor executor(Orlek::Support::orlek_wstring("SELECT ?"));
    Ipd().PopulateParameters(&executor);
    // The record itself holds 10 * 4 = 40, so the two lengths must not be used for one another.
    EXPECT_EQ(40, Ipd().FindRecord(1)->GetMetadata()->GetOctetLength());
}

TEST_F(ParameterSourceTest, ExecutionSourcesGuardTheirDirection)
{
    SQLINTEGER value = 0;
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindParameter(1, SQL_PARAM_INPUT_OUTPUT, SQL_C_LONG, SQL_INTEGER, 0, 0,
                                                   &value, 0, nullptr));
    // The input source has to be made before the output one, because building the output source
    // clears the record's changed flag.
    std::unique_ptr<Orlek::ODBC::ExecuteParamSource> input(Ipd().MakeNewExecuteParamSource(1, true));
    EXPECT_TRUE(Ipd().FindRecord(1)->HasBindingChanged())
        << "an input/output parameter keeps it for its output";
    Orlek::ODBC::ExecuteParamSource output(Ipd().FindRecord(1), false, true);
    EXPECT_FALSE(Ipd().FindRecord(1)->HasBindingChanged()) << "cleared for the next execution";
    // 99 is a marker: it shows below that reading a null value leaves the length argument
    // untouched.
    std::uint32_t length = 99;
    EXPECT_THROW(output.GetInputData(length), Orlek::DSI::ReadFromOutputParamException);
    EXPECT_NE(nullptr, output.GetSqlDataForOutput());
    EXPECT_TRUE(output.WasSqlDataForOutputRequested());
    EXPECT_THROW(input->GetSqlDataForOutput(), Orlek::DSI::WriteToInputParamException);
    input->SetInputDefaultValue(true);
    // The call is the same as before, but once the value is a default the source answers with the
    // default's exception instead of the direction's.
    EXPECT_THROW(input->GetSqlDataForOutput(), Orlek::DSI::WriteToDefaultParamException);
    EXPECT_EQ(nullptr, input->GetInputData(length)) << "a null value";
    EXPECT_EQ(99u, length);
    input->SetPushedValue(true);
    // A pushed value has gone to the data source already, so there is nothing left to read here
    // and its length can no longer be set.
    EXPECT_THROW(input->GetInputSqlData(), Orlek::DSI::NoDataInputParamException);
    EXPECT_THROW(input->SetLength(3), Orlek::DSI::BadStateException);
    // The source keeps the flag it saw when it was made, even though the record's own flag has
    // since been cleared.
    EXPECT_TRUE(input->HasBindingChanged());
}

TEST_F(ParameterSourceTest, AnUnrecognisedNullableValueIsACallbackError)
{
    std::int16_t type = SQL_INTEGER;
    // No SQLBindParameter is needed: writing fields straight into record 1 is enough to make a
    // push source over it.
    Ipd().SetField(1, SQL_DESC_CONCISE_TYPE, &type, 0);
    // ODBC defines 0, 1 and 2 for nullability. The 7 is not noticed until IsNullable has to
    // interpret it.
    std::int16_t seven = 7;
    Ipd().SetField(1, SQL_DESC_NULLABLE, &seven, 0);
    std::unique_ptr<Orlek::ODBC::PushParamSource> source(Ipd().MakeNewPushParamSource(1));
    EXPECT_THROW(source->IsNullable(), Orlek::DSI::CallbackException);
    EXPECT_THROW(source->IsPushedValue(), Orlek::DSI::BadStateException);
    source->SetInputDefaultValue(true);
    EXPECT_THROW(source->GetInputSqlData(), Orlek::DSI::NoDataInputParamException);
}

}  // namespace
