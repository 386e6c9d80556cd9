// Descriptors and statement attributes through the exported interface: fields, records, explicit ones,
// copies.
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <string>

using namespace InterfaceTest;

namespace
{

// These tests drive a connected statement through the exported ODBC calls and check that what goes
// in by one route comes back by another. A typical path sets a value through a statement
// attribute, a binding or a descriptor field, fetches the descriptor handle from the statement,
// and reads the field back from it. The setters return the raw result so that a test can expect a
// refusal, while the getters check the result themselves. A SQLSTATE has to be read straight after
// the call that failed, because the next ordinary call on the same handle discards its records.
class DescriptorInterfaceTest : public ConnectedStatementTest
{
protected:
    // A null in_stmt means the fixture's own statement. The check does not stop the test, so after
    // a failed call that wrote nothing the caller goes on with SQL_NULL_HDESC.
    SQLHDESC Descriptor(SQLINTEGER in_attribute, SQLHSTMT in_stmt = SQL_NULL_HSTMT)
    {
        SQLHDESC desc = SQL_NULL_HDESC;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr((SQL_NULL_HSTMT == in_stmt) ? m_stmt : in_stmt,
                                                    in_attribute, &desc, 0, nullptr));
        return desc;
    }

    // Use this for fields that ODBC defines as 16-bit, since the call writes the field's own width
    // through the pointer. A result of -999 means nothing was written. Pass in_expected to probe a
    // record that should not exist.
    static SQLSMALLINT ReadInt16(SQLHDESC in_desc, SQLSMALLINT in_record, SQLSMALLINT in_field,
                                 SQLRETURN in_expected = SQL_SUCCESS)
    {
        SQLSMALLINT value = -999;
        EXPECT_EQ(in_expected, Api().SQLGetDescField(in_desc, in_record, in_field, &value, 0, nullptr))
            << "field " << in_field << " of record " << in_record;
        return value;
    }

    // Counterpart of ReadInt16 for SQLLEN-wide fields. A 16-bit field read here would overwrite
    // just part of the -999 and return a meaningless number.
    static SQLLEN ReadLen(SQLHDESC in_desc, SQLSMALLINT in_record, SQLSMALLINT in_field)
    {
        SQLLEN value = -999;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLGetDescField(in_desc, in_record, in_field, &value, 0, nullptr));
        return value;
    }

    // An integer field travels in the pointer argument itself, not behind an address, hence the
    // cast.
    static SQLRETURN SetField(SQLHDESC in_desc, SQLSMALLINT in_record, SQLSMALLINT in_field, SQLLEN in_value)
    {
        return Api().SQLSetDescField(in_desc, in_record, in_field, reinterpret_cast<SQLPOINTER>(in_value), 0);
    }

    // The state of the first record, which the driver posted (not the manager).
    static std::string StateOn(SQLSMALLINT in_type, SQLHANDLE in_handle)
    {
        const DiagRecord record = ReadDiagRec(in_type, in_handle);
        // Requires the tag at position 0. A message without it gives npos, which differs from 0 as
        // well, so a record posted by a driver manager fails here even when its state matches.
        EXPECT_EQ(0u, record.m_message.find("[Orlek]")) << record.m_message;
        return record.m_state;
    }

    // Leaves out the check of the message prefix, for calls that a driver manager answers before
    // the driver sees them.
    static std::string ManagerStateOn(SQLSMALLINT in_type, SQLHANDLE in_handle)
    {
        return ReadDiagRec(in_type, in_handle).m_state;
    }

    // Suits attributes of SQLULEN width, including pointers read as numbers. The odd starting
    // value shows up if the call succeeds without writing.
    SQLULEN ReadAttr(SQLINTEGER in_attribute)
    {
        SQLULEN value = 12345;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(m_stmt, in_attribute, &value, 0, nullptr))
            << "attribute " << in_attribute;
        return value;
    }

    // The value is passed in place of a pointer, so a buffer address cast to SQLULEN goes through
    // the same way as a number.
    SQLRETURN SetAttr(SQLINTEGER in_attribute, SQLULEN in_value)
    {
        return Api().SQLSetStmtAttr(m_stmt, in_attribute, reinterpret_cast<SQLPOINTER>(in_value), 0);
    }
};

