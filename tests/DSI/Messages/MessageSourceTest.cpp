/*
 * Checks how error texts are read from XML message files and turned into a prefixed text and a
 * native error code. Small string builders produce the XML, the fixture writes it to a temporary
 * folder, points ERRORMESSAGESPATH there and creates a source, and the tests compare what a lookup
 * gives. A failed lookup does not throw: its text explains the reason and its code is -1. Settings
 * are in place before a source is created and stay until it is gone.
 */
#include "DSI/DSIException.h"
#include "DSI/DSIMessageManager.h"
#include "DSI/DSIMessageSource.h"
#include "Support/SharedPtr.h"
#include "fakes/DSI/ScopedDriverSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace Orlek::DSI;
using Orlek::DSI::Fake::ScopedDriverSettings;
using Orlek::Support::orlek_wstring;

namespace
{

std::string Utf8(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(Orlek::Support::ENC_UTF8);
}

orlek_wstring W(const std::string& in_text)
{
    return orlek_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()), Orlek::Support::ENC_UTF8);
}

std::string Package(const std::string& in_id, const std::string& in_errors,
                    const std::string& in_component = "Divero")
{
    return "  <Package DefaultComponent=\"" + in_component + "\" ID=\"" + in_id + "\">\n" + in_errors +
           "  </Package>\n";
}

// Nothing is escaped, so in_text may hold entities, CDATA or child elements. in_extra is pasted
// straight after the code's closing quote and therefore has to begin with a space.
std::string Error(const std::string& in_key, const std::string& in_code, const std::string& in_text,
                  const std::string& in_extra = "")
{
    return "    <Error Key=\"" + in_key + "\" NativeErrorCode=\"" + in_code + "\"" + in_extra + ">" +
           in_text + "</Error>\n";
}

std::string Messages(const std::string& in_packages)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Messages>\n" + in_packages + "</Messages>\n";
}

// Message files in a temporary folder named by ERRORMESSAGESPATH, and a
// message source with "AOMessages" registered for component 101.
class MessageSourceTest : public ::testing::Test
{
protected:
    MessageSourceTest() {}

    // Works in a fixed order: files, then the setting that names their folder, then a new source
    // registered for component 101. An empty list still makes the setting, so lookups then fail
    // for want of files.
    void UseFiles(const std::vector<std::pair<std::string, std::string>>& in_files)
    {
        for (const auto& file : in_files)
        {
            m_files.WriteFile(file.first, file.second);
        }
        // Destroys the old settings before the next ones are built. reset(new ...) alone would
        // construct the new object first and destroy the old one afterwards, so the two scopes
        // would overlap.
        m_settings.reset();
        m_settings.reset(new ScopedDriverSettings({{"ERRORMESSAGESPATH", m_files.GetPath() + "messages"}}));
        m_source = Orlek::Support::SharedPtr<DSIMessageSource>(new DSIMessageSource(true));
        m_source->RegisterMessages("AOMessages", 101);
    }

    void TearDown() override { m_source = Orlek::Support::SharedPtr<DSIMessageSource>(); }

    // Picks the LoadMessage overload by the pointer: null takes the one without parameters, while
    // a vector, even an empty one, takes the one that substitutes. Without parameters placeholders
    // stay as written and failure texts list none.
    std::string Load(const std::string& in_key, std::int32_t in_component, std::int32_t& out_code,
                     const std::vector<std::string>* in_params = nullptr,
                     const std::string& in_locale = "en-US")
    {
        orlek_wstring text;
        if (nullptr == in_params)
        {
            m_source->LoadMessage(in_locale, W(in_key), in_component, text, out_code);
        }
        else
        {
            std::vector<orlek_wstring> params;
            for (const std::string& param : *in_params)
            {
                params.push_back(W(param));
            }
            m_source->LoadMessage(in_locale, W(in_key), in_component, params, text, out_code);
        }
        return Utf8(text);
    }

    std::string Base() const { return m_files.GetPath() + "messages/"; }

    // Members are destroyed from last to first, so the source goes before the settings and the
    // settings before the folder.
    Orlek::DSI::Fake::TemporaryFolder m_files;
    std::unique_ptr<ScopedDriverSettings> m_settings;
    Orlek::Support::SharedPtr<DSIMessageSource> m_source;
};

const char* const FAILURE_PREFIX =
    "[Orlek][DSI] An error occurred while attempting to retrieve the error message for key '";
// What the text about missing files adds on how to point the driver at them.
const std::string HOW_TO_SET =
    " The files are read from the locale's folder (en-US/) beside the driver library, or below the folder "
    "that ERRORMESSAGESPATH names in the [Driver] section of orlek.diveroodbc.ini.";

}  // namespace

