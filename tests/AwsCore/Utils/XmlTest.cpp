/*
 * Checks that XML text becomes a tree of nodes that can be searched by name, and that unusable
 * text ends in an error message and a null root instead of an exception. Lookups return nodes by
 * value, and a lookup that finds nothing returns a null node, so calls can be chained without
 * testing each step.
 */
#include <gtest/gtest.h>

#include <string>

#include "AwsCore/Utils/Xml/XmlSerializer.h"

using Aws::Utils::Xml::XmlDocument;
using Aws::Utils::Xml::XmlNode;

TEST(Xml, ReadsElementsTextAndAttributes)
{
    const XmlDocument document = XmlDocument::CreateFromXmlString(
        "<?xml version=\"1.0\"?>\n<AssumeRoleResponse xmlns=\"https://sts.example.com/\">"
        "<AssumeRoleResult><Credentials><AccessKeyId>AKID</AccessKeyId>"
        "<SecretAccessKey>s&amp;k</SecretAccessKey><Expiration>2026-01-01T00:00:00Z</Expiration>"
        "</Credentials><Item n=\"1\">a</Item><Item n=\"2\">b</Item><Other/><Item n=\"3\">\xC3\xA9</Item>"
        "</AssumeRoleResult></AssumeRoleResponse>");
    ASSERT_TRUE(document.WasParseSuccessful()) << document.GetErrorMessage();
    const XmlNode root = document.GetRootElement();
    EXPECT_EQ("AssumeRoleResponse", root.GetName());
    EXPECT_EQ("https://sts.example.com/", root.GetAttributeValue("xmlns"));
    const XmlNode result = root.FirstChild("AssumeRoleResult");
    const XmlNode credentials = result.FirstChild("Credentials");
    EXPECT_EQ("AKID", credentials.FirstChild("AccessKeyId").GetText());
    // The entity &amp; is decoded, so callers see the plain character.
    EXPECT_EQ("s&k", credentials.FirstChild("SecretAccessKey").GetText());
    EXPECT_TRUE(credentials.FirstChild("SessionToken").IsNull());
    // Looking further below a null node gives another null node, whose text is empty.
    EXPECT_EQ("", credentials.FirstChild("SessionToken").FirstChild("X").GetText());

    std::string items;
    // NextNode with a name skips siblings called otherwise, so the Other element between the
    // second and third Item does not end the loop.
    for (XmlNode item = result.FirstChild("Item"); !item.IsNull(); item = item.NextNode("Item"))
    {
        items += item.GetAttributeValue("n") + item.GetText();
    }
    EXPECT_EQ("1a2b3\xC3\xA9", items);
    // Without a name, the very next sibling is returned.
    EXPECT_EQ("Item", credentials.NextNode().GetName());
    EXPECT_EQ("AssumeRoleResult", credentials.Parent().GetName());
    EXPECT_TRUE(root.NextNode().IsNull());
}

TEST(Xml, MalformedOrHostileTextIsReportedNotThrown)
{
    // Entities that refer to entities multiply: &b; stands for 6 * 10 = 60 characters, and each
    // further level would multiply that again. Such a document has to be refused.
    const std::string billionLaughs =
        "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
        "<l>&b;</l>";
    // The remaining texts are wrongly nested, empty, not XML, never closed, or nothing but opening
    // brackets.
    for (const std::string& text :
         {std::string("<a><b></a>"), std::string(""), std::string("plain text"),
          std::string("<a>") + std::string(1000, 'x'), billionLaughs, std::string(100000, '<')})
    {
        const XmlDocument document = XmlDocument::CreateFromXmlString(text);
        EXPECT_FALSE(document.WasParseSuccessful());
        EXPECT_FALSE(document.GetErrorMessage().empty());
        EXPECT_TRUE(document.GetRootElement().IsNull());
    }
    std::string deep;
    for (int i = 0; i < 5000; ++i)
    {
        // Leaves 5000 elements open inside one another, so a parser that recurses for each level
        // would go that deep before it could report the missing end tags.
        deep += "<d>";
    }
    EXPECT_FALSE(XmlDocument::CreateFromXmlString(deep).WasParseSuccessful());
}

TEST(Xml, NodesKeepTheirDocumentAlive)
{
    // Declared outside the block, so it outlives the document it came from; the node must
    // therefore share ownership of the parsed content and not merely point into the document.
    XmlNode node;
    {
        const XmlDocument document = XmlDocument::CreateFromXmlString("<a><b>kept</b></a>");
        node = document.GetRootElement().FirstChild("b");
    }
    EXPECT_EQ("kept", node.GetText());
}