TEST_F(DescriptorInterfaceTest, ANewStatementReadsTheForwardOnlyReadOnlyDefaults)
{
    struct Case
    {
        SQLINTEGER m_attribute;
        SQLULEN m_value;
    };
    const Case cases[] = {
        {SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_FORWARD_ONLY},
        {SQL_ATTR_CONCURRENCY, SQL_CONCUR_READ_ONLY},
        {SQL_ROWSET_SIZE, 1},
        {SQL_ATTR_USE_BOOKMARKS, SQL_UB_OFF},
        {SQL_ATTR_CURSOR_SENSITIVITY, SQL_UNSPECIFIED},
        {SQL_ATTR_METADATA_ID, SQL_FALSE},
        {SQL_ATTR_ENABLE_AUTO_IPD, SQL_TRUE},
        {SQL_ATTR_ROW_ARRAY_SIZE, 1},
        {SQL_ATTR_PARAMSET_SIZE, 1},
    };
    for (const Case& c : cases)
    {
        // A mismatch does not end the loop, so one run reports each wrong default by its attribute
        // number.
        EXPECT_EQ(c.m_value, ReadAttr(c.m_attribute)) << "attribute " << c.m_attribute;
    }
}

TEST_F(DescriptorInterfaceTest, RefusedAndSubstitutedAttributeValues)
{
    // An unsupported cursor type is replaced rather than refused: the call succeeds with a
    // warning, and the read below shows the substitute now in force.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SetAttr(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_STATIC));
    EXPECT_EQ("01S02", StateOn(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ(static_cast<SQLULEN>(SQL_CURSOR_FORWARD_ONLY), ReadAttr(SQL_ATTR_CURSOR_TYPE));
    // Concurrency takes the other path: the value is refused with an error and nothing is put in
    // its place.
    EXPECT_EQ(SQL_ERROR, SetAttr(SQL_ATTR_CONCURRENCY, SQL_CONCUR_LOCK));
    EXPECT_EQ("HY024", StateOn(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ(SQL_ERROR, SetAttr(SQL_ATTR_NOSCAN, 2));
    // unixODBC knows the values of SQL_ATTR_NOSCAN and refuses 2 itself.
    EXPECT_EQ("HY024", ("unixODBC" == ManagerName()) ? ManagerStateOn(SQL_HANDLE_STMT, m_stmt)
                                                     : StateOn(SQL_HANDLE_STMT, m_stmt));
    // 4294967296 is 2^32, one more than 32 unsigned bits can hold. The value is lowered to
    // 4294967295 with a warning instead of wrapping to 0, which for this attribute would mean no
    // limit.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SetAttr(SQL_ATTR_MAX_LENGTH, 4294967296ULL));
    EXPECT_EQ("01S02", StateOn(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ(4294967295ULL, ReadAttr(SQL_ATTR_MAX_LENGTH));
}

TEST_F(DescriptorInterfaceTest, AnUnknownAttributeIsRefusedWithItsNumber)
{
    SQLULEN value = 0;
    EXPECT_EQ(SQL_ERROR, Api().SQLGetStmtAttr(m_stmt, 8, &value, 0, nullptr));
    // The whole record is read because both the state and the text are checked.
    const DiagRecord record = ReadDiagRec(SQL_HANDLE_STMT, m_stmt);
    EXPECT_EQ("HY092", record.m_state);
    EXPECT_NE(std::string::npos, record.m_message.find('8')) << record.m_message;
}

// The rowset size of SQLExtendedFetch and the row array size of SQLFetch are two attributes.
TEST_F(DescriptorInterfaceTest, TheRowsetSizeAndTheRowArraySizeAreKeptApart)
{
    ASSERT_EQ(SQL_SUCCESS, SetAttr(SQL_ROWSET_SIZE, 5));
    EXPECT_EQ(5u, ReadAttr(SQL_ROWSET_SIZE));
    // Still the default of 1, so setting the rowset size to 5 did not leak into the other
    // attribute.
    EXPECT_EQ(1u, ReadAttr(SQL_ATTR_ROW_ARRAY_SIZE));
    ASSERT_EQ(SQL_SUCCESS, SetAttr(SQL_ATTR_ROW_ARRAY_SIZE, 10));
    EXPECT_EQ(5u, ReadAttr(SQL_ROWSET_SIZE));
    // The reverse check reads the new size from the header (record 0) of the application row
    // descriptor, where this attribute is kept.
    EXPECT_EQ(10, ReadLen(Descriptor(SQL_ATTR_APP_ROW_DESC), 0, SQL_DESC_ARRAY_SIZE));
}

// Array sizes, bind types, offsets and status pointers are fields of the
// descriptor headers: set on one side, they read back on the other.
TEST_F(DescriptorInterfaceTest, ArrayAndPointerAttributesAreDescriptorHeaderFields)
{
    // unixODBC answers HY007 itself for any field of the row descriptor of a statement not yet prepared.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(m_stmt, Text("UPDATE"), SQL_NTS));
    // No row is fetched and no parameter set is run here, so these locals are never filled; they
    // just supply distinct addresses to store and compare.
    SQLUSMALLINT statuses[4] = {};
    SQLULEN processed = 0;
    SQLLEN offset = 0;
    // m_value holds either a number or an address. m_reset is written back through the descriptor,
    // and its default of 0 also clears a pointer attribute, so the statement is not left pointing
    // at this test's locals.
    struct Case
    {
        SQLINTEGER m_attribute;
        SQLINTEGER m_descriptor;
        SQLSMALLINT m_field;
        SQLULEN m_value;
        SQLULEN m_reset = 0;  // set on the descriptor afterwards: a rowset has at least one row
    };
    const Case cases[] = {
        {SQL_ATTR_ROW_ARRAY_SIZE, SQL_ATTR_APP_ROW_DESC, SQL_DESC_ARRAY_SIZE, 10, 1},
        {SQL_ATTR_ROW_BIND_TYPE, SQL_ATTR_APP_ROW_DESC, SQL_DESC_BIND_TYPE, 24},
        {SQL_ATTR_ROW_BIND_OFFSET_PTR, SQL_ATTR_APP_ROW_DESC, SQL_DESC_BIND_OFFSET_PTR,
         reinterpret_cast<SQLULEN>(&offset)},
        {SQL_ATTR_ROW_STATUS_PTR, SQL_ATTR_IMP_ROW_DESC, SQL_DESC_ARRAY_STATUS_PTR,
         reinterpret_cast<SQLULEN>(statuses)},
        {SQL_ATTR_ROWS_FETCHED_PTR, SQL_ATTR_IMP_ROW_DESC, SQL_DESC_ROWS_PROCESSED_PTR,
         reinterpret_cast<SQLULEN>(&processed)},
        {SQL_ATTR_PARAMSET_SIZE, SQL_ATTR_APP_PARAM_DESC, SQL_DESC_ARRAY_SIZE, 4},
        {SQL_ATTR_PARAM_OPERATION_PTR, SQL_ATTR_APP_PARAM_DESC, SQL_DESC_ARRAY_STATUS_PTR,
         reinterpret_cast<SQLULEN>(statuses)},
        {SQL_ATTR_PARAM_STATUS_PTR, SQL_ATTR_IMP_PARAM_DESC, SQL_DESC_ARRAY_STATUS_PTR,
         reinterpret_cast<SQLULEN>(statuses)},
        {SQL_ATTR_PARAMS_PROCESSED_PTR, SQL_ATTR_IMP_PARAM_DESC, SQL_DESC_ROWS_PROCESSED_PTR,
         reinterpret_cast<SQLULEN>(&processed)},
    };
    // For the first case, 10 goes in through the attribute and is read as 10 from the header; then
    // 1 goes in through the header and is read as 1 from the attribute.
    for (const Case& c : cases)
    {
        SCOPED_TRACE("attribute " + std::to_string(c.m_attribute));
        const SQLHDESC desc = Descriptor(c.m_descriptor);
        ASSERT_EQ(SQL_SUCCESS, SetAttr(c.m_attribute, c.m_value));
        // Must start at zero: the bind type is written in 32 bits, so on a 64-bit little-endian
        // build the upper half keeps this initial value and 24 still compares equal.
        SQLULEN read = 0;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLGetDescField(desc, 0, c.m_field, &read, sizeof(read), nullptr));
        EXPECT_EQ(c.m_value, read);
        ASSERT_EQ(SQL_SUCCESS,
                  Api().SQLSetDescField(desc, 0, c.m_field, reinterpret_cast<SQLPOINTER>(c.m_reset), 0));
        EXPECT_EQ(c.m_reset, ReadAttr(c.m_attribute)) << "a field set on the descriptor reads through the attribute";
    }
}

TEST_F(DescriptorInterfaceTest, BindingColumnThreeLeavesDefaultRecordsBelowIt)
{
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 3, SQL_C_LONG, &value, 0, &indicator));
    const SQLHDESC ard = Descriptor(SQL_ATTR_APP_ROW_DESC);
    // The count is the highest record number, not the number of bound columns: one binding at
    // column 3 gives 3.
    EXPECT_EQ(3, ReadInt16(ard, 0, SQL_DESC_COUNT));
    EXPECT_EQ(SQL_C_LONG, ReadInt16(ard, 3, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_C_DEFAULT, ReadInt16(ard, 2, SQL_DESC_CONCISE_TYPE));
    // Record 4 lies past the count, which is answered with SQL_NO_DATA rather than an error. The
    // check sits inside the helper, so the value is dropped.
    ReadInt16(ard, 4, SQL_DESC_CONCISE_TYPE, SQL_NO_DATA);
    // Declared as SQLINTEGER to match the width of the field, and started at -1 so that an
    // unwritten value cannot pass for SQL_BIND_BY_COLUMN, which is 0.
    SQLINTEGER bindType = -1;
    SQLINTEGER length = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetDescField(ard, 0, SQL_DESC_BIND_TYPE, &bindType, 0, &length));
    EXPECT_EQ(SQL_BIND_BY_COLUMN, bindType);
    EXPECT_EQ(4, length) << "the bind type travels in 32 bits";
}

TEST_F(DescriptorInterfaceTest, DatetimeRecordsFollowTheirSubcodes)
{
    const SQLHDESC ard = Descriptor(SQL_ATTR_APP_ROW_DESC);
    SQL_TIMESTAMP_STRUCT value = {};
    SQLLEN length = 0;
    SQLLEN indicator = 0;
    // SQLSetDescRec takes the verbose type and a subcode; the two together decide the concise type
    // read back below.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetDescRec(ard, 1, SQL_DATETIME, SQL_CODE_TIMESTAMP, sizeof(value), 0, 0,
                                               &value, &length, &indicator));
    EXPECT_EQ(SQL_C_TYPE_TIMESTAMP, ReadInt16(ard, 1, SQL_DESC_CONCISE_TYPE));
    // The datetime subcodes run from 1 (date) through 2 (time) to 3 (timestamp), so 4 names no
    // type and the record is inconsistent.
    EXPECT_EQ(SQL_ERROR,
              Api().SQLSetDescRec(ard, 1, SQL_DATETIME, 4, sizeof(value), 0, 0, &value, &length, &indicator));
    EXPECT_EQ("HY021", StateOn(SQL_HANDLE_DESC, ard));
    // SQL_TYPE_DATE is a concise type, given where the verbose SQL_DATETIME belongs, so it is
    // refused with the same state.
    EXPECT_EQ(SQL_ERROR, Api().SQLSetDescRec(ard, 1, SQL_TYPE_DATE, 0, sizeof(value), 0, 0, &value, &length,
                                             &indicator));
    EXPECT_EQ("HY021", StateOn(SQL_HANDLE_DESC, ard));
}

TEST_F(DescriptorInterfaceTest, ParameterRecordsStartAsInputAndRefuseWhatODBCForbids)
{
    const SQLHDESC ipd = Descriptor(SQL_ATTR_IMP_PARAM_DESC);
    // Raising the count creates record 1 without any SQLBindParameter, which lets the defaults be
    // read untouched.
    ASSERT_EQ(SQL_SUCCESS, SetField(ipd, 0, SQL_DESC_COUNT, 1));
    EXPECT_EQ(SQL_PARAM_INPUT, ReadInt16(ipd, 1, SQL_DESC_PARAMETER_TYPE));
    EXPECT_EQ(SQL_NULLABLE, ReadInt16(ipd, 1, SQL_DESC_NULLABLE));
    EXPECT_EQ(SQL_UNNAMED, ReadInt16(ipd, 1, SQL_DESC_UNNAMED));
    EXPECT_EQ(SQL_ERROR, SetField(ipd, 1, SQL_DESC_PARAMETER_TYPE, SQL_PARAM_OUTPUT_STREAM));
    EXPECT_EQ("HY105", StateOn(SQL_HANDLE_DESC, ipd));
    // An application may set this field to SQL_UNNAMED but not to SQL_NAMED; a parameter becomes
    // named by setting its name.
    EXPECT_EQ(SQL_ERROR, SetField(ipd, 1, SQL_DESC_UNNAMED, SQL_NAMED));
    EXPECT_EQ("HY092", StateOn(SQL_HANDLE_DESC, ipd));
    // Setting the concise type also sets the verbose one, so the two reads below expect different
    // values from a single write.
    ASSERT_EQ(SQL_SUCCESS, SetField(ipd, 1, SQL_DESC_CONCISE_TYPE, SQL_TYPE_TIMESTAMP));
    EXPECT_EQ(SQL_TYPE_TIMESTAMP, ReadInt16(ipd, 1, SQL_DESC_CONCISE_TYPE)) << "an ODBC 3 application";
    EXPECT_EQ(SQL_DATETIME, ReadInt16(ipd, 1, SQL_DESC_TYPE));
}

TEST_F(DescriptorInterfaceTest, TheRowDescriptorDescribesTheResultAndCannotBeChanged)
{
    // The handle is fetched once and used across both executions below; its contents follow the
    // statement's current result.
    const SQLHDESC ird = Descriptor(SQL_ATTR_IMP_ROW_DESC);
    SQLSMALLINT count = -1;
    // Nothing has been prepared or executed yet, so there is no result to describe and even the
    // count is an error.
    EXPECT_EQ(SQL_ERROR, Api().SQLGetDescField(ird, 0, SQL_DESC_COUNT, &count, 0, nullptr));
    // unixODBC answers this one itself, with the same state.
    EXPECT_EQ("HY007", ("unixODBC" == ManagerName()) ? ManagerStateOn(SQL_HANDLE_DESC, ird)
                                                     : StateOn(SQL_HANDLE_DESC, ird));

    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLExecDirect(m_stmt, Text("COLUMNS name WVARCHAR(10); amount DECIMAL(12,3); id INTEGER"),
                                  SQL_NTS))
        << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
    EXPECT_EQ(3, ReadInt16(ird, 0, SQL_DESC_COUNT));
    // Ten characters take 20 bytes with a two-byte SQLWCHAR and 40 with a four-byte one.
    EXPECT_EQ(static_cast<SQLLEN>(10 * WideWidth()), ReadLen(ird, 1, SQL_DESC_OCTET_LENGTH))
        << "a wide column counts in the driver manager's SQLWCHAR";
    SQLCHAR name[16] = {};
    SQLINTEGER nameLength = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetDescField(ird, 1, SQL_DESC_NAME, name, sizeof(name), &nameLength));
    EXPECT_EQ(std::string("name"), reinterpret_cast<char*>(name));
    // For DECIMAL(12,3) the length and the precision are both 12, but the fields differ in width
    // and need different helpers.
    EXPECT_EQ(12, ReadLen(ird, 2, SQL_DESC_LENGTH));
    EXPECT_EQ(12, ReadInt16(ird, 2, SQL_DESC_PRECISION));
    EXPECT_EQ(3, ReadInt16(ird, 2, SQL_DESC_SCALE));
    EXPECT_EQ(SQL_INTEGER, ReadInt16(ird, 3, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_ERROR, SetField(ird, 0, SQL_DESC_COUNT, 2));
    EXPECT_EQ("HY016", StateOn(SQL_HANDLE_DESC, ird));
    // The open cursor has to be closed before the same statement can execute again.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLCloseCursor(m_stmt));

    // A row count has no columns: the count reads 0 and a copy takes nothing.
    ASSERT_EQ(SQL_NO_DATA, Api().SQLExecDirect(m_stmt, Text("UPDATE"), SQL_NTS));
    EXPECT_EQ(0, ReadInt16(ird, 0, SQL_DESC_COUNT));
    SQLHDESC explicitDesc = SQL_NULL_HDESC;
    // The copy needs a target of its own, since an implementation row descriptor may be the source
    // of a copy but not its target.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc, &explicitDesc));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCopyDesc(ird, explicitDesc));
    EXPECT_EQ(0, ReadInt16(explicitDesc, 0, SQL_DESC_COUNT));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_DESC, explicitDesc));
}

