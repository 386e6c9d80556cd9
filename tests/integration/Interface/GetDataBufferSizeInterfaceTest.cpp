// SQLGetData on one column of successive rows into buffers of changing size: every call writes inside the
// buffer it was given, answers a cut value with 01004 (22003 where the value cannot be cut), and the value
// read is the whole value.
#include "fakes/DSI/FakeBulkQuery.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeBulkQuery;

namespace
{

const std::size_t GUARD = 16;
const unsigned char GUARD_BYTE = 0xA5;
const unsigned char FILL_BYTE = 0x5A;

// How a value too long for the buffer is answered.
enum class Cut
{
    IN_PARTS,        // 01004, and the rest at the next calls
    AFTER_WHOLE,     // as text: 01004 once the part before the point fits (its rest at the next calls
                     // for a time), else 22003; as binary: 22003
    ONLY_WHOLE_ONCE  // the same, but the value ends with the first call
};

struct Case
{
    const char* m_type;
    const char* m_value;
    // The value as SQL_C_CHAR text.
    const char* m_text;
    Cut m_cut;
};

// The rows hold the same value, so that each row's read can be judged alone.
const Case CASES[] = {
    {"DOUBLE", "12345.5", "12345.5", Cut::ONLY_WHOLE_ONCE},
    {"INTEGER", "123456789", "123456789", Cut::ONLY_WHOLE_ONCE},
    {"DECIMAL(6,2)", "12.34", "12.34", Cut::ONLY_WHOLE_ONCE},
    {"VARCHAR(40)", "abcdefghijklmnopq", "abcdefghijklmnopq", Cut::IN_PARTS},
    {"TIMESTAMP", "2024-02-29 10:20:30.123", "2024-02-29 10:20:30.123000", Cut::AFTER_WHOLE},
    {"VARBINARY(16)", "0102030405060708090a", "0102030405060708090A", Cut::IN_PARTS},
};

const SQLSMALLINT C_TYPES[] = {SQL_C_CHAR, SQL_C_WCHAR, SQL_C_BINARY};
const std::size_t ROWS = 4;

// A buffer of its size followed by guard bytes, on the heap so that a sanitizer sees past it too.
class GuardedBuffer
{
public:
    explicit GuardedBuffer(std::size_t in_size) : m_size(in_size), m_bytes(in_size + GUARD, GUARD_BYTE)
    {
        std::memset(m_bytes.data(), FILL_BYTE, m_size);
    }

    SQLPOINTER Data() { return m_bytes.data(); }
    SQLLEN Length() const { return static_cast<SQLLEN>(m_size); }
    const unsigned char* Bytes() const { return m_bytes.data(); }

    // The first guard byte a call changed, or -1.
    int ChangedGuard() const
    {
        for (std::size_t i = 0; i < GUARD; ++i)
        {
            if (GUARD_BYTE != m_bytes[m_size + i])
            {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

private:
    std::size_t m_size;
    std::vector<unsigned char> m_bytes;
};

// What one SQLGetData answered.
struct Answer
{
    SQLRETURN m_result;
    std::string m_state;
    SQLLEN m_indicator;
};

class GetDataBufferSizeInterfaceTest : public ConnectedStatementTest
{
protected:
    static std::size_t Unit(SQLSMALLINT in_cType)
    {
        return (SQL_C_WCHAR == in_cType) ? WideWidth() : 1;
    }

    // The value as the application reads it in in_cType, from the text or from the data source.
    std::string WholeValue(const Case& in_case, SQLSMALLINT in_cType)
    {
        if (SQL_C_CHAR == in_cType)
        {
            return in_case.m_text;
        }
        if (SQL_C_WCHAR == in_cType)
        {
            std::string wide;
            for (const char* c = in_case.m_text; '\0' != *c; ++c)
            {
                const std::uint32_t unit = static_cast<unsigned char>(*c);
                wide.append(reinterpret_cast<const char*>(&unit), WideWidth());
            }
            return wide;
        }
        // The bytes of a value read as binary are the data source's own: read once into room enough.
        Execute(in_case);
        EXPECT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt));
        unsigned char whole[256] = {};
        SQLLEN indicator = 0;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(m_stmt, 1, SQL_C_BINARY, whole, sizeof(whole), &indicator))
            << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
        EXPECT_GT(indicator, 0);
        Api().SQLFreeStmt(m_stmt, SQL_CLOSE);
        return std::string(reinterpret_cast<const char*>(whole), indicator > 0 ? indicator : 0);
    }

    void Execute(const Case& in_case)
    {
        const std::vector<std::string> values(ROWS, in_case.m_value);
        const std::string query = FakeBulkQuery::QueryFor({{in_case.m_type, values}}, "REFUSE");
        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(m_stmt, Text(query), SQL_NTS))
            << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_message;
    }

    Answer Read(SQLSMALLINT in_cType, GuardedBuffer& io_buffer)
    {
        Answer answer{SQL_ERROR, std::string(), 777};
        answer.m_result = Api().SQLGetData(m_stmt, 1, in_cType, io_buffer.Data(), io_buffer.Length(),
                                           &answer.m_indicator);
        if ((SQL_SUCCESS_WITH_INFO == answer.m_result) || (SQL_ERROR == answer.m_result))
        {
            answer.m_state = ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state;
        }
        EXPECT_EQ(-1, io_buffer.ChangedGuard()) << "guard byte changed after a buffer of " << io_buffer.Length();
        return answer;
    }

