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
        {"'#' in the password", "http://user:se#cret@proxy", "http://***@proxy"},
        {"'/', '?' and a blank in the password", "socks5://u:a/b?c d@proxy:1080", "socks5://***@proxy:1080"},
        {"a path or query with an '@' is masked up to it", "https://u:p@h/a@b?c=d@e#f", "https://***@e#f"},
        {"two addresses: up to the last '@'", "socks5://a:b@h1 and ftp://c:d@h2/x", "socks5://***@h2/x"},
        {"no user information, an '@' in the query", "https://host.example/p?mail=a@b", "https://***@b"},
        {"no scheme before the separator", "://u:p@h", "***@h"},
        {"text before the scheme", "see http://u:p@h", "***@h"},
        {"'://' inside a password without scheme", "user:a://b@proxy", "***@proxy"},
        {"scheme-less proxy host", "user:secret@proxy", "***@proxy"},
        {"scheme-less with a port", "user:secret@proxy:3128", "***@proxy:3128"},
        {"scheme-less, ';' in the password", "user:Ab;tail@proxy", "***@proxy"},
        {"scheme-less user name alone", "token@proxy:3128", "***@proxy:3128"},
        {"e-mail address", "someone@example.com", "***@example.com"},
        {"e-mail address with a port", "someone@example.com:25", "***@example.com:25"},
        {"plain value", "s3://bucket/results/", "s3://bucket/results/"},
        {"role with an '@' after its path", "arn:aws:iam::1:role/a@b", "***@b"},
        {"masked already", "http://***@proxy", "http://***@proxy"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, MaskUrlUserInfo(c.text));
    }
}
