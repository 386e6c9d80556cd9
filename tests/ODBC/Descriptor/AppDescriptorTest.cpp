// Application descriptors: records under ODBC's type rules, the header, copying and the data-at-execution
// search.
#include "../ConnectionTestSupport.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/Descriptor/IDescriptorListener.h"
#include "Support/ErrorException.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <vector>

using Orlek::ODBC::AppDescriptor;
using Orlek::ODBC::Descriptor;
using Orlek::ODBC::ImplicitAppDescriptor;

namespace
{

// Gives each test a live connection and one explicitly allocated application descriptor, reached
// through its handle as an application would.
class AppDescriptorTest : public OdbcTest::ConnectionTest
{
protected:
    void SetUp() override
    {
        OdbcTest::ConnectionTest::SetUp();
        // The descriptor is allocated on a connected handle, so connecting comes first. A fatal
        // failure here keeps the test body from running with a null handle.
        ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales").m_result);
        ASSERT_EQ(SQL_SUCCESS, Conn().SQLAllocHandle(SQL_HANDLE_DESC, m_dbc, &m_desc));
    }

    // Looks the handle up on every call and dereferences the result, so it must not be used once
    // m_desc has been freed; the lookup then yields null.
    AppDescriptor& Desc() { return *Orlek::ODBC::Driver::GetAppDescriptor(m_desc, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get(); }

    // Reads a 16-bit field only; a wider field would write past value. When the read is expected
    // to fail, callers ignore the result, and -999 stands for nothing written.
    SQLSMALLINT ReadInt16(SQLSMALLINT in_record, SQLSMALLINT in_field, SQLRETURN in_expected = SQL_SUCCESS)
    {
        SQLSMALLINT value = -999;
        EXPECT_EQ(in_expected, Desc().SQLGetDescFieldW(in_record, in_field, &value, 0, nullptr));
        return value;
    }

    // Looks at the descriptor's own first record, so it belongs straight after the call that is
    // expected to fail.
    void ExpectDescRecord(const std::string& in_state, const std::string& in_key)
    {
        ExpectRecordOn(Desc().GetDiagManager(), 1, in_state, in_key);
    }

    SQLHANDLE m_desc = nullptr;
};

// Keeps the address of each descriptor it is told about, so a test can check both who was told and
// how often.
class RecordingListener : public Orlek::ODBC::IDescriptorListener
{
public:
    // The pointer is stored for comparison and not followed, since the descriptor may be gone by
    // the time the test looks.
    void DropDescriptor(Descriptor* in_descriptor) override { m_dropped.push_back(in_descriptor); }
    bool HasPendingTaskBeside() override { return false; }
    std::vector<Descriptor*> m_dropped;
};

// An allocated descriptor reports SQL_DESC_ALLOC_USER, holds no records and describes an array of
// one row.
TEST_F(AppDescriptorTest, AnExplicitDescriptorStartsEmptyWithTheApplicationDefaults)
{
    EXPECT_EQ(SQL_DESC_ALLOC_USER, ReadInt16(0, SQL_DESC_ALLOC_TYPE));
    EXPECT_EQ(0, ReadInt16(0, SQL_DESC_COUNT));
    // The array size is a SQLULEN, so ReadInt16 with its two-byte buffer cannot read it.
    SQLULEN arraySize = 0;
    EXPECT_EQ(SQL_SUCCESS, Desc().SQLGetDescFieldW(0, SQL_DESC_ARRAY_SIZE, &arraySize, 0, nullptr));
    EXPECT_EQ(1u, arraySize);
    EXPECT_TRUE(Desc().IsExplicit());
}

// The count is the highest record number, not the number of records: binding column 3 alone makes
// it 3. Records 1 and 2 then read as defaults without existing.
TEST_F(AppDescriptorTest, BindingColumnThreeLeavesGapsThatReadAsTheDefaultRecord)
{
    SQLINTEGER value = 0;
    Desc().SqlBindCol(3, SQL_C_LONG, 4, &value, nullptr, nullptr);
    EXPECT_EQ(3, ReadInt16(0, SQL_DESC_COUNT));
    EXPECT_EQ(SQL_C_DEFAULT, ReadInt16(2, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_C_LONG, ReadInt16(3, SQL_DESC_CONCISE_TYPE));
    EXPECT_FALSE(Desc().DynamicHasRecord(2));

    // Reading past the count is no error: it returns SQL_NO_DATA and posts nothing. A negative
    // record number, in contrast, is an error with state 07009.
    ReadInt16(4, SQL_DESC_CONCISE_TYPE, SQL_NO_DATA);
    EXPECT_EQ(0, Desc().GetDiagManager().GetRecordCount());

    ReadInt16(-1, SQL_DESC_CONCISE_TYPE, SQL_ERROR);
    ExpectDescRecord("07009", "InvalidDescIndex");
}

// SQLSetDescRec takes the verbose type and a subcode and derives the concise type from them:
// SQL_DATETIME is 9 and SQL_CODE_TIMESTAMP is 3, which gives 93, SQL_C_TYPE_TIMESTAMP.
TEST_F(AppDescriptorTest, SetDescRecFollowsTheDatetimeSubcodes)
{
    EXPECT_EQ(SQL_SUCCESS,
              Desc().SQLSetDescRec(1, SQL_DATETIME, SQL_CODE_TIMESTAMP, 16, 0, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(SQL_C_TYPE_TIMESTAMP, ReadInt16(1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_DATETIME, ReadInt16(1, SQL_DESC_TYPE));
    EXPECT_EQ(SQL_CODE_TIMESTAMP, ReadInt16(1, SQL_DESC_DATETIME_INTERVAL_CODE));

    // The datetime subcodes run from 1 for date to 3 for timestamp, so 4 is the first one past the
    // end.
    EXPECT_EQ(SQL_ERROR, Desc().SQLSetDescRec(1, SQL_DATETIME, 4, 16, 0, 0, nullptr, nullptr, nullptr));
    ExpectDescRecord("HY021", "InvalidDatetimeSubcodeIdent");
    // A concise type in place of the verbose one is refused as well, with the same state but
    // another message.
    EXPECT_EQ(SQL_ERROR, Desc().SQLSetDescRec(1, SQL_C_TYPE_DATE, 0, 6, 0, 0, nullptr, nullptr, nullptr));
    ExpectDescRecord("HY021", "IllegalDescType");
}

TEST_F(AppDescriptorTest, BindTypeTravelsAsThirtyTwoBitsAndIsKeptWide)
{
    ASSERT_EQ(SQL_SUCCESS, Desc().SQLSetDescFieldW(0, SQL_DESC_BIND_TYPE, reinterpret_cast<SQLPOINTER>(24),
                                                   SQL_IS_UINTEGER));
    // All bits are set beforehand so that every byte the call writes can be told from those it
    // leaves alone.
    std::uint64_t value = 0xFFFFFFFFFFFFFFFFull;
    SQLINTEGER length = 0;
    // The buffer has room for 8 bytes, yet the reported length is 4, because the field's own size
    // decides and not the caller's buffer.
    EXPECT_EQ(SQL_SUCCESS, Desc().SQLGetDescFieldW(0, SQL_DESC_BIND_TYPE, &value, 8, &length));
    EXPECT_EQ(4, length);
    // The low half holds the 24 and the high half keeps its ones. Taking the low half as the
    // written one assumes a little-endian machine.
    EXPECT_EQ(24u, static_cast<std::uint32_t>(value));
    EXPECT_EQ(0xFFFFFFFFu, static_cast<std::uint32_t>(value >> 32)) << "only four bytes are written";
    EXPECT_EQ(24u, Desc().GetHeader().GetBindType());
}

// Fields that can be read but not set and fields unknown to an application descriptor share the
// state HY091; the message key tells them apart.
TEST_F(AppDescriptorTest, ReadOnlyAndUnknownFieldsAreRefused)
{
    struct Case
    {
        const char* name;
        SQLSMALLINT field;
        const char* key;
    };
    const Case cases[] = {
        {"radix", SQL_DESC_NUM_PREC_RADIX, "ReadOnlyDescField"},
        {"allocation type", SQL_DESC_ALLOC_TYPE, "ReadOnlyDescField"},
        {"unknown id 7", 7, "InvalidDescFieldIdent"},
        {"an IPD field", SQL_DESC_PARAMETER_TYPE, "InvalidDescFieldIdent"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The value 1 plays no part, as the field identifier alone leads to the refusal.
        EXPECT_EQ(SQL_ERROR, Desc().SQLSetDescFieldW(1, c.field, reinterpret_cast<SQLPOINTER>(1), 0));
        ExpectDescRecord("HY091", c.key);
    }
    // Every attempt was aimed at record 1, so a record created before the check would have raised
    // the count.
    EXPECT_EQ(0, ReadInt16(0, SQL_DESC_COUNT)) << "no refusal creates a record";
}

// Tests both sides of the limit: 140 is taken and 141 is refused.
TEST_F(AppDescriptorTest, EncodingsAboveTheLastKnownOneAreRefused)
{
    EXPECT_EQ(SQL_SUCCESS, Desc().SQLSetDescFieldW(1, Orlek::ODBC::SQL_DESC_ENCODING,
                                                   reinterpret_cast<SQLPOINTER>(140), 0));
    EXPECT_EQ(SQL_ERROR, Desc().SQLSetDescFieldW(1, Orlek::ODBC::SQL_DESC_ENCODING,
                                                 reinterpret_cast<SQLPOINTER>(141), 0));
    ExpectDescRecord("HY024", "InvalidEncodingType");
    // Reading the field back shows that the refused value did not replace the 140 set before it.
    SQLINTEGER encoding = 0;
    EXPECT_EQ(SQL_SUCCESS, Desc().SQLGetDescFieldW(1, Orlek::ODBC::SQL_DESC_ENCODING, &encoding, 0, nullptr));
    EXPECT_EQ(140, encoding);
}

// Setting a type field on a bound record changes its type, so the buffer bound for the old type is
// dropped and has to be bound again.
TEST_F(AppDescriptorTest, PrecisionOfANumericRecordSetsItsLengthAndUnbindsIt)
{
    SQL_NUMERIC_STRUCT value = {};
    Desc().SqlBindCol(1, SQL_C_NUMERIC, sizeof(value), &value, nullptr, nullptr);
    // The change count is compared before and after, not with a fixed number, because SqlBindCol
    // may already have raised it.
    const std::uint64_t countBefore = Desc().GetChangeCount(1);
    ASSERT_EQ(SQL_SUCCESS,
              Desc().SQLSetDescFieldW(1, SQL_DESC_PRECISION, reinterpret_cast<SQLPOINTER>(12), 0));
    SQLULEN length = 0;
    EXPECT_EQ(SQL_SUCCESS, Desc().SQLGetDescFieldW(1, SQL_DESC_LENGTH, &length, 0, nullptr));
    EXPECT_EQ(12u, length);
    // Starts as the old address, so a call that wrote nothing could not pass for an unbound
    // record.
    SQLPOINTER data = &value;
    EXPECT_EQ(SQL_SUCCESS, Desc().SQLGetDescFieldW(1, SQL_DESC_DATA_PTR, &data, 0, nullptr));
    EXPECT_EQ(nullptr, data);
    EXPECT_GT(Desc().GetChangeCount(1), countBefore);

    // The count tracks changes of type. Setting the data pointer alone must leave it as it is, or
    // whoever watches it would take a plain rebind for a new type.
    const std::uint64_t countAfter = Desc().GetChangeCount(1);
    ASSERT_EQ(SQL_SUCCESS, Desc().SQLSetDescFieldW(1, SQL_DESC_DATA_PTR, &value, 0));
    EXPECT_EQ(countAfter, Desc().GetChangeCount(1)) << "binding the buffer again is no type change";
}

// With records 1 and 4 bound, dropping 4 brings the count down to 1 and not to 3, since 2 and 3
// are gaps.
TEST_F(AppDescriptorTest, DroppingTheHighestRecordLowersTheCountPastGaps)
{
    SQLINTEGER value = 0;
    Desc().SqlBindCol(1, SQL_C_LONG, 4, &value, nullptr, nullptr);
    Desc().SqlBindCol(4, SQL_C_LONG, 4, &value, nullptr, nullptr);
    Desc().DropRecord(4);
    EXPECT_EQ(1, ReadInt16(0, SQL_DESC_COUNT));
    // Record 1 is the whole unbroken run of bound records that starts at 1.
    EXPECT_EQ(1, Desc().GetNumContiguousBoundRecords());
}

// The count can also be set directly. Lowering it removes the records above the new value, while a
// negative value is refused.
TEST_F(AppDescriptorTest, CountBelowZeroIsRefusedAndASmallerCountDropsRecords)
{
    SQLINTEGER value = 0;
    Desc().SqlBindCol(3, SQL_C_LONG, 4, &value, nullptr, nullptr);
    EXPECT_EQ(SQL_ERROR, Desc().SQLSetDescFieldW(0, SQL_DESC_COUNT, reinterpret_cast<SQLPOINTER>(-1), 0));
    const OdbcTest::DiagRecordRead read = OdbcTest::ReadDiagRec(Desc().GetDiagManager(), 1);
    EXPECT_EQ("07009", read.m_state);
    // The state alone does not show which component raised the error, so the text is searched for
    // its tag too.
    EXPECT_NE(std::string::npos, read.m_text.find("[Support]")) << read.m_text;
    // From 3 to 1: record 3 goes, and record 1 was never bound, so no bound record is left.
    ASSERT_EQ(SQL_SUCCESS, Desc().SQLSetDescFieldW(0, SQL_DESC_COUNT, reinterpret_cast<SQLPOINTER>(1), 0));
    ReadInt16(3, SQL_DESC_CONCISE_TYPE, SQL_NO_DATA);
    // Asks for records 1 and 2 in sequence, neither of which exists now, so the check throws.
    EXPECT_THROW(Desc().CheckSequentialRecords(2), Orlek::Support::ErrorException);
}

// A copy that cleared its target before reading the source would lose record 2 here, because the
// two are the same object.
TEST_F(AppDescriptorTest, CopyingOntoItselfChangesNothing)
{
    SQLINTEGER value = 0;
    Desc().SqlBindCol(2, SQL_C_LONG, 4, &value, nullptr, nullptr);
    EXPECT_EQ(SQL_SUCCESS, Desc().SQLCopyDesc(&Desc()));
    EXPECT_EQ(2, ReadInt16(0, SQL_DESC_COUNT));
    EXPECT_EQ(SQL_C_LONG, ReadInt16(2, SQL_DESC_CONCISE_TYPE));
}

// Copies between two explicit descriptors of one connection. The array size, the count, the
// record's C type and its pointers all move across, and a gap stays a gap.
TEST_F(AppDescriptorTest, CopyTakesTypesPointersAndHeaderOfAnotherApplicationDescriptor)
{
    SQLHANDLE target = nullptr;
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLAllocHandle(SQL_HANDLE_DESC, m_dbc, &target));
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    // Only the addresses of value and indicator matter, as nothing is fetched into them. The
    // length pointer stays null so that the indicator is seen to travel by itself.
    Desc().SqlBindCol(2, SQL_C_SHORT, 2, &value, nullptr, &indicator);
    ASSERT_EQ(SQL_SUCCESS,
              Desc().SQLSetDescFieldW(0, SQL_DESC_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(7), 0));

    AppDescriptor& copy = *Orlek::ODBC::Driver::GetAppDescriptor(target, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get();
    ASSERT_EQ(SQL_SUCCESS, copy.SQLCopyDesc(&Desc()));
    EXPECT_EQ(7u, copy.GetHeader().GetArraySize());
    EXPECT_EQ(2, copy.GetHeader().GetCount());
    EXPECT_FALSE(copy.DynamicHasRecord(1));
    ASSERT_TRUE(copy.DynamicHasRecord(2));
    EXPECT_EQ(SQL_C_SHORT, copy.FindRecord(2)->GetData()->GetMetadata()->GetCType());
    // The copy holds the same address and not a copy of the data, so both descriptors now point at
    // the application's one buffer.
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(&value), copy.FindRecord(2)->GetData()->GetBuffer());
    EXPECT_EQ(reinterpret_cast<std::int64_t*>(&indicator), copy.FindRecord(2)->GetIndicatorPtr());
}

// Three rows and two parameters with exactly one value to be sent at execution: parameter 1 in row
// 3. Each other cell is passed over for a reason of its own.
TEST_F(AppDescriptorTest, TheDataAtExecutionSearchSkipsIgnoredRowsAndNulls)
{
    SQLUSMALLINT operations[3] = {SQL_PARAM_IGNORE, SQL_PARAM_PROCEED, SQL_PARAM_PROCEED};
    // Row 1 asks for data at execution but is ignored, and row 2 has a plain length of 4. In row 3
    // SQL_LEN_DATA_AT_EXEC(50) is -50 - 100 = -150, a request for data at execution.
    SQLLEN lengths[3] = {SQL_DATA_AT_EXEC, 4, SQL_LEN_DATA_AT_EXEC(50)};
    // Negative, yet no request: SQL_DATA_AT_EXEC is -2 and the coded lengths begin at -100, so -99
    // lies just outside them.
    SQLLEN otherLengths[3] = {-99, -99, -99};
    SQLLEN indicators[3] = {0, 0, SQL_NULL_DATA};
    char buffer[3][4] = {};
    ASSERT_EQ(SQL_SUCCESS,
              Desc().SQLSetDescFieldW(0, SQL_DESC_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(3), 0));
    ASSERT_EQ(SQL_SUCCESS, Desc().SQLSetDescFieldW(0, SQL_DESC_ARRAY_STATUS_PTR, operations, 0));
    Desc().SqlBindCol(1, SQL_C_CHAR, 4, buffer, lengths, nullptr);
    Desc().SqlBindCol(2, SQL_C_CHAR, 4, buffer, otherLengths, indicators);

    // These three are the search position, passed in and out. The call with true starts a new
    // search, and the one with false goes on from where they stand, so a caller must keep them
    // unchanged in between.
    std::uint16_t record = 0;
    std::uint64_t row = 0;
    std::uint64_t parameterSet = 0;
    ASSERT_TRUE(Desc().FindNextNeedDataAtExecParamValue(true, record, row, parameterSet));
    EXPECT_EQ(1, record);
    EXPECT_EQ(3u, row) << "row 1 is ignored and row 2 is sent whole";
    // Row 3 less the one ignored row makes it the second parameter set, which is why row and set
    // are counted apart.
    EXPECT_EQ(2u, parameterSet) << "the ignored row is no parameter set";
    EXPECT_FALSE(Desc().FindNextNeedDataAtExecParamValue(false, record, row, parameterSet))
        << "-99 is a length, and the null in row 3 is skipped";
    EXPECT_EQ(3u, row) << "nothing found keeps the position";
}

// Two statements listen and the second registers twice, yet each hears of the drop exactly once.
TEST_F(AppDescriptorTest, FreeingTellsEveryListeningStatementOnce)
{
    RecordingListener first;
    RecordingListener second;
    Desc().RegisterListener(&first);
    Desc().RegisterListener(&second);
    Desc().RegisterListener(&second);
    // Taken before the free, because afterwards the handle no longer leads to the object; it is
    // used just to compare addresses.
    Descriptor* descriptor = &Desc();
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLFreeHandle(SQL_HANDLE_DESC, m_desc));
    EXPECT_EQ(std::vector<Descriptor*>{descriptor}, first.m_dropped);
    EXPECT_EQ(std::vector<Descriptor*>{descriptor}, second.m_dropped);
    // m_desc still holds its old value, but the lookup no longer finds a descriptor behind it.
    EXPECT_EQ(nullptr, Orlek::ODBC::Driver::GetAppDescriptor(m_desc, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get());

    // Freeing the same handle again is an error. ExpectDescRecord cannot check it, as that would
    // go through the descriptor that is gone.
    EXPECT_EQ(SQL_ERROR, Conn().SQLFreeHandle(SQL_HANDLE_DESC, m_desc));
    ExpectRecord(1, "HY000", "InvalidAppDesc");
}

// Setting a field of record 0 is accepted, but reading it back fails with 07009. The descriptor is
// built directly, not allocated through a handle, and so reports SQL_DESC_ALLOC_AUTO.
TEST_F(AppDescriptorTest, AnImplicitParameterDescriptorHasNoBookmarkRecord)
{
    ImplicitAppDescriptor apd(nullptr, nullptr, false, &Conn());
    EXPECT_EQ(SQL_SUCCESS,
              apd.SQLSetDescFieldW(0, SQL_DESC_CONCISE_TYPE, reinterpret_cast<SQLPOINTER>(SQL_C_LONG), 0));
    SQLSMALLINT type = 0;
    EXPECT_EQ(SQL_ERROR, apd.SQLGetDescFieldW(0, SQL_DESC_CONCISE_TYPE, &type, 0, nullptr));
    ExpectRecordOn(apd.GetDiagManager(), 1, "07009", "BookmarkColumnNotSupported");
    EXPECT_FALSE(apd.IsExplicit());
    EXPECT_EQ(SQL_DESC_ALLOC_AUTO, apd.GetHeader().GetAllocType());
    EXPECT_THROW(apd.RegisterListener(nullptr), Orlek::Support::ErrorException);
}

// Tests static helpers that work on type codes alone, so no connection or fixture is needed.
TEST(DescriptorHelperTest, DateAndTimeCodesFollowTheOdbcVersion)
{
    using Orlek::ODBC::DescriptorHelper;
    // ODBC 2 and ODBC 3 number the datetime types differently: the timestamp is 11 in the old
    // scheme and 93 in the new one. The mapping runs in both directions, depending on the version
    // asked for.
    EXPECT_EQ(SQL_TIMESTAMP,
              DescriptorHelper::AdaptConciseTypeWithOdbcVersion(SQL_TYPE_TIMESTAMP, SQL_OV_ODBC2));
    EXPECT_EQ(SQL_TYPE_TIMESTAMP,
              DescriptorHelper::AdaptConciseTypeWithOdbcVersion(SQL_TIMESTAMP, SQL_OV_ODBC3_80));
    // Types outside the datetime group have one code in both versions and pass through unchanged.
    EXPECT_EQ(SQL_INTEGER, DescriptorHelper::AdaptConciseTypeWithOdbcVersion(SQL_INTEGER, SQL_OV_ODBC2));
    EXPECT_EQ(SQL_INTEGER, DescriptorHelper::AdaptConciseTypeWithOdbcVersion(SQL_INTEGER, SQL_OV_ODBC3));
    // The version is checked even for a type that needs no mapping, so 4, which names no ODBC
    // version, throws with SQL_INTEGER too.
    EXPECT_THROW(DescriptorHelper::AdaptConciseTypeWithOdbcVersion(SQL_INTEGER, 4),
                 Orlek::Support::ErrorException);
    // SQL_DATE and SQL_DATETIME are both 9 in the ODBC headers. As a concise type the 9 is taken
    // for a date, hence the subcode 1 and the verbose type SQL_DATETIME.
    EXPECT_EQ(1, DescriptorHelper::GetIntervalCodeFromConciseType(SQL_DATE));
    EXPECT_EQ(SQL_DATETIME, DescriptorHelper::GetDescTypeFromConciseType(SQL_DATE));
    // Interval types are 100 plus their code: SQL_INTERVAL_DAY_TO_SECOND is 110, so its code is 10
    // and its verbose type SQL_INTERVAL.
    EXPECT_EQ(SQL_INTERVAL, DescriptorHelper::GetDescTypeFromConciseType(SQL_INTERVAL_DAY_TO_SECOND));
    EXPECT_EQ(10, DescriptorHelper::GetIntervalCodeFromConciseType(SQL_INTERVAL_DAY_TO_SECOND));
    // The encoding field is not part of standard ODBC and has no name in the helper, which answers
    // with a fixed text instead of null.
    EXPECT_STREQ("Unknown FieldIdentifier", DescriptorHelper::GetFieldName(Orlek::ODBC::SQL_DESC_ENCODING));
    EXPECT_STREQ("SQL_DESC_COUNT", DescriptorHelper::GetFieldName(SQL_DESC_COUNT));
}

}  // namespace
