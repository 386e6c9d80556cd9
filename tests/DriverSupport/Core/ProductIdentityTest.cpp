// The product identity file and the product names, configuration file and log names built on it.
#include "DriverSupport/Core/DSLoggerFactory.h"
#include "DriverSupport/Core/DSODBCSemantics.h"
#include "DriverSupport/Core/DSProductHelper.h"
#include "DriverSupport/Core/DriverID.h"
#include "DriverSupportTestSupport.h"
#include "Support/OrlekSettingReader.h"
#include "fakes/DSI/ScopedDriverSettings.h"
#include "fakes/DriverSupport/SelfCopy.h"
#include "fakes/DriverSupport/TestCipher.h"
#include "fakes/Support/RecordingLogger.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace Orlek::DriverSupport;
using namespace DriverSupportTest;
using Orlek::DSI::Fake::TemporaryFolder;
using Orlek::Support::orlek_wstring;

namespace
{

// Carries the scenario name from RunScenario to the copy, where InScenario compares it.
const char SCENARIO_VARIABLE[] = "DS_IDENTITY_SCENARIO";

// Scenario tests run only inside a copy of this program made by RunScenario.
bool InScenario(const char* in_name)
{
    const char* scenario = std::getenv(SCENARIO_VARIABLE);
    return (nullptr != scenario) && (std::string(in_name) == scenario);
}

// Encrypts the document the way the driver expects it. Passing other key data makes a file that
// the driver cannot decrypt.
std::string IdentityFile(const std::string& in_xml, const std::string& in_keyData = Orlek::Fake::TEST_IDENTITY_KEYDATA)
{
    return Orlek::Fake::EncryptForTest(in_xml, in_keyData, Orlek::Fake::TEST_SALT);
}

// Copies this program beside the given files and runs one scenario test there.
void RunScenario(const char* in_name, const std::vector<std::pair<std::string, std::string>>& in_files,
                 const std::vector<std::string>& in_environment = {})
{
    TemporaryFolder folder;
    for (const auto& file : in_files)
    {
        // Files go in before the copy starts, because the copy looks for its identity and
        // configuration beside itself.
        folder.WriteFile(file.first, file.second);
    }
    std::vector<std::string> environment(in_environment);
    environment.push_back(std::string(SCENARIO_VARIABLE) + "=" + in_name);
    std::string output;
    // The scenario name serves as both the test filter and the variable's value, so it must equal
    // the name of an IdentityScenario test.
    const int status =
        Orlek::Fake::RunSelfCopy(folder.GetPath(), std::string("IdentityScenario.") + in_name, environment, output);
    EXPECT_EQ(0, status) << output;
    // The exit status is not enough: a run in which the test was skipped, or the filter matched
    // nothing, also ends with 0. Such a run does not report one passed test.
    EXPECT_NE(std::string::npos, output.find("[  PASSED  ] 1 test")) << output;
}

}  // namespace

TEST(ProductHelperTest, WithoutIdentityFileTheBuiltInNamesHold)
{
    // Set before the product values are, as SetDiveroProductInfo may look at this variable.
    setenv("ORLEK_DIVERO_ODBC_INI", "/opt/cfg/other.ini", 1);
    SetDiveroProductInfo();

    EXPECT_EQ("Orlek", Utf8(DSProductHelper::GetVendorName()));
    EXPECT_EQ("Orlek Divero ODBC Driver", Utf8(DSProductHelper::GetDriverName()));
    EXPECT_EQ("1.1.0.0001", Utf8(DSProductHelper::GetVersionNumber()));
    // The vendor name enters the file name in lower case and the variable name in upper case.
    EXPECT_EQ("orlek.diveroodbc.ini", Utf8(Orlek::Support::OrlekSettingReader::GetConfigurationIniFile()));
    EXPECT_EQ("ORLEK_DIVERO_ODBC_INI", Utf8(DSProductHelper::GetUnixEnvBranding(L"_DIVERO_ODBC_INI")));
    // The log name comes from the driver name in lower case with its blanks removed. The
    // connection log adds "_connection_" and the number.
    EXPECT_EQ("orlekdiveroodbcdriver.log", Utf8(DSProductHelper::GetStandardizedDriverLogFileName()));
    EXPECT_EQ("orlekdiveroodbcdriver_connection_3.log",
              Utf8(DSProductHelper::GetStandardizedConnectionLogFileName(3)));
    EXPECT_TRUE(DSProductHelper::GetDriverIDValue(L"vendor-name").IsEmpty());
    // The file name is appended without a separator, so the directory path has to supply one
    // itself.
    EXPECT_EQ(Utf8(DSProductHelper::GetDirectoryPath()) + "DiveroODBC.did", Utf8(DSProductHelper::GetDIDFilePath()));

    // A variable that names some file is never changed, and only its directory is used.
    EXPECT_STREQ("/opt/cfg/other.ini", std::getenv("ORLEK_DIVERO_ODBC_INI"));
    // The part after the last slash is cut off. A value without a slash, as below, names no
    // directory and gives an empty path.
    EXPECT_EQ("/opt/cfg", Utf8(DSProductHelper::GetDriverConfigPath()));
    setenv("ORLEK_DIVERO_ODBC_INI", "no-slash.ini", 1);
    EXPECT_EQ("", Utf8(DSProductHelper::GetDriverConfigPath()));
    // The environment belongs to the whole process, so the variable is removed before other tests
    // run.
    unsetenv("ORLEK_DIVERO_ODBC_INI");
}

