// A library of the build, registered as it stands with no message folder named and DriverLocale=de-DE,
// reads its texts from the en-US/ files beside itself.
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <string>

using namespace InterfaceTest;

namespace
{

// What the driver says when it cannot read its texts.
const char* const UNREADABLE = "Could not open error message files";

// The first record of a handle, its native code and its text.
struct Record
{
    std::string m_state;
    SQLINTEGER m_native;
    std::string m_message;
};

Record FirstRecord(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    SQLCHAR state[6] = {0};
    SQLCHAR message[2048] = {0};
    Record record{"", 0, ""};
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLGetDiagRec(in_handleType, in_handle, 1, state, &record.m_native, message,
                                               sizeof(message), &length));
    record.m_state = reinterpret_cast<char*>(state);
    record.m_message = reinterpret_cast<char*>(message);
    return record;
}

void ExpectReadable(const Record& in_record, const std::string& in_contained)
{
    EXPECT_EQ(std::string::npos, in_record.m_message.find(UNREADABLE)) << in_record.m_message;
    EXPECT_NE(-1, in_record.m_native) << in_record.m_message;
    EXPECT_NE(std::string::npos, in_record.m_message.find(in_contained)) << in_record.m_message;
}

#ifndef MESSAGES_OF_THE_DIVERO_DRIVER
TEST(MessagesBesideLibraryTest, TheInterfaceLayersTextsAreRead)
{
    Handles handles;
    handles.Connect();
    SQLUINTEGER value = 1;
    ASSERT_EQ(SQL_ERROR, Api().SQLSetConnectAttr(handles.m_dbc, 99999, &value, SQL_IS_UINTEGER));
    const Record record = FirstRecord(SQL_HANDLE_DBC, handles.m_dbc);
    EXPECT_EQ("HY092", record.m_state);
    ExpectReadable(record, "99999");
}
#else
// Refused while the settings are read, before any request: no service is needed. The texts of the
// interface layer's file and of the data source's.
TEST(MessagesBesideLibraryTest, TheDataSourcesTextsAreRead)
{
    struct Case
    {
        const char* keys;
        const char* contained;
    };
    const Case cases[] = {
        {"AwsRegion=us-east-1", "Missing credentials"},
        {"UID=a;PWD=b;AwsRegion=us-east-1;S3OutputEncOption=AES256", "SSE-KMS"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        Handles handles;
        const std::string text = "DSN=" + DataSourceName() + ";" + c.keys;
        SQLCHAR* connection = reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
        ASSERT_EQ(SQL_ERROR, Api().SQLDriverConnect(handles.m_dbc, nullptr, connection, SQL_NTS, nullptr, 0,
                                                    nullptr, SQL_DRIVER_NOPROMPT));
        ExpectReadable(FirstRecord(SQL_HANDLE_DBC, handles.m_dbc), c.contained);
    }
}
#endif

}  // namespace