TEST_F(MessageSourceTest, PrefixesAndSubstitutesParameters)
{
    UseFiles({{"messages/AOMessages_en-US.xml", Messages(Package("101", Error("K", "7", "a %1% b %2%")))}});
    std::int32_t code = 0;
    const std::vector<std::string> params{"p"};
    // One parameter for two placeholders: %1% becomes p, and %2% stays in the text because nothing
    // was passed for it.
    EXPECT_EQ("[Orlek][Divero] (7) a p b %2%", Load("K", 101, code, &params));
    EXPECT_EQ(7, code);
    EXPECT_EQ("[Orlek][Divero] (7) a %1% b %2%", Load("K", 101, code));
    EXPECT_EQ(7, m_source->GetNativeErrorCode(W("K"), 101));
}

TEST_F(MessageSourceTest, MissingFileGivesTheFailureText)
{
    UseFiles({});
    std::int32_t code = 0;
    const std::vector<std::string> params{"p"};
    EXPECT_EQ(
        std::string(FAILURE_PREFIX) +
            "K' with message parameters ['p'] and component ID 101: Could not open error message files - "
            "Check that \"" +
            Base() + "en-US/AOMessages.xml\" or \"" + Base() +
            "AOMessages_en-US.xml\" exists and are accessible." + HOW_TO_SET,
        Load("K", 101, code, &params));
    EXPECT_EQ(-1, code);
    EXPECT_EQ(-1, m_source->GetNativeErrorCode(W("K"), 101));
}

TEST_F(MessageSourceTest, FaultyFilesGiveTheirReasons)
{
    // An empty file and a root without packages have reasons of their own; the other rows share
    // the XML_Parse() text, whether the markup is broken or its content is refused. Refused
    // content includes the code 7x, an Error without Key, and Params of 65536, one more than 16
    // unsigned bits can hold.
    const struct
    {
        const char* m_name;
        std::string m_content;
        std::string m_reason;
    } cases[] = {
        {"empty", "", "Error message file was empty."},
        {"no package", Messages(""), "Error message file contained no package tag."},
        {"malformed", "<Messages><Package", "XML_Parse() failed while parsing error message file."},
        {"nested element", Messages(Package("101", Error("K", "7", "x <b>y</b>"))),
         "XML_Parse() failed while parsing error message file."},
        {"bad code", Messages(Package("101", Error("K", "7x", "x"))),
         "XML_Parse() failed while parsing error message file."},
        {"missing key", Messages(Package("101", "    <Error NativeErrorCode=\"1\">x</Error>\n")),
         "XML_Parse() failed while parsing error message file."},
        {"empty missing key", Messages(Package("101", "    <Error NativeErrorCode=\"1\"/>\n")),
         "XML_Parse() failed while parsing error message file."},
        {"bad params", Messages(Package("101", Error("K", "7", "x", " Params=\"65536\""))),
         "XML_Parse() failed while parsing error message file."},
        {"other root", "<Other><x/></Other>", "XML_Parse() failed while parsing error message file."},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.m_name);
        Orlek::DSI::Fake::TemporaryFolder folder;
        folder.WriteFile("AOMessages_en-US.xml", entry.m_content);
        ScopedDriverSettings settings({{"ERRORMESSAGESPATH", folder.GetPath()}});
        DSIMessageSource source(true);
        source.RegisterMessages("AOMessages", 101);
        orlek_wstring text;
        std::int32_t code = 0;
        source.LoadMessage("en-US", W("K"), 101, text, code);
        EXPECT_EQ(std::string(FAILURE_PREFIX) + "K' and component ID 101: " + entry.m_reason, Utf8(text));
        EXPECT_EQ(-1, code);
        // The file is not read again.
        source.LoadMessage("en-US", W("K"), 101, text, code);
        EXPECT_EQ(-1, code);
    }
}