TEST_F(DescriptorInterfaceTest,
       ACopyTakesTheRecordsOfAnApplicationDescriptorAndNoImplementationRowOneTakesACopy)
{
    char text[10] = {};
    SQLLEN length = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 2, SQL_C_CHAR, text, sizeof(text), &length));
    SQLHDESC copy = SQL_NULL_HDESC;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc, &copy));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLCopyDesc(Descriptor(SQL_ATTR_APP_ROW_DESC), copy));
    EXPECT_EQ(2, ReadInt16(copy, 0, SQL_DESC_COUNT));
    EXPECT_EQ(SQL_C_CHAR, ReadInt16(copy, 2, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(10, ReadLen(copy, 2, SQL_DESC_OCTET_LENGTH));
    SQLPOINTER data = nullptr;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetDescField(copy, 2, SQL_DESC_DATA_PTR, &data, 0, nullptr));
    // The copy carries the buffer's address, not its contents, so both descriptors now refer to
    // the same array.
    EXPECT_EQ(static_cast<SQLPOINTER>(text), data);

    const SQLHDESC ird = Descriptor(SQL_ATTR_IMP_ROW_DESC);
    // The error is posted on the target of the copy, so the state is read from ird and not from
    // the source.
    EXPECT_EQ(SQL_ERROR, Api().SQLCopyDesc(copy, ird));
    EXPECT_EQ("HY016", StateOn(SQL_HANDLE_DESC, ird));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_DESC, copy));
}

