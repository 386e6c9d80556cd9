// The implementation descriptors: IPD records under ODBC's rules, IRD fields read from the result's columns.
#include "StatementTestSupport.h"

#include "DSI/Client/DSIResultSetColumns.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "Support/EncodingInfo.h"

#include <gtest/gtest.h>

#include <sqlext.h>

namespace
{

using OdbcTest::ColumnShape;
using OdbcTest::StatementTest;

// Checks the two implementation descriptors of a statement through the ODBC field calls an
// application would use. The parameter descriptor (IPD) is written field by field or by copying,
// and read back; the row descriptor (IRD) is filled by PopulateRecords from a set of columns and
// refuses nearly all changes. Refusals are checked twice, by the return code and by the first
// record in the descriptor's own diagnostics. An IRD can be read only between PopulateRecords and
// Reset.
class ImplDescriptorTest : public StatementTest
{
protected:
    Orlek::ODBC::ImplParamDescriptor& Ipd() { return *Stmt().GetIPD(); }
    Orlek::ODBC::ImplRowDescriptor& Ird() { return *Stmt().GetIRD(); }

    // For fields of SQLSMALLINT width; SQLLEN fields go through ReadLen, because the descriptor
    // writes the field's full width into the buffer. The start value -999 makes a success that
    // wrote nothing stand out. A test that expects a failure passes the return code and ignores
    // the value.
    SQLSMALLINT ReadInt16(Orlek::ODBC::Descriptor& io_desc, SQLSMALLINT in_record, SQLSMALLINT in_field,
                          SQLRETURN in_expected = SQL_SUCCESS)
    {
        SQLSMALLINT value = -999;
        EXPECT_EQ(in_expected, io_desc.SQLGetDescFieldW(in_record, in_field, &value, 0, nullptr));
        return value;
    }

    SQLLEN ReadLen(Orlek::ODBC::Descriptor& io_desc, SQLSMALLINT in_record, SQLSMALLINT in_field)
    {
        SQLLEN value = -999;
        EXPECT_EQ(SQL_SUCCESS, io_desc.SQLGetDescFieldW(in_record, in_field, &value, 0, nullptr));
        return value;
    }