// Places one message at each end of a file of 8192 bytes, so a reader that loses the last part of
// a full buffer, or stops before it, would miss Last.
TEST_F(MessageSourceTest, FileOfExactlyOneBufferParsesCompletely)
{
    std::string head =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Messages>\n  <Package DefaultComponent=\"D\" "
        "ID=\"101\">\n" +
        Error("First", "1", "one");
    const std::string tail = Error("Last", "2", "two") + "  </Package>\n</Messages>\n";
    // The comment markers take 7 bytes, so head, markers, fill and tail add up to 8192. The
    // subtraction is unsigned: if head and tail ever grew past 8185 bytes together, fill would
    // wrap to a huge number.
    const std::size_t fill = 8192 - head.size() - tail.size() - std::string("<!---->").size();
    const std::string file = head + "<!--" + std::string(fill, 'x') + "-->" + tail;
    ASSERT_EQ(8192u, file.size());
    UseFiles({{"messages/AOMessages_en-US.xml", file}});
    std::int32_t code = 0;
    EXPECT_EQ("[Orlek][D] (2) two", Load("Last", 101, code));
    EXPECT_EQ("[Orlek][D] (1) one", Load("First", 101, code));
    EXPECT_EQ(std::string(FAILURE_PREFIX) + "Nope' and component ID 101: Message not found in file \"" +
                  Base() + "AOMessages_en-US.xml\"",
              Load("Nope", 101, code));
    EXPECT_EQ(-1, code);
}

TEST_F(MessageSourceTest, UnknownElementsAreSkippedWithTheirContent)
{
    // The Error inside Notes has the same key K with code 99, so skipping only the Notes tag could
    // let it pass for a message. L follows the foreign elements and shows that reading picks up
    // after them. Inside an Error a child element makes the whole file fail instead.
    const std::string file =
        Messages("  <Notes><Error Key=\"K\" NativeErrorCode=\"99\">hidden</Error></Notes>\n" +
                 Package("101", "    <Comment>text <b>bold</b></Comment>\n" + Error("K", "5", "shown") +
                                    "    <Empty/>\n" + Error("L", "6", "after")));
    UseFiles({{"messages/AOMessages_en-US.xml", file}});
    std::int32_t code = 0;
    EXPECT_EQ("[Orlek][Divero] (5) shown", Load("K", 101, code));
    EXPECT_EQ("[Orlek][Divero] (6) after", Load("L", 101, code));
}

TEST_F(MessageSourceTest, PackagesComponentsAndCodes)
{
    // Key A occurs twice in package 101 and once in 102. The first entry of a package wins, so 101
    // gives -12 and not 13, while 102 gives 21. B replaces the package's component name with its
    // own, and C's entities and CDATA arrive as plain characters.
    const std::string file = Messages(
        Package("101", Error("A", "-12", "  spaced  ") + Error("B", "3", "", " Component=\"Other\"") +
                           Error("C", "4", "&lt;x&gt; <![CDATA[<y>]]>") + Error("A", "13", "second")) +
        Package("102", Error("A", "21", "two")));
    // Both places have a file here. The second holds no package and would fail on its own, so the
    // lookups succeed because the en-US folder comes first.
    UseFiles({{"messages/en-US/AOMessages.xml", file}, {"messages/AOMessages_en-US.xml", Messages("")}});
    m_source->RegisterMessages("AOMessages", 102);
    std::int32_t code = 0;
    EXPECT_EQ("[Orlek][Divero] (-12)   spaced  ", Load("A", 101, code));
    EXPECT_EQ(-12, code);
    EXPECT_EQ("[Orlek][Other] (3) ", Load("B", 101, code));
    EXPECT_EQ("[Orlek][Divero] (4) <x> <y>", Load("C", 101, code));
    EXPECT_EQ("[Orlek][Divero] (21) two", Load("A", 102, code));
}

TEST_F(MessageSourceTest, RegistrationAndUnknownComponents)
{
    UseFiles({});
    try
    {
        m_source->RegisterMessages("AOMessages", 101);
        // FAIL returns from the test without throwing, so the handler below does not see it.
        FAIL() << "no exception";
    }
    catch (const DSIException& e)
    {
        EXPECT_EQ("DuplicateComponentErr", Utf8(e.GetMessageKeyOrText()));
        ASSERT_EQ(3u, e.GetMessageParams().size());
        EXPECT_EQ("101", Utf8(e.GetMessageParams()[0]));
        EXPECT_EQ("AOMessages", Utf8(e.GetMessageParams()[1]));
        EXPECT_EQ("AOMessages", Utf8(e.GetMessageParams()[2]));
    }
    // Component 2 is refused although neither the test nor UseFiles has registered it.
    EXPECT_THROW(m_source->RegisterMessages("Mine", 2), DSIException);

    std::int32_t code = 0;
    const std::vector<std::string> params{"it's"};
    EXPECT_EQ(std::string(FAILURE_PREFIX) +
                  "K' with message parameters ['it''s'] and component ID 6: Invalid source component ID: 6",
              Load("K", 6, code, &params));
    EXPECT_EQ(-1, code);
}