// An application descriptor has no SQL_DESC_UNSIGNED to give an IPD: the copy is refused (HY091), and
// the IPD keeps its parameter as it was, so the statement still sends it at execution.
TEST_F(DescriptorInterfaceTest, ARefusedCopyIntoTheParameterDescriptorLeavesItsParametersAsTheyWere)
{
    char wide[40] = {};
    SQLLEN wideLength = 0;
    // The source is made to differ from the parameter in count (2 against 1), type and length, so
    // that even a partly applied copy would show in the checks below.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 1, SQL_C_CHAR, wide, 2, &wideLength));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 2, SQL_C_SLONG, wide, 0, &wideLength));
    SQLHSTMT target = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &target));
    char token[20] = "first";
    // Marks the parameter as data-at-execution: its value is asked for during execution, which
    // later proves that the binding still works.
    SQLLEN indicator = SQL_DATA_AT_EXEC;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindParameter(target, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0,
                                                  token, sizeof(token), &indicator));
    const SQLHDESC ipd = Descriptor(SQL_ATTR_IMP_PARAM_DESC, target);

    EXPECT_EQ(SQL_ERROR, Api().SQLCopyDesc(Descriptor(SQL_ATTR_APP_ROW_DESC), ipd));
    EXPECT_EQ("HY091", StateOn(SQL_HANDLE_DESC, ipd));
    EXPECT_EQ(1, ReadInt16(ipd, 0, SQL_DESC_COUNT));
    EXPECT_EQ(SQL_VARCHAR, ReadInt16(ipd, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(20, ReadLen(ipd, 1, SQL_DESC_LENGTH));
    EXPECT_EQ(SQL_PARAM_INPUT, ReadInt16(ipd, 1, SQL_DESC_PARAMETER_TYPE));

    // The first SQL_NEED_DATA says that some parameter awaits its value; SQLParamData then selects
    // which one, and SQLPutData is valid only after that.
    ASSERT_EQ(SQL_NEED_DATA, Api().SQLExecDirect(target, Text("PARAMS IN VARCHAR(20)"), SQL_NTS))
        << ReadDiagRec(SQL_HANDLE_STMT, target).m_message;
    SQLPOINTER asked = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, Api().SQLParamData(target, &asked));
    // Ten bytes fit the declared length of 20 but not the length of 2 in the refused source.
    EXPECT_EQ(SQL_SUCCESS, Api().SQLPutData(target, const_cast<char*>("abcdefghij"), 10))
        << ReadDiagRec(SQL_HANDLE_STMT, target).m_message;
    // This second call reports that the value is complete and lets the execution finish.
    EXPECT_TRUE(SQL_SUCCEEDED(Api().SQLParamData(target, &asked))) << ReadDiagRec(SQL_HANDLE_STMT, target).m_message;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, target));
}