TEST(ProductHelperTest, ProductLinesSayReadOnlyWithoutAccessMode)
{
    SetDiveroProductInfo();
    Orlek::Fake::RecordingLogger log(Orlek::Support::LOG_DEBUG);
    DSProductHelper::LogProductInfo(log);

    const std::vector<std::string> lines = log.Texts(Orlek::Support::LOG_DEBUG);
    ASSERT_EQ(5u, lines.size()) << log.Dump();
    EXPECT_EQ("Vendor name: Orlek", lines[0]);
    EXPECT_EQ("Driver name: Orlek Divero ODBC Driver", lines[1]);
    EXPECT_EQ("Driver version: 1.1.0.0001", lines[2]);
    EXPECT_EQ("Driver is read-only", lines[3]);
    // The front of this line is left unchecked, and its ending says that the driver was built for
    // 64 bits.
    EXPECT_NE(std::string::npos, lines[4].find(" loaded this 64-bit driver"));

    // The product lines are debug messages, so a logger at info level must receive none of them.
    Orlek::Fake::RecordingLogger quiet(Orlek::Support::LOG_INFO);
    DSProductHelper::LogProductInfo(quiet);
    EXPECT_TRUE(quiet.m_lines.empty());
}

TEST(ProductHelperTest, TurkishFoldingFollowsTheDefaultLocaleLanguage)
{
    struct Case
    {
        const char* locale;
        orlek_wstring::CaseInsensitiveBehaviour expected;
    };
    // Turkish and Azerbaijani pair dotted i with dotted capital İ and dotless ı with I, so they
    // need their own case folding. The other languages use the default one.
    const Case cases[] = {
        {"tr_TR", orlek_wstring::CASE_INSENSITIVE_TURKISH},
        {"az_AZ", orlek_wstring::CASE_INSENSITIVE_TURKISH},
        {"en_US", orlek_wstring::CASE_INSENSITIVE_DEFAULT},
        {"de_DE", orlek_wstring::CASE_INSENSITIVE_DEFAULT},
    };
    // The default locale is shared by the whole process, so it is saved here and put back after
    // the loop.
    const icu::Locale saved = icu::Locale::getDefault();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.locale);
        // Set afresh in each round, since ICU functions do nothing when they are handed a status
        // that already holds a failure.
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(c.locale), status);
        EXPECT_EQ(c.expected, DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver());
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(saved, status);
}

TEST(ProductHelperTest, ErrorTextsNeedTheDriverObject)
{
    // The same exception is rendered twice. Without a driver object the text is empty; once
    // ScopedFakeDriver registers the message file for component 110, both parameters appear. The
    // stored key is unchanged by this.
    const Orlek::Support::ErrorException error(Orlek::Support::DIAG_GENERAL_ERROR, 110, L"DSOpenSSLError",
                                               {"EVP_Call", "bad decrypt"});
    EXPECT_EQ("", Utf8(DSLoggerFactory::GetErrorMessageEnUS(error)));
    ScopedFakeDriver driver;
    const std::string text = Utf8(DSLoggerFactory::GetErrorMessageEnUS(error));
    EXPECT_NE(std::string::npos, text.find("EVP_Call")) << text;
    EXPECT_NE(std::string::npos, text.find("bad decrypt")) << text;
    EXPECT_EQ("DSOpenSSLError", Utf8(error.GetMessageKeyOrText()));
}