    // The units of a text part before its terminator; none when the buffer holds no terminator.
    static std::string TextPart(const GuardedBuffer& in_buffer, std::size_t in_unit)
    {
        const std::string zero(in_unit, '\0');
        const char* bytes = reinterpret_cast<const char*>(in_buffer.Bytes());
        for (std::size_t at = 0; at + in_unit <= static_cast<std::size_t>(in_buffer.Length()); at += in_unit)
        {
            if (0 == std::memcmp(bytes + at, zero.data(), in_unit))
            {
                return std::string(bytes, at);
            }
        }
        EXPECT_LT(in_buffer.Length(), static_cast<SQLLEN>(in_unit)) << "a text part ends with its terminator";
        return std::string();
    }

    // Reads the current row's value into buffers of in_size, judged against in_whole.
    void ReadRow(const Case& in_case, SQLSMALLINT in_cType, std::size_t in_size, const std::string& in_whole)
    {
        const bool isText = (SQL_C_BINARY != in_cType);
        const std::size_t unit = Unit(in_cType);
        // Bytes the buffer holds beside a text's terminator.
        const std::size_t room = isText ? ((in_size >= unit) ? (in_size / unit - 1) * unit : 0) : in_size;
        const std::size_t point = std::string(in_case.m_text).find('.');
        const std::size_t wholeBytes = (std::string::npos == point) ? in_whole.size() : point * unit;
        const bool cutsInParts = (Cut::IN_PARTS == in_case.m_cut) || (isText && (Cut::AFTER_WHOLE == in_case.m_cut));

        std::string read;
        for (int call = 0; call < 100; ++call)
        {
            SCOPED_TRACE("part " + std::to_string(call));
            GuardedBuffer buffer(in_size);
            const Answer answer = Read(in_cType, buffer);
            const std::size_t left = in_whole.size() - read.size();
            const auto part = [&]() {
                return isText ? TextPart(buffer, unit)
                              : std::string(reinterpret_cast<const char*>(buffer.Bytes()), std::min(left, room));
            };
            if (left <= room)
            {
                EXPECT_EQ(SQL_SUCCESS, answer.m_result) << answer.m_state;
                EXPECT_EQ(static_cast<SQLLEN>(left), answer.m_indicator);
                read += part();
                break;
            }
            const bool cuttable = (Cut::IN_PARTS == in_case.m_cut) || (isText && (wholeBytes <= room));
            if (!cuttable)
            {
                // A number or time that cannot be cut where the buffer ends.
                EXPECT_EQ(SQL_ERROR, answer.m_result) << answer.m_state;
                EXPECT_EQ("22003", answer.m_state);
                return;
            }
            EXPECT_EQ(SQL_SUCCESS_WITH_INFO, answer.m_result) << answer.m_state;
            EXPECT_EQ("01004", answer.m_state);
            if ((SQL_NO_TOTAL != answer.m_indicator) || !cutsInParts)
            {
                EXPECT_EQ(static_cast<SQLLEN>(left), answer.m_indicator);
            }
            const std::string cut = part();
            EXPECT_LE(cut.size(), room);
            read += cut;
            if (!cutsInParts)
            {
                EXPECT_EQ(in_whole.substr(0, read.size()), read) << "a cut value is the start of the value";
                EXPECT_GE(read.size(), wholeBytes) << "a cut number keeps its whole part";
                return;
            }
            if (cut.empty())
            {
                // Nothing fits: the length alone, and the value is not advanced.
                return;
            }
        }
        EXPECT_EQ(in_whole, read) << "the parts make up the value";
    }

    // Every row of a fresh execution read with one buffer size after the other.
    void ReadRows(const Case& in_case, SQLSMALLINT in_cType, const std::vector<std::size_t>& in_sizes)
    {
        const std::string whole = WholeValue(in_case, in_cType);
        Execute(in_case);
        for (std::size_t size : in_sizes)
        {
            SCOPED_TRACE("buffer of " + std::to_string(size) + " bytes");
            ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt));
            ReadRow(in_case, in_cType, size, whole);
        }
        EXPECT_EQ(SQL_NO_DATA, Api().SQLFetch(m_stmt));
        Api().SQLFreeStmt(m_stmt, SQL_CLOSE);
    }
};

TEST_F(GetDataBufferSizeInterfaceTest, ARowReadIntoASmallerBufferThanTheRowBeforeStaysInsideIt)
{
    for (const Case& each : CASES)
    {
        for (SQLSMALLINT cType : C_TYPES)
        {
            SCOPED_TRACE(std::string(each.m_type) + " as C type " + std::to_string(cType) + " through " +
                         ManagerName());
            ReadRows(each, cType, {64, 4, 1, 0});
        }
    }
}

TEST_F(GetDataBufferSizeInterfaceTest, ARowReadIntoALargerBufferThanTheRowBeforeGetsItsWholeValue)
{
    for (const Case& each : CASES)
    {
        for (SQLSMALLINT cType : C_TYPES)
        {
            SCOPED_TRACE(std::string(each.m_type) + " as C type " + std::to_string(cType) + " through " +
                         ManagerName());
            ReadRows(each, cType, {0, 1, 4, 64});
        }
    }
}

}  // namespace