TEST_F(MessageSourceTest, VendorNameAndLocales)
{
    UseFiles({{"messages/AOMessages_en-US.xml", Messages(Package("101", Error("K", "7", "us")))},
              {"messages/AOMessages_de-DE.xml", Messages(Package("101", Error("L", "8", "de")))}});
    std::int32_t code = 0;
    EXPECT_EQ("[Orlek][Divero] (7) us", Load("K", 101, code));
    m_source->SetVendorName(W("Zazire"));
    EXPECT_EQ("[Zazire][Divero] (7) us", Load("K", 101, code));
    EXPECT_EQ("[Zazire][Divero] (8) de", Load("L", 101, code, nullptr, "de-DE"));
    // A locale's files are its own: no fall-back to en-US for a data source.
    EXPECT_EQ(-1, (Load("K", 101, code, nullptr, "de-DE"), code));
    EXPECT_EQ(7, m_source->GetNativeErrorCode(W("K"), 101));

    // No messages were put under a or b, so K loading afterwards shows that the notification does
    // not move the source to its arguments.
    m_source->OnSettingChanged("ERRORMESSAGESPATH", "a", "b");
    EXPECT_EQ("[Zazire][Divero] (7) us", Load("K", 101, code));
}

// A locale without files of its own reads en-US's; when en-US's are missing too, the text names both
// locales' paths.
TEST_F(MessageSourceTest, ALocaleWithoutFilesReadsEnUs)
{
    // No fr-FR file exists at all, which is what permits the fall-back; in the test above de-DE
    // had a file that lacked the key, and the lookup failed.
    UseFiles({{"messages/en-US/AOMessages.xml", Messages(Package("101", Error("K", "7", "us")))}});
    std::int32_t code = 0;
    EXPECT_EQ("[Orlek][Divero] (7) us", Load("K", 101, code, nullptr, "fr-FR"));
    EXPECT_EQ(7, code);

    ASSERT_EQ(0, std::remove((Base() + "en-US/AOMessages.xml").c_str()));
    // A new source, which has read nothing yet; the old one leaves before its settings do.
    m_source = Orlek::Support::SharedPtr<DSIMessageSource>();
    UseFiles({});
    const std::string text = Load("K", 101, code, nullptr, "fr-FR");
    EXPECT_EQ(-1, code);
    for (const char* path : {"fr-FR/AOMessages.xml", "en-US/AOMessages.xml"})
    {
        EXPECT_NE(std::string::npos, text.find(Base() + path)) << text;
    }
    EXPECT_NE(std::string::npos, text.find(HOW_TO_SET)) << text;
}

TEST_F(MessageSourceTest, ParameterSubstitution)
{
    UseFiles({});
    // Placeholders count from 1 and are replaced by number, not by position: (1) %2%%1% with a and
    // b gives (1) ba. A number may repeat, and %+1% reads as 1. Whatever names no passed parameter
    // stays as written: %0%, %-3%, %x%, a lone percent sign, or %2% with one parameter. Surplus
    // parameters are ignored.
    const struct
    {
        std::string m_text;
        std::vector<std::string> m_params;
        std::string m_result;
    } cases[] = {
        {"x %1% y %2%", {"a", "b"}, "x a y b"},
        {"x %1% y %2%", {"a"}, "x a y %2%"},
        {"%1%%1%", {"a"}, "aa"},
        {"%1%%1%", {"a", "b"}, "aa"},
        {"none", {"a"}, "none"},
        {"100%", {"a"}, "100%"},
        {"%x% then %1%", {"a"}, "%x% then a"},
        {"%0% %+1%", {"a"}, "%0% a"},
        {"%-3%", {"a"}, "%-3%"},
        {"(1) %2%%1%", {"a", "b"}, "(1) ba"},
    };
    for (const auto& entry : cases)
    {
        std::vector<orlek_wstring> params;
        for (const std::string& param : entry.m_params)
        {
            params.push_back(W(param));
        }
        EXPECT_EQ(entry.m_result, Utf8(m_source->GetParameterizedMessage(W(entry.m_text), params)))
            << entry.m_text;
    }
    std::int64_t start = 0;
    std::int64_t end = 0;
    // The returned index counts from 0, so %2% gives 1; start and end are the positions of its two
    // percent signs, 2 and 4 in ab%2%.
    EXPECT_EQ(1, m_source->GetParameterIndex(W("ab%2%"), 0, start, end));
    EXPECT_EQ(2, start);
    EXPECT_EQ(4, end);
    EXPECT_EQ(-1, m_source->GetParameterIndex(W("ab"), 0, start, end));
    EXPECT_EQ(-1, end);
    EXPECT_EQ("'a', 'it''s'", DSIMessageSource::MessageParamsToString({W("a"), W("it's")}));
    EXPECT_EQ("", DSIMessageSource::MessageParamsToString({}));
}