TEST(ProductHelperTest, LoggersWriteUnderTheirOwnName)
{
    Orlek::DSI::Fake::TemporaryFolder logs;
    Orlek::DSI::Fake::ScopedDriverSettings settings({{"LogPath", logs.GetPath()}, {"LogLevel", "6"}});
    std::unique_ptr<Orlek::Support::ILogger> log(DSLoggerFactory::CreateLogger(L"orlekdiveroodbcdriver.log"));
    ASSERT_NE(nullptr, log.get());
    log->LogInfo("Orlek::DriverSupport", "Test", "Test", "%s", "a line");
    // The logger is destroyed before the file is read, so a line still held in a buffer cannot be
    // missed.
    log.reset();
    EXPECT_NE(std::string::npos, logs.ReadFile("orlekdiveroodbcdriver.log").find("a line"));
}

// Scenarios run in copies of this program.

TEST(ProductHelperTest, IdentityVendorWithBlankBrandsTheFileAndVariable)
{
    // The names contain blanks, a colon and a slash on purpose: the scenario checks what becomes
    // of them in file names and in the variable name.
    const std::string xml =
        "<product>\n  <vendor-name>Acme Data</vendor-name>\n  <driver-name>My Driver: Test/1</driver-name>\n"
        "  <connection-log-file-name-prefix>conn</connection-log-file-name-prefix>\n"
        "  <access-mode>RW</access-mode>\n</product>\n";
    RunScenario("AcmeVendor", {{"DiveroODBC.did", IdentityFile(xml)}});
}

TEST(ProductHelperTest, IdentityFileOfOtherKeyDataGivesBuiltInNames)
{
    const std::string xml = "<product><vendor-name>Acme Data</vendor-name></product>";
    // The document itself is valid; just the key data differs, so the vendor name in it must not
    // come through.
    RunScenario("OtherKeyData", {{"DiveroODBC.did", IdentityFile(xml, std::string(32, 'k'))}});
}

TEST(ProductHelperTest, EmptyVariablePointsAtTheFileBesideTheLibrary)
{
    // The trailing "=" sets the variable to an empty value, which is different from leaving it
    // unset. The driver may fill in an empty one, while one that names a file stays as it is.
    RunScenario("IniBesideLibrary", {{"orlek.diveroodbc.ini", "[Driver]\nMaxCatalogNameLen=99\n"}},
                {"ORLEK_DIVERO_ODBC_INI="});
}

TEST(IdentityScenario, AcmeVendor)
{
    // In a normal run of the program the variable is not set and the test skips itself. The checks
    // below need the files that RunScenario puts beside the copy.
    if (!InScenario("AcmeVendor"))
    {
        GTEST_SKIP() << "runs in a copy of the program";
    }
    SetDiveroProductInfo();
    EXPECT_EQ("Acme Data", Utf8(DSProductHelper::GetVendorName()));
    // The rules differ by target. The configuration file keeps the blank of "Acme Data", the
    // variable name drops it, and the log name keeps just letters and digits: "My Driver: Test/1"
    // becomes mydrivertest1.
    EXPECT_EQ("acme data.diveroodbc.ini", Utf8(Orlek::Support::OrlekSettingReader::GetConfigurationIniFile()));
    EXPECT_EQ("ACMEDATA_DIVERO_ODBC_INI", Utf8(DSProductHelper::GetUnixEnvBranding(L"_DIVERO_ODBC_INI")));
    EXPECT_EQ("mydrivertest1.log", Utf8(DSProductHelper::GetStandardizedDriverLogFileName()));
    // The prefix from the identity file replaces the default name and its "_connection_" part; the
    // number follows directly.
    EXPECT_EQ("conn7.log", Utf8(DSProductHelper::GetStandardizedConnectionLogFileName(7)));
    Orlek::Fake::RecordingLogger log;
    DSProductHelper::LogProductInfo(log);
    EXPECT_TRUE(log.Contains("Driver is read-only")) << log.Dump();
    EXPECT_TRUE(log.Contains("Driver name: My Driver: Test/1")) << log.Dump();
}

TEST(IdentityScenario, OtherKeyData)
{
    if (!InScenario("OtherKeyData"))
    {
        GTEST_SKIP() << "runs in a copy of the program";
    }
    SetDiveroProductInfo();
    EXPECT_EQ("Orlek", Utf8(DSProductHelper::GetVendorName()));
    EXPECT_EQ("orlek.diveroodbc.ini", Utf8(Orlek::Support::OrlekSettingReader::GetConfigurationIniFile()));
    // The identity value is empty, so the vendor name above came from the built-in values.
    EXPECT_TRUE(DSProductHelper::GetDriverIDValue(L"vendor-name").IsEmpty());
}

