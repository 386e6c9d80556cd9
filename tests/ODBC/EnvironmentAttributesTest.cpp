// Environment handles: attributes, the ODBC version rule and state E1.
#include "OdbcTestSupport.h"

#include "ODBC/Attributes/EnvironmentAttributes.h"
#include "fakes/DSI/FakeDataSource.h"

#include <sqlext.h>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

using OdbcTest::ReadDiagRec;
using Orlek::ODBC::EnvironmentAttributes;

namespace
{

// Each test makes calls on one fresh environment handle and then looks at the diagnostics left
// behind. No version has been declared at the start, and several tests depend on that.
class EnvironmentHandleTest : public OdbcTest::EnvironmentTest
{
protected:
    // Integer attributes travel in the pointer argument itself, and the length of 0 has no meaning
    // for them.
    SQLRETURN Set(SQLINTEGER in_attribute, std::uintptr_t in_value)
    {
        return Env().SQLSetEnvAttr(in_attribute, reinterpret_cast<SQLPOINTER>(in_value), 0);
    }

    // The value of a 32-bit attribute, or -1 when the read failed.
    std::int64_t Get(SQLINTEGER in_attribute)
    {
        // The start value would show up in a comparison if a read reported success without
        // writing. The unsigned 32-bit value is widened on return, so 0xFFFFFFFF comes back as
        // 4294967295 and cannot be confused with the -1 for failure.
        std::uint32_t value = 0xDEADBEEF;
        SQLINTEGER length = -1;
        if (SQL_SUCCESS != Env().SQLGetEnvAttr(in_attribute, &value, 0, &length))
        {
            return -1;
        }
        EXPECT_EQ(4, length);
        return value;
    }

    // The one record the last call left: its SQLSTATE and whether its text is the key's.
    void ExpectOneRecord(const char* in_state, const char* in_key)
    {
        // Reading record 2 as well proves that nothing else was posted. This works right after the
        // call in question, since the next call on the handle clears the records.
        const OdbcTest::DiagRecordRead read = ReadDiagRec(Diag(), 1);
        EXPECT_EQ(SQL_SUCCESS, read.m_result);
        EXPECT_EQ(in_state, read.m_state);
        EXPECT_EQ(MessageFor(in_key), read.m_text);
        EXPECT_EQ(SQL_NO_DATA, ReadDiagRec(Diag(), 2).m_result);
    }
};

}  // namespace

TEST_F(EnvironmentHandleTest, TheODBCVersionComesFirst)
{
    // The version can be read before it is declared and is then 3, but that default does not count
    // as a declaration: the other attributes still answer with a sequence error.
    EXPECT_EQ(3, Get(SQL_ATTR_ODBC_VERSION));
    EXPECT_EQ(-1, Get(SQL_ATTR_CONNECTION_POOLING));
    ExpectOneRecord("HY010", "FuncSeqErr");
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_CP_MATCH, 1));
    ExpectOneRecord("HY010", "FuncSeqErr");

    EXPECT_EQ(SQL_SUCCESS, Set(SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3));
    EXPECT_EQ(SQL_NO_DATA, ReadDiagRec(Diag(), 1).m_result);
    EXPECT_EQ(0, Get(SQL_ATTR_CONNECTION_POOLING));
    EXPECT_EQ(0, Get(SQL_ATTR_CP_MATCH));
    // All 32 bits survive the round trip, and the value is not limited to the ones ODBC names for
    // this attribute.
    EXPECT_EQ(SQL_SUCCESS, Set(SQL_ATTR_CP_MATCH, 0xFFFFFFFFu));
    EXPECT_EQ(0xFFFFFFFFu, Get(SQL_ATTR_CP_MATCH));
    EXPECT_EQ(1, Get(SQL_ATTR_OUTPUT_NTS));
}