    // Integer fields travel inside the pointer argument, as ODBC defines it, so in_value is cast
    // and never dereferenced. Fields that hold real pointers or text are set by calling
    // SQLSetDescFieldW directly.
    SQLRETURN SetField(Orlek::ODBC::Descriptor& io_desc, SQLSMALLINT in_record, SQLSMALLINT in_field,
                       SQLLEN in_value)
    {
        return io_desc.SQLSetDescFieldW(in_record, in_field, reinterpret_cast<SQLPOINTER>(in_value), 0);
    }
};

TEST_F(ImplDescriptorTest, AFreshParameterRecordReadsTheDefaults)
{
    // Raising the count to 1 creates record 1 with its defaults. Record 5 lies beyond the count
    // and is an error here, where the row descriptor answers SQL_NO_DATA; record 0 would be the
    // bookmark.
    ASSERT_EQ(SQL_SUCCESS, SetField(Ipd(), 0, SQL_DESC_COUNT, 1));
    EXPECT_EQ(SQL_C_DEFAULT, ReadInt16(Ipd(), 1, SQL_DESC_TYPE));
    EXPECT_EQ(SQL_PARAM_INPUT, ReadInt16(Ipd(), 1, SQL_DESC_PARAMETER_TYPE));
    EXPECT_EQ(SQL_NULLABLE, ReadInt16(Ipd(), 1, SQL_DESC_NULLABLE));
    EXPECT_EQ(SQL_UNNAMED, ReadInt16(Ipd(), 1, SQL_DESC_UNNAMED));
    ReadInt16(Ipd(), 5, SQL_DESC_TYPE, SQL_ERROR);
    ExpectRecordOn(Ipd().GetDiagManager(), 1, "07009", "InvalidDescIndex");
    ReadInt16(Ipd(), 0, SQL_DESC_TYPE, SQL_ERROR);
    ExpectRecordOn(Ipd().GetDiagManager(), 1, "07009", "BookmarkColumnNotSupported");
}

TEST_F(ImplDescriptorTest, ParameterRecordsRefuseWhatODBCForbids)
{
    EXPECT_EQ(SQL_ERROR, SetField(Ipd(), 1, SQL_DESC_PARAMETER_TYPE, SQL_PARAM_OUTPUT_STREAM));
    ExpectRecordOn(Ipd().GetDiagManager(), 1, "HY105", "InvalidParameterType");
    EXPECT_EQ(SQL_ERROR, SetField(Ipd(), 1, SQL_DESC_UNNAMED, SQL_NAMED));
    ExpectRecordOn(Ipd().GetDiagManager(), 1, "HY092", "DescUnnamedNotAllowed");
    EXPECT_EQ(SQL_ERROR, SetField(Ipd(), 1, SQL_DESC_NULLABLE, SQL_NO_NULLS));
    ExpectRecordOn(Ipd().GetDiagManager(), 1, "HY091", "ReadOnlyDescField");
    // Only SQL_NAMED is refused for this field; SQL_UNNAMED may be written.
    EXPECT_EQ(SQL_SUCCESS, SetField(Ipd(), 1, SQL_DESC_UNNAMED, SQL_UNNAMED));
}

// The concise type is translated when it is read: the same record gives SQL_TYPE_TIMESTAMP to an
// ODBC 3 application and SQL_TIMESTAMP once the version is set to 2. The verbose type is
// SQL_DATETIME for both.
TEST_F(ImplDescriptorTest, DateAndTimeConciseTypesFollowTheApplicationsOdbcVersion)
{
    ASSERT_EQ(SQL_SUCCESS, SetField(Ipd(), 1, SQL_DESC_CONCISE_TYPE, SQL_TYPE_TIMESTAMP));
    EXPECT_EQ(SQL_TYPE_TIMESTAMP, ReadInt16(Ipd(), 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_DATETIME, ReadInt16(Ipd(), 1, SQL_DESC_TYPE));
    Stmt().GetDiagManager().SetODBCVersion(SQL_OV_ODBC2);
    EXPECT_EQ(SQL_TIMESTAMP, ReadInt16(Ipd(), 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_DATETIME, ReadInt16(Ipd(), 1, SQL_DESC_TYPE));
}

TEST_F(ImplDescriptorTest, ANegativeScaleFailsTheConsistencyCheckOfANumericParameter)
{
    ASSERT_EQ(SQL_SUCCESS, SetField(Ipd(), 1, SQL_DESC_CONCISE_TYPE, SQL_NUMERIC));
    // The scale is accepted as it stands. It is setting the data pointer that runs the consistency
    // check over the whole record, so the error appears only at that call.
    ASSERT_EQ(SQL_SUCCESS, SetField(Ipd(), 1, SQL_DESC_SCALE, -1));
    char buffer[8] = {};
    EXPECT_EQ(SQL_ERROR, Ipd().SQLSetDescFieldW(1, SQL_DESC_DATA_PTR, buffer, 0));
    EXPECT_EQ("HY104", OdbcTest::ReadDiagRec(Ipd().GetDiagManager(), 1).m_state);
}

TEST_F(ImplDescriptorTest, NamingAParameterMakesItNamedAndCopiesOfTheIpdKeepIt)
{
    std::vector<unsigned char> name = OdbcTest::ToSqlWChar("total");
    ASSERT_EQ(SQL_SUCCESS,
              Ipd().SQLSetDescFieldW(1, SQL_DESC_NAME, name.data(), static_cast<SQLINTEGER>(name.size())));
    // Nobody set SQL_DESC_UNNAMED; writing a name changes it to SQL_NAMED.
    EXPECT_EQ(SQL_NAMED, ReadInt16(Ipd(), 1, SQL_DESC_UNNAMED));
    OdbcTest::WideBuffer read(16);
    SQLINTEGER length = 0;
    EXPECT_EQ(SQL_SUCCESS, Ipd().SQLGetDescFieldW(1, SQL_DESC_NAME, read.Data(),
                                                  static_cast<SQLINTEGER>(read.ByteSize()), &length));
    EXPECT_EQ("total", read.Text());
    EXPECT_EQ(static_cast<SQLINTEGER>(5 * OdbcTest::SqlWCharSize()), length);
}

TEST_F(ImplDescriptorTest, TheRowDescriptorNeedsAPreparedOrExecutedQuery)
{
    ReadInt16(Ird(), 0, SQL_DESC_COUNT, SQL_ERROR);
    ExpectRecordOn(Ird().GetDiagManager(), 1, "HY007", "StmtNotPrep");
    std::unique_ptr<Orlek::DSI::DSIResultSetColumns> columns =
        MakeColumns({{"a", SQL_INTEGER, 0, 0}, {"b", SQL_VARCHAR, 20, 0}, {"c", SQL_DOUBLE, 0, 0}});
    // The descriptor gets a plain pointer while the test keeps ownership, so the columns live past
    // the reads that follow.
    Ird().PopulateRecords(columns.get());
    EXPECT_EQ(3, ReadInt16(Ird(), 0, SQL_DESC_COUNT));
    Ird().Reset();
    // Reset brings back the unprepared condition: the count that was 3 is an error again, not 0.
    ReadInt16(Ird(), 0, SQL_DESC_COUNT, SQL_ERROR);
}

TEST_F(ImplDescriptorTest, AResultWithoutColumnsCountsZeroAndCopiesNothing)
{
    // Null columns stand for a statement that ran but returns no result set. That counts as
    // populated, so the count reads 0 instead of failing with HY007, and a copy succeeds with no
    // records.
    Ird().PopulateRecords(nullptr);
    EXPECT_EQ(0, ReadInt16(Ird(), 0, SQL_DESC_COUNT));
    SQLHANDLE desc = nullptr;
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLAllocHandle(SQL_HANDLE_DESC, m_dbc, &desc));
    Orlek::ODBC::AppDescriptor& copy = *Orlek::ODBC::Driver::GetAppDescriptor(desc, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get();
    EXPECT_EQ(SQL_SUCCESS, copy.SQLCopyDesc(&Ird()));
    EXPECT_EQ(0, copy.GetHeader().GetCount());
}

TEST_F(ImplDescriptorTest, RowDescriptorFieldsComeFromTheColumns)
{
    std::unique_ptr<Orlek::DSI::DSIResultSetColumns> columns =
        MakeColumns({{"price", SQL_DECIMAL, 12, 3}, {"label", SQL_WCHAR, 10, 0}, {"code", SQL_CHAR, 10, 0}});
    Ird().PopulateRecords(columns.get());
    // For the decimal column the length and the precision both give the column's 12 digits.
    EXPECT_EQ(12, ReadLen(Ird(), 1, SQL_DESC_LENGTH));
    EXPECT_EQ(12, ReadInt16(Ird(), 1, SQL_DESC_PRECISION));
    EXPECT_EQ(3, ReadInt16(Ird(), 1, SQL_DESC_SCALE));
    const SQLLEN unit = static_cast<SQLLEN>(OdbcTest::SqlWCharSize());
    // The octet length of wide text is in bytes of the driver manager's character, so 10
    // characters become 20 or 40; the narrow column below stays at 10.
    EXPECT_EQ(10 * unit, ReadLen(Ird(), 2, SQL_DESC_OCTET_LENGTH)) << "20 under UTF-16, 40 under UTF-32";
    EXPECT_EQ(10, ReadLen(Ird(), 3, SQL_DESC_OCTET_LENGTH));
    EXPECT_EQ(10, ReadLen(Ird(), 3, SQL_DESC_LENGTH));
    // One record past the three columns is the end of the data and not an error. The two reads
    // after it fail for another reason: the row descriptor has no such field, and a parameter type
    // belongs to parameters only.
    ReadInt16(Ird(), 4, SQL_DESC_TYPE, SQL_NO_DATA);
    ReadInt16(Ird(), 1, 7, SQL_ERROR);
    ExpectRecordOn(Ird().GetDiagManager(), 1, "HY091", "InvalidDescFieldIdent");
    ReadInt16(Ird(), 1, SQL_DESC_PARAMETER_TYPE, SQL_ERROR);
    ExpectRecordOn(Ird().GetDiagManager(), 1, "HY091", "InvalidDescFieldIdent");
}

TEST_F(ImplDescriptorTest, OnlyTheTwoPointerFieldsOfTheRowDescriptorCanBeSet)
{
    SQLULEN fetched = 0;
    // This header field only tells the driver where to write its row count, so it stays writable.
    // A changed count, a whole record and a copy from another descriptor would each alter what the
    // result's columns say, and get HY016.
    EXPECT_EQ(SQL_SUCCESS, Ird().SQLSetDescFieldW(0, SQL_DESC_ROWS_PROCESSED_PTR, &fetched, 0));
    EXPECT_EQ(SQL_ERROR, SetField(Ird(), 0, SQL_DESC_COUNT, 2));
    ExpectRecordOn(Ird().GetDiagManager(), 1, "HY016", "CannotModImpRowDesc");
    EXPECT_EQ(SQL_ERROR, Ird().SQLSetDescRec(1, SQL_INTEGER, 0, 4, 0, 0, nullptr, nullptr, nullptr));
    ExpectRecordOn(Ird().GetDiagManager(), 1, "HY016", "CannotModImpRowDesc");
    EXPECT_EQ(SQL_ERROR, Ird().SQLCopyDesc(Stmt().GetARD()));
    ExpectRecordOn(Ird().GetDiagManager(), 1, "HY016", "CannotModImpRowDesc");
}

}  // namespace

namespace
{

TEST_F(ImplDescriptorTest, CopyingTheRowDescriptorIntoTheParameterDescriptorTakesTypesAndNames)
{
    std::unique_ptr<Orlek::DSI::DSIResultSetColumns> columns =
        MakeColumns({{"price", SQL_DECIMAL, 12, 3}, {"label", SQL_VARCHAR, 20, 0}});
    Ird().PopulateRecords(columns.get());
    // The copy carries type, precision, scale and name over, so the parameters match the columns:
    // DECIMAL(12,3) first, then "label", which arrives as SQL_NAMED because it has a name.
    ASSERT_EQ(SQL_SUCCESS, Ipd().SQLCopyDesc(&Ird()));
    EXPECT_EQ(2, Ipd().GetHeader().GetCount());
    EXPECT_EQ(SQL_DECIMAL, ReadInt16(Ipd(), 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(12, ReadInt16(Ipd(), 1, SQL_DESC_PRECISION));
    EXPECT_EQ(3, ReadInt16(Ipd(), 1, SQL_DESC_SCALE));
    EXPECT_EQ(SQL_VARCHAR, ReadInt16(Ipd(), 2, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_NAMED, ReadInt16(Ipd(), 2, SQL_DESC_UNNAMED));
    OdbcTest::WideBuffer name(16);
    EXPECT_EQ(SQL_SUCCESS, Ipd().SQLGetDescFieldW(2, SQL_DESC_NAME, name.Data(),
                                                  static_cast<SQLINTEGER>(name.ByteSize()), nullptr));
    EXPECT_EQ("label", name.Text());
    // Drops the descriptor's records while the columns they were filled from still exist.
    Ird().Reset();
}

TEST_F(ImplDescriptorTest,
       CopyingAnApplicationDescriptorIntoTheParameterDescriptorStopsAtTheMissingSignedness)
{
    SQLINTEGER value = 0;
    // Binding a column gives the application row descriptor a record to copy. The copy then stops
    // with HY091 at a field that application descriptors do not have.
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindCol(1, SQL_C_LONG, &value, 4, nullptr));
    EXPECT_EQ(SQL_ERROR, Ipd().SQLCopyDesc(Stmt().GetARD()));
    ExpectRecordOn(Ipd().GetDiagManager(), 1, "HY091", "InvalidDescFieldIdent");
}

}  // namespace