TEST(IdentityScenario, IniBesideLibrary)
{
    if (!InScenario("IniBesideLibrary"))
    {
        GTEST_SKIP() << "runs in a copy of the program";
    }
    SetDiveroProductInfo();
    // Compared as exact text, including the slash added after the directory path.
    const std::string expected = Utf8(DSProductHelper::GetDirectoryPath()) + "/orlek.diveroodbc.ini";
    // Must stop the test on null, because building a std::string from a null pointer is undefined.
    ASSERT_NE(nullptr, std::getenv("ORLEK_DIVERO_ODBC_INI"));
    EXPECT_EQ(expected, std::string(std::getenv("ORLEK_DIVERO_ODBC_INI")));
    // The file spells the key MaxCatalogNameLen, so this lookup succeeds through the
    // case-insensitive comparison. An absent key gives an empty text.
    EXPECT_EQ("99", Utf8(DSProductHelper::GetDriverConfiguration(L"maxcatalognamelen",
                                                                 orlek_wstring::CASE_INSENSITIVE_DEFAULT)));
    EXPECT_EQ("", Utf8(DSProductHelper::GetDriverConfiguration(L"Absent", orlek_wstring::CASE_INSENSITIVE_DEFAULT)));
}

// The reader itself, on files of its own.

class DriverIDTest : public ::testing::Test
{
protected:
    // Joins without a separator, so it relies on the folder's path ending in one.
    std::string Path(const std::string& in_name) const { return m_folder.GetPath() + in_name; }

    // Writes the encrypted document and returns the value of in_key read from it.
    std::string Read(const std::string& in_xml, const std::string& in_key)
    {
        // Each call overwrites the same file, and the reader is created after the write, so no
        // value is carried over from an earlier case.
        m_folder.WriteFile("id.did", IdentityFile(in_xml));
        DriverID id(W(Path("id.did")));
        return Utf8(DriverID::GetDriverIDValue(orlek_wstring(), W(in_key), &id));
    }

    TemporaryFolder m_folder;
};

TEST_F(DriverIDTest, ElementRules)
{
    struct Case
    {
        const char* name;
        const char* xml;
        const char* key;
        const char* expected;
    };
    // In the joined case the line break vanishes but the three blanks before "two" stay. In the
    // broken document </e> does not match <d>: a, b and c are complete by then and keep their
    // values, while d is lost.
    const Case cases[] = {
        {"plain value", "<r><vendor-name>Acme</vendor-name></r>", "vendor-name", "Acme"},
        {"trimmed", "<r><a>  x  </a></r>", "a", "x"},
        {"lines joined, inner indentation kept", "<r><a>one\n   two\n</a></r>", "a", "one   two"},
        {"later of two wins", "<r><a>1</a><a>2</a></r>", "a", "2"},
        {"lookup is case-sensitive", "<r><vendor-name>Acme</vendor-name></r>", "Vendor-Name", ""},
        {"parent element stores nothing", "<r><a>x</a></r>", "r", ""},
        {"values before a syntax error stay", "<r><a>1</a><b>2</b><c>3</c><d>4</e></r>", "c", "3"},
        {"nothing after a syntax error", "<r><a>1</a><b>2</b><c>3</c><d>4</e></r>", "d", ""},
        {"attributes ignored", "<r><a x=\"y\">v</a></r>", "a", "v"},
        {"whole padding block", "<r><vendor-name>Acme------Data</vendor-name></r>", "vendor-name", "Acme------Data"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Read(c.xml, c.key));
    }
    // Guards the last case: the document is 48 bytes, three full cipher blocks, so a whole block
    // of padding follows. Editing the text could lose that property unnoticed.
    EXPECT_EQ(0u, std::string("<r><vendor-name>Acme------Data</vendor-name></r>").size() % 16);
}

TEST_F(DriverIDTest, MissingOrForeignFilesGiveNoValuesAndNoError)
{
    // Constructing a reader on an absent file must not throw; it just has no values.
    DriverID missing(W(Path("absent.did")));
    EXPECT_TRUE(DriverID::GetDriverIDValue(orlek_wstring(), L"vendor-name", &missing).IsEmpty());

    m_folder.WriteFile("other.did", Orlek::Fake::EncryptForTest("<r><vendor-name>A</vendor-name></r>",
                                                                std::string(32, 'x'), Orlek::Fake::TEST_SALT));
    DriverID other(W(Path("other.did")));
    EXPECT_TRUE(DriverID::GetDriverIDValue(orlek_wstring(), L"vendor-name", &other).IsEmpty());

    // Three bytes are less than one cipher block, so this file cannot be a complete encrypted
    // document.
    m_folder.WriteFile("short.did", "abc");
    DriverID shortFile(W(Path("short.did")));
    EXPECT_TRUE(DriverID::GetDriverIDValue(orlek_wstring(), L"vendor-name", &shortFile).IsEmpty());
}