TEST_F(EnvironmentHandleTest, UnknownVersionsAndUnsettableAttributesAreRefused)
{
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_ODBC_VERSION, 4));
    ExpectOneRecord("HY024", "InvalidAttrVal");
    EXPECT_EQ(3, Get(SQL_ATTR_ODBC_VERSION));
    // Fails because a refused version is no declaration, so the handle is still waiting for one.
    EXPECT_EQ(-1, Get(SQL_ATTR_CP_MATCH));

    EXPECT_EQ(SQL_SUCCESS, Set(SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3_80));
    EXPECT_EQ(380, Get(SQL_ATTR_ODBC_VERSION));
    // With a version declared, the error now concerns the attribute itself. 203 and the Unicode
    // type can be read, yet setting them gives the same record as the unknown 12345.
    EXPECT_EQ(SQL_ERROR, Set(203, 1));
    ExpectOneRecord("HY000", "CannotFindAttrType");
    EXPECT_EQ(SQL_ERROR, Set(EnvironmentAttributes::DRIVER_UNICODE_TYPE_ATTR, 2));
    ExpectOneRecord("HY000", "CannotFindAttrType");
    EXPECT_EQ(SQL_ERROR, Set(12345, 2));
    ExpectOneRecord("HY000", "CannotFindAttrType");
    // The data source refuses output without terminators.
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_OUTPUT_NTS, SQL_FALSE));
    EXPECT_EQ(1, Get(SQL_ATTR_OUTPUT_NTS));
}

TEST_F(EnvironmentHandleTest, TextAttributesAndTheDriverManagersEncoding)
{
    ASSERT_EQ(SQL_SUCCESS, Set(SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3));
    // The value depends on the driver manager in use: 1 under unixODBC, otherwise 3.
    EXPECT_EQ(OdbcTest::IsUnixODBC() ? 1 : 3, Get(EnvironmentAttributes::DRIVER_UNICODE_TYPE_ATTR));

    OdbcTest::WideBuffer buffer(4);
    SQLINTEGER length = -1;
    EXPECT_EQ(SQL_SUCCESS,
              Env().SQLGetEnvAttr(203, buffer.Data(), static_cast<SQLINTEGER>(buffer.ByteSize()), &length));
    // The start value of -1 shows that the length was really written. It leaves out the
    // terminator, so an empty text has length 0.
    EXPECT_EQ(0, length);
    EXPECT_EQ("", buffer.Text());

    // Neither stored nor forwarded: nothing to return.
    EXPECT_EQ(SQL_NO_DATA, Env().SQLGetEnvAttr(12345, buffer.Data(), 0, &length));
    EXPECT_EQ(SQL_NO_DATA, ReadDiagRec(Diag(), 1).m_result);
}

TEST_F(EnvironmentHandleTest, ODBC2MakesTheDiagnosticsODBC2)
{
    ASSERT_EQ(SQL_SUCCESS, Set(SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC2));
    EXPECT_EQ(2, Get(SQL_ATTR_ODBC_VERSION));
    EXPECT_FALSE(Diag().IsAtLeastODBCVersion(SQL_OV_ODBC3));
    // The refusal that reads as HY000 under ODBC 3 appears here as S1000.
    EXPECT_EQ(SQL_ERROR, Set(203, 1));
    EXPECT_EQ("S1000", ReadDiagRec(Diag(), 1).m_state);
}

