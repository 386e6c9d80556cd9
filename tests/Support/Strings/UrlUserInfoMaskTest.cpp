// The user information of addresses, hidden before a setting's value is logged.
#include "Support/NarrowStringUtilities.h"

#include <gtest/gtest.h>

#include <string>

using Orlek::Support::MaskUrlUserInfo;

TEST(UrlUserInfoMaskTest, UserInformationOfEveryAddressIsHidden)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"user and password", "http://user:secret@proxy:8080", "http://***@proxy:8080"},
        {"user alone", "https://user@host/path", "https://***@host/path"},
        {"'@' in the password", "http://u:p@ss@host", "http://***@host"},
        {"path, query and fragment stay", "https://u:p@h/a@b?c=d@e#f", "https://***@h/a@b?c=d@e#f"},
        {"two addresses", "socks5://a:b@h1 and ftp://c:d@h2/x", "socks5://***@h1 and ftp://***@h2/x"},
        {"no user information", "https://host.example/p?mail=a@b", "https://host.example/p?mail=a@b"},
        {"no scheme before the separator", "://u:p@h", "://u:p@h"},
        {"scheme-less proxy host", "user:secret@proxy", "***@proxy"},
        {"scheme-less with a port", "user:secret@proxy:3128", "***@proxy:3128"},
        {"e-mail address", "someone@example.com", "someone@example.com"},
        {"plain value", "s3://bucket/results/", "s3://bucket/results/"},
        {"role with an '@' after its path", "arn:aws:iam::1:role/a@b", "arn:aws:iam::1:role/a@b"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, MaskUrlUserInfo(c.text));
    }
}