TEST_F(DescriptorInterfaceTest, FreeingAnExplicitDescriptorPutsItsStatementsBackOnTheirOwn)
{
    SQLHSTMT second = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &second));
    // Both implicit handles are noted before they are replaced, to be compared once the shared
    // descriptor is gone.
    const SQLHDESC implicitFirst = Descriptor(SQL_ATTR_APP_ROW_DESC);
    const SQLHDESC implicitSecond = Descriptor(SQL_ATTR_APP_ROW_DESC, second);
    SQLHDESC shared = SQL_NULL_HDESC;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc, &shared));
    // One explicit descriptor may serve several statements of the same connection at once.
    for (SQLHSTMT stmt : {m_stmt, second})
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(stmt, SQL_ATTR_APP_ROW_DESC, shared, 0));
    }
    EXPECT_EQ(shared, Descriptor(SQL_ATTR_APP_ROW_DESC, second));
    SQLINTEGER value = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 2, SQL_C_LONG, &value, 0, nullptr));
    EXPECT_EQ(2, ReadInt16(shared, 0, SQL_DESC_COUNT)) << "a binding lands in the explicit descriptor";

    // Freeing the descriptor while both statements still use it is the case under test; neither
    // statement is told to switch back.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_DESC, shared));
    EXPECT_EQ(implicitFirst, Descriptor(SQL_ATTR_APP_ROW_DESC));
    EXPECT_EQ(implicitSecond, Descriptor(SQL_ATTR_APP_ROW_DESC, second));
    // The binding of column 2 was stored in the shared descriptor and went with it, so the count
    // here is 0 and column 2 must be bound again before use.
    EXPECT_EQ(0, ReadInt16(implicitFirst, 0, SQL_DESC_COUNT)) << "the implicit descriptor kept no binding";
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, second));
}