TEST_F(EnvironmentHandleTest, StateE1RefusesWhatNeedsAConnection)
{
    // 55 is a marker: both refused allocations must leave the caller's handle as it was.
    SQLHANDLE handle = reinterpret_cast<SQLHANDLE>(55);
    EXPECT_EQ(SQL_ERROR, Env().SQLAllocHandle(SQL_HANDLE_STMT, m_env, &handle));
    ExpectOneRecord("HY000", "AllocNonConnInEnv");
    EXPECT_EQ(SQL_ERROR, Env().SQLAllocHandle(SQL_HANDLE_DESC, m_env, &handle));
    ExpectOneRecord("HY000", "AllocNonConnInEnv");
    EXPECT_EQ(reinterpret_cast<SQLHANDLE>(55), handle);

    EXPECT_EQ(SQL_ERROR, Env().SQLFreeHandle(SQL_HANDLE_DBC, reinterpret_cast<SQLHANDLE>(2)));
    ExpectOneRecord("HY000", "InvalidFreeHandleOperationInEnvAllocState");

    // Ending a transaction fails here without a record, unlike the refusals above, so the return
    // code is all the caller gets.
    EXPECT_EQ(SQL_ERROR, Env().SQLEndTran(SQL_COMMIT));
    EXPECT_EQ(SQL_NO_DATA, ReadDiagRec(Diag(), 1).m_result);
    EXPECT_EQ(SQL_ERROR, Env().SQLEndTran(SQL_ROLLBACK));
    EXPECT_EQ(SQL_NO_DATA, ReadDiagRec(Diag(), 1).m_result);

    // Attributes may still be set in E1.
    EXPECT_EQ(SQL_SUCCESS, Set(SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3));
}

TEST_F(EnvironmentHandleTest, EachCallStartsWithEmptyDiagnostics)
{
    // Fails because no version is declared, which leaves a record for the next call to clear.
    // Reading that record does not remove it; the successful Get does.
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_CP_MATCH, 1));
    EXPECT_EQ(SQL_SUCCESS, ReadDiagRec(Diag(), 1).m_result);
    EXPECT_EQ(3, Get(SQL_ATTR_ODBC_VERSION));
    EXPECT_EQ(SQL_NO_DATA, ReadDiagRec(Diag(), 1).m_result);
}

TEST_F(EnvironmentHandleTest, WarningsTurnSuccessIntoSuccessWithInfo)
{
    ASSERT_EQ(SQL_SUCCESS, Set(SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3));
    // 203 is an empty text: a buffer of zero bytes cannot even hold the terminator.
    OdbcTest::WideBuffer buffer(1);
    SQLINTEGER length = -1;
    // The same attribute read into a buffer of four characters gives plain SQL_SUCCESS. Here the
    // lost terminator posts a warning, and the warning alone changes the return code.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Env().SQLGetEnvAttr(203, buffer.Data(), 0, &length));
    EXPECT_EQ("01004", ReadDiagRec(Diag(), 1).m_state);
}

TEST_F(EnvironmentHandleTest, DataSourceFailuresBecomeOneRecord)
{
    using Orlek::DSI::Fake::FakeDataSourceConfig;
    // The exception leaves the data source in the middle of the call. It must not reach the caller
    // and becomes a general error with the exception's text as its parameter.
    FakeDataSourceConfig::Get().m_onSetEnvironmentProperty = [](Orlek::DSI::DSIEnvPropertyKey)
    { throw std::runtime_error("version store broke"); };
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3));
    const OdbcTest::DiagRecordRead general = ReadDiagRec(Diag(), 1);
    EXPECT_EQ("HY000", general.m_state);
    EXPECT_EQ(MessageFor("GenErr1", {"version store broke"}), general.m_text);
    // The version was not declared.
    EXPECT_EQ(-1, Get(SQL_ATTR_CP_MATCH));

    // Running out of memory has a state and a message of its own, HY001, instead of the general
    // error.
    FakeDataSourceConfig::Get().m_onSetEnvironmentProperty = [](Orlek::DSI::DSIEnvPropertyKey)
    { throw std::bad_alloc(); };
    EXPECT_EQ(SQL_ERROR, Set(SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3));
    ExpectOneRecord("HY001", "MemAllocErr");

    // Two failed attempts have not spoiled the handle: the same call now succeeds, and CP_MATCH
    // can be read.
    FakeDataSourceConfig::Get().m_onSetEnvironmentProperty = nullptr;
    EXPECT_EQ(SQL_SUCCESS, Set(SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3));
    EXPECT_EQ(0, Get(SQL_ATTR_CP_MATCH));
}
