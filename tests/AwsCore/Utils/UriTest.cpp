/*
 * Checks that a URI can be taken apart, changed and written out again without loss, and that
 * schemes and methods map to their names. The path is handed out and set in decoded form and is
 * encoded again on output. The query string stays encoded, and its parameters are decoded when
 * they are asked for.
 */
#include <gtest/gtest.h>

#include "AwsCore/Http/HttpTypes.h"
#include "AwsCore/Http/URI.h"

using namespace Aws::Http;

TEST(URI, ParsesSchemeHostPortPathAndQuery)
{
    URI uri("https://divero.eu-west-1.example.com:8443/base/a%20b?x=1&y=a%20b");
    EXPECT_TRUE(uri.IsValid());
    EXPECT_EQ(Scheme::HTTPS, uri.GetScheme());
    EXPECT_EQ("divero.eu-west-1.example.com", uri.GetAuthority());
    EXPECT_EQ(8443, uri.GetPort());
    EXPECT_EQ("/base/a b", uri.GetPath());
    EXPECT_EQ("/base/a%20b", uri.GetURLEncodedPath());
    EXPECT_EQ("?x=1&y=a%20b", uri.GetQueryString());
    const auto parameters = uri.GetQueryStringParameters();
    EXPECT_EQ("a b", parameters.find("y")->second);
    EXPECT_EQ("https://divero.eu-west-1.example.com:8443/base/a%20b?x=1&y=a%20b", uri.GetURIString());
    // A port other than the scheme's default belongs in the Host header; a default port is left
    // out, as the bare "h" in the next test shows.
    EXPECT_EQ("divero.eu-west-1.example.com:8443", uri.GetHostHeaderValue());
}

TEST(URI, PathAppendAndDefaults)
{
    URI bare("https://h.example.com");
    // A missing path stays empty and no slash is added, so callers append their own.
    EXPECT_EQ("", bare.GetPath());
    EXPECT_EQ(443, bare.GetPort());
    bare.SetPath(bare.GetPath() + "/");
    EXPECT_EQ("https://h.example.com/", bare.GetURIString());

    URI based("http://127.0.0.1:9000/base");
    based.SetPath(based.GetPath() + "/");
    EXPECT_EQ("/base/", based.GetURLEncodedPath());
    EXPECT_EQ("http://127.0.0.1:9000/base/", based.GetURIString());

    // The value is encoded on the way in, so its slash becomes %2F, and parameters keep the order
    // in which they were added.
    based.AddQueryStringParameter("QueryExecutionId", "id/1");
    based.AddQueryStringParameter("MaxResults", "5");
    EXPECT_EQ("?QueryExecutionId=id%2F1&MaxResults=5", based.GetQueryString());

    URI http("http://h");
    EXPECT_EQ(80, http.GetPort());
    // The port was never given, so it follows the scheme from 80 to 443.
    http.SetScheme(Scheme::HTTPS);
    EXPECT_EQ(443, http.GetPort());
    EXPECT_EQ("h", http.GetHostHeaderValue());
    // The brackets stay part of the authority, and the colons inside them do not start a port.
    EXPECT_EQ("[::1]", URI("http://[::1]:8080/").GetAuthority());
}

TEST(URI, ANulByteInThePathOrTheQueryIsEncodedNotCut)
{
    URI uri("http://h/a%00b/c?k%00=v%00w");
    // Six bytes, counting the NUL; without the length the expected text would end after "/a".
    EXPECT_EQ(std::string("/a\0b/c", 6), uri.GetPath());
    EXPECT_EQ("http://h/a%00b/c?k%00=v%00w", uri.GetURIString());
    EXPECT_EQ(std::string("v\0w", 3), uri.GetQueryStringParameters().find(std::string("k\0", 2))->second);

    URI built("http://h");
    built.SetPath(std::string("/x\0y", 4));
    built.AddQueryStringParameter("NextToken", std::string("t\0u", 3));
    EXPECT_EQ("http://h/x%00y?NextToken=t%00u", built.GetURIString());
}

TEST(URI, MalformedTextIsMarkedInvalid)
{
    // No text, no host, a port that is not a number, one above 65535, and a colon with no port
    // after it.
    for (const char* text :
         {"", "https://", "https://host:notaport/", "https://host:70000", "https://host:/"})
    {
        EXPECT_FALSE(URI(text).IsValid()) << text;
    }
}

TEST(HttpTypes, SchemeAndMethodNames)
{
    EXPECT_STREQ("https", SchemeMapper::ToString(Scheme::HTTPS));
    EXPECT_STREQ("http", SchemeMapper::ToString(Scheme::HTTP));
    EXPECT_EQ(Scheme::HTTP, SchemeMapper::FromString("HTTP"));
    EXPECT_EQ(Scheme::HTTPS, SchemeMapper::FromString("https"));
    // Pins the numeric value, so reordering the enum would fail here.
    EXPECT_EQ(1, static_cast<int>(HttpMethod::HTTP_POST));
    EXPECT_STREQ("POST", HttpMethodMapper::GetNameForHttpMethod(HttpMethod::HTTP_POST));
    EXPECT_STREQ("GET", HttpMethodMapper::GetNameForHttpMethod(HttpMethod::HTTP_GET));
}