TEST_F(MessageSourceTest, SdkComponentsNeverGetADataSourceReader)
{
    // The file does hold K for component 6, so the lookup fails by rule and not for lack of data.
    // Registering 6 raises no exception, but changes the reason given.
    UseFiles({{"messages/AOMessages_en-US.xml", Messages(Package("6", Error("K", "7", "six")))}});
    m_source->RegisterMessages("AOMessages", 6);
    std::int32_t code = 0;
    EXPECT_EQ(std::string(FAILURE_PREFIX) +
                  "K' and component ID 6: No message found for the given MessageID/Component combination.",
              Load("K", 6, code));
    EXPECT_EQ(-1, code);
}

TEST(DSIMessageManagerTest, RegistrationStopsAtTheFirstDuplicate)
{
    Orlek::DSI::Fake::TemporaryFolder files;
    files.WriteFile("Two_en-US.xml", Messages(Package("200", Error("K", "1", "two hundred"))));
    ScopedDriverSettings settings({{"ERRORMESSAGESPATH", files.GetPath()}});
    DSIMessageManager manager(false);
    // Components are registered in list order: 200 goes in, then 1 is refused with an exception.
    // The entry made before it is kept, as the lookup of 200 shows.
    EXPECT_THROW(manager.RegisterMessages(W("Two"), {200, 1}), DSIException);
    orlek_wstring text;
    std::int32_t code = 0;
    manager.GetErrorMessage("en-US", W("K"), 200, text, code, nullptr);
    EXPECT_EQ("[Divero] (1) two hundred", Utf8(text));
    // Adds square brackets round the list, so no parameters give [] where MessageParamsToString
    // gives an empty text.
    EXPECT_EQ("['a', 'b''c']", Utf8(DSIMessageManager::FormatMessageParameters({W("a"), W("b'c")})));
    EXPECT_EQ("[]", Utf8(DSIMessageManager::FormatMessageParameters({})));
}

TEST(DSIMessageManagerTest, QuotesInCandidatePathsAreDoubled)
{
    Orlek::DSI::Fake::TemporaryFolder files;
    const std::string base = files.GetPath() + "say\"hi\"";
    ScopedDriverSettings settings({{"ERRORMESSAGESPATH", base}});
    DSIMessageManager manager(true);
    manager.SetVendorName(W("V"));
    manager.RegisterMessages(W("AOMessages"), {101});
    orlek_wstring text;
    std::int32_t code = 0;
    manager.GetErrorMessage("en-US", W("K"), 101, text, code, nullptr);
    // The text puts paths in double quotes, so each quote inside a path is written twice: say"hi"
    // becomes say""hi"".
    const std::string quoted = files.GetPath() + "say\"\"hi\"\"/";
    EXPECT_EQ(
        "[V][DSI] An error occurred while attempting to retrieve the error message for key 'K' and component "
        "ID 101: Could not open error message files - Check that \"" +
            quoted + "en-US/AOMessages.xml\" or \"" + quoted +
            "AOMessages_en-US.xml\" exists and are accessible." + HOW_TO_SET,
        Utf8(text));
    EXPECT_EQ(-1, code);
}

// The shipped file: "InvalidArgument" of the support package carries the source file and line that
// every thrower of SI_ERR_INVALID_ARG passes.
TEST(ShippedMessages, InvalidArgumentOfTheSupportPackageNamesTheFileAndLine)
{
    const char* messages = std::getenv("DIVERO_MESSAGES_DIR");
    // Stops here when the variable is unset, since building a std::string from a null pointer is
    // undefined behaviour.
    ASSERT_NE(nullptr, messages);
    ScopedDriverSettings settings({{"ERRORMESSAGESPATH", std::string(messages)}});
    // No RegisterMessages call is needed: the source finds the support component by itself.
    Orlek::Support::SharedPtr<DSIMessageSource> source(new DSIMessageSource(true));
    orlek_wstring text;
    std::int32_t code = 0;
    source->LoadMessage("en-US", W("InvalidArgument"), Orlek::Support::SUPPORT_ERROR,
                        {W("FileHandler.cpp"), W("90")}, text, code);
    EXPECT_EQ("[Orlek][Support] (3032) Invalid argument in FileHandler.cpp at line 90.", Utf8(text));
    EXPECT_EQ(3032, code);
}