TEST_F(DescriptorInterfaceTest, ADescriptorOfAnotherConnectionIsRefused)
{
    // A second connection, whose descriptors may not be attached to statements of the first.
    Handles other;
    other.Connect();
    SQLHDESC foreign = SQL_NULL_HDESC;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DESC, other.m_dbc, &foreign));
    const SQLHDESC before = Descriptor(SQL_ATTR_APP_ROW_DESC);
    EXPECT_EQ(SQL_ERROR, Api().SQLSetStmtAttr(m_stmt, SQL_ATTR_APP_ROW_DESC, foreign, 0));
    // The refusal is the same everywhere, but the state and who posts it depend on the driver
    // manager.
    if ("iODBC" == ManagerName())
    {
        EXPECT_EQ("HY017", ManagerStateOn(SQL_HANDLE_STMT, m_stmt))
            << "iODBC refuses a descriptor of another connection itself";
    }
    else
    {
        // unixODBC refuses it itself, with the driver's state.
        EXPECT_EQ("HY024", ("unixODBC" == ManagerName()) ? ManagerStateOn(SQL_HANDLE_STMT, m_stmt)
                                                         : StateOn(SQL_HANDLE_STMT, m_stmt));
    }
    // The failed call must leave the statement on the descriptor it had before.
    EXPECT_EQ(before, Descriptor(SQL_ATTR_APP_ROW_DESC));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_DESC, foreign));
}

}  // namespace
