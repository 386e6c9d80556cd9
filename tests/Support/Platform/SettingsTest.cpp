/*
 * Checks the ini parser and the process-wide OrlekSettingReader built on such files. The IniTest
 * fixture writes a text and loads one section of it into a map. SettingReaderTest points the
 * reader at a temporary driver.ini through an environment variable. The reader loads the file at
 * the first access and keeps the result, so a test has to write its text before that, and needs
 * Finalize and InitializeInstance before a second text can take effect.
 */
#include "TempDirectory.h"

#include "Support/DMCharacteristics.h"
#include "Support/ErrorException.h"
#include "Support/IniFileConfigurationReader.h"
#include "Support/OrlekSettingReader.h"
#include "Support/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SupportExceptions.h"
#include "Support/WideStreamConverterFactory.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

using namespace Orlek::Support;

namespace
{
orlek_wstring W(const std::string& in_text)
{
    return orlek_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()), ENC_UTF8);
}

std::string N(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(ENC_UTF8);
}

// Parses an ini text for one section (a null section: keys before any header).
class IniTest : public ::testing::Test
{
protected:
    // Overwrites the same file on each call and starts with an empty map, so one test can load
    // several texts. A parse error is not caught here; FailingLine relies on receiving it.
    ConfigurationMap Load(const std::string& in_content, const orlek_wstring& in_section)
    {
        TempDirectory::Write(m_temp / "test.ini", in_content);
        ConfigurationMap keys;
        IniFileConfigurationReader reader(false);
        EXPECT_TRUE(reader.LoadConfiguration(keys, W(m_temp.Path()), W("test.ini"), in_section));
        return keys;
    }

    // The line number that "IniParseError" names, or -1 when the text parses.
    int FailingLine(const std::string& in_content)
    {
        try
        {
            Load(in_content, W("Driver"));
        }
        catch (const ProductException& e)
        {
            EXPECT_EQ("IniParseError", N(e.GetMessageKeyOrText()));
            EXPECT_EQ(m_temp / "test.ini", N(e.GetMessageParams().at(0)));
            return std::atoi(N(e.GetMessageParams().at(1)).c_str());
        }
        return -1;
    }

    // The marker keeps a missing key apart from a key with an empty value, which gives "".
    static std::string Value(const ConfigurationMap& in_keys, const char* in_key)
    {
        ConfigurationMap::const_iterator found = in_keys.find(W(in_key));
        return (in_keys.end() == found) ? std::string("<absent>") : found->second.GetStringValue();
    }

    TempDirectory m_temp;
};

// The process-wide reader pointed at a file of the test's own.
class SettingReaderTest : public ::testing::Test
{
protected:
    // The platform is started first and any earlier reader dropped, so that the new one begins
    // unloaded. ORLEK_APP_ANSI_ENCODING is cleared because it overrides the ini file and would let
    // the caller's environment decide the encoding tests.
    void SetUp() override
    {
        Platform::InitializePlatform(false);
        OrlekSettingReader::Finalize();
        setenv("DIVERO_TEST_SETTINGS_INI", (m_temp / "driver.ini").c_str(), 1);
        unsetenv("ORLEK_APP_ANSI_ENCODING");
        OrlekSettingReader::InitializeInstance(W("driver.ini"), W("DIVERO_TEST_SETTINGS_INI"), W("Driver"));
    }

    // Undoes SetUp with the platform last. The DMCharacteristics instance is removed as well,
    // since some tests install one and it would change the results of the next.
    void TearDown() override
    {
        OrlekSettingReader::Finalize();
        unsetenv("DIVERO_TEST_SETTINGS_INI");
        SingletonWrapperT<DMCharacteristics>::Destroy();
        Platform::UninitializePlatform();
    }

    void WriteIni(const std::string& in_driverSection)
    {
        TempDirectory::Write(m_temp / "driver.ini", "[Driver]\n" + in_driverSection);
    }

    TempDirectory m_temp;
};

class RecordingListener : public OrlekSettingReader::Listener
{
public:
    void OnSettingChanged(const std::string& in_key, const std::string& in_old,
                          const std::string& in_new) override
    {
        m_changes.push_back(in_key + ":" + in_old + "->" + in_new);
    }

    std::vector<std::string> m_changes;
};
}  // namespace

TEST_F(IniTest, ParsesValuesCommentsAndQuotes)
{
    // The section is asked for as "driver" but written as "Driver", as case does not matter. The
    // key top comes before any header and LogLevel=6 belongs to another section, so neither may
    // appear in the result.
    const ConfigurationMap keys = Load(
        "top=1\n"
        "[Driver]\n"
        "  LogLevel = 4 ; trailing comment\n"
        "Empty=\n"
        "Quoted = \" two  blanks \"\n"
        "Nothing=''\n"
        "Single='\n"
        "Ends=abc'\n"
        "Repeated=first\n"
        "repeated=second\n"
        "# a comment line\n"
        "\n"
        "[Other]\n"
        "LogLevel=6\n",
        W("driver"));
    EXPECT_EQ("4", Value(keys, "LOGLEVEL"));
    EXPECT_EQ("4", Value(keys, "loglevel"));
    EXPECT_EQ("", Value(keys, "Empty"));
    // Quotes are removed only as a pair around the whole value, and they protect the blanks
    // inside. A single quote character, or one at the end only, is ordinary text.
    EXPECT_EQ(" two  blanks ", Value(keys, "Quoted"));
    EXPECT_EQ("", Value(keys, "Nothing"));
    EXPECT_EQ("'", Value(keys, "Single"));
    EXPECT_EQ("abc'", Value(keys, "Ends"));
    EXPECT_EQ("second", Value(keys, "REPEATED"));
    EXPECT_EQ("<absent>", Value(keys, "top"));
    // Repeated and repeated share one entry, in which the later value wins; with the six other
    // keys of the section that makes seven.
    EXPECT_EQ(7u, keys.size());
    // Keys are stored in upper case.
    for (const ConfigurationMap::value_type& entry : keys)
    {
        orlek_wstring upper = entry.first;
        EXPECT_EQ(N(upper.ToUpper()), N(entry.first));
    }
}

TEST_F(IniTest, SectionsMatchByNameOnly)
{
    EXPECT_EQ("1", Value(Load("[driver]\nk=1\n", W("Driver")), "k"));
    // Blanks inside the brackets belong to the name, so this section is not the one asked for.
    EXPECT_EQ("<absent>", Value(Load("[ Driver ]\nk=1\n", W("Driver")), "k"));
    EXPECT_EQ("0", Value(Load("k=0\n[Driver]\nk=1\n", orlek_wstring()), "k"));
    EXPECT_EQ("<absent>", Value(Load("k=0\n[Other]\nk=1\n", W("Driver")), "k"));
    // A section may be continued further down; the later block adds to the first and replaces its
    // values.
    EXPECT_EQ("2", Value(Load("[Driver]\nk=1\n[Other]\n[Driver]\nk=2\n", W("Driver")), "k"));
}

TEST_F(IniTest, MalformedLinesNameTheirLine)
{
    // A comment character inside a quoted value is an error; it is neither kept as text nor
    // allowed to cut the value short silently.
    EXPECT_EQ(2, FailingLine("[Driver]\nPWD=\"a;b\"\n"));
    EXPECT_EQ(2, FailingLine("[Driver]\nPWD='a#b'\n"));
    // Blank lines are counted too, so the line with the empty key is number 3.
    EXPECT_EQ(3, FailingLine("[Driver]\n\n=x\n"));
    EXPECT_EQ(2, FailingLine("[Driver]\n\x1C\x1C=x\n"));
    // This line stands before any header, outside the section asked for, and is still checked.
    EXPECT_EQ(1, FailingLine("novalue\n"));
    EXPECT_EQ(2, FailingLine("[Driver]\nk='a'b'\n"));
    // The value does not begin with a quote, so the quotes inside it are plain text, unlike in the
    // line above.
    EXPECT_EQ(-1, FailingLine("[Driver]\nk=a'b'\n"));
}

TEST_F(IniTest, CandidatesEndWithTheHomeDirectory)
{
    TempDirectory home;
    const char* savedHome = std::getenv("HOME");
    // The value is copied because a later setenv may invalidate the pointer from getenv.
    const std::string saved = (nullptr == savedHome) ? "" : savedHome;
    setenv("HOME", home.Path().c_str(), 1);
    TempDirectory::Write(home / ".home.ini", "[Driver]\nk=home\n");

    ConfigurationMap keys;
    IniFileConfigurationReader reader(false);
    // The given directory has no home.ini yet, so the search goes on to the home directory, where
    // the file name carries a leading period.
    EXPECT_TRUE(reader.LoadConfiguration(keys, W(m_temp.Path()), W("home.ini"), W("Driver")));
    EXPECT_EQ("home", Value(keys, "K"));
    EXPECT_TRUE(reader.LoadConfiguration(keys, W("$HOME"), W("home.ini"), W("Driver")));
    // This search does not fall back to the home directory. When it fails, the map keeps what the
    // previous load put there.
    EXPECT_FALSE(reader.LoadConfiguration(keys, W("$ETC"), W("home.ini"), W("Driver")));
    EXPECT_EQ("home", Value(keys, "K"));

    TempDirectory::Write(m_temp / "home.ini", "[Driver]\nk=here\n");
    EXPECT_TRUE(reader.LoadConfiguration(keys, W(m_temp.Path()), W("home.ini"), W("Driver")));
    EXPECT_EQ("here", Value(keys, "K"));

    unsetenv("HOME");
    EXPECT_FALSE(reader.LoadConfiguration(keys, W("$HOME"), W("home.ini"), W("Driver")));
    if (!saved.empty())
    {
        setenv("HOME", saved.c_str(), 1);
    }
}

TEST_F(SettingReaderTest, AbsentKeyReadsEmptyWithoutReopening)
{
    WriteIni("LogLevel=3\n");
    EXPECT_EQ("3", OrlekSettingReader::ReadSetting("loglevel"));
    EXPECT_EQ("", OrlekSettingReader::ReadSetting("Missing"));
    // The file has been loaded by now, so neither the new key nor the changed level is seen, even
    // for a key that was absent before.
    WriteIni("LogLevel=5\nMissing=now\n");
    EXPECT_EQ("", OrlekSettingReader::ReadSetting("Missing"));
    EXPECT_EQ("3", OrlekSettingReader::GetLogLevel());
}

TEST_F(SettingReaderTest, ParseErrorReachesTheReaderAndIsRetried)
{
    WriteIni("PWD=\"a;b\"\n");
    try
    {
        OrlekSettingReader::ReadSetting("PWD");
        FAIL() << "no exception";
    }
    catch (const ProductException& e)
    {
        EXPECT_EQ("IniParseError", N(e.GetMessageKeyOrText()));
        EXPECT_EQ("2", N(e.GetMessageParams().at(1)));
    }
    // This getter does not pass the parse error on but answers ENC_INVALID. A failed load is not
    // remembered, so the corrected file below is read without a new reader.
    EXPECT_EQ(ENC_INVALID, OrlekSettingReader::GetAppCharEncoding());
    WriteIni("PWD=ok\n");
    EXPECT_EQ("ok", OrlekSettingReader::ReadSetting("PWD"));
}

TEST_F(SettingReaderTest, DriverManagerEncodingNames)
{
    // The driver manager's encoding name is case-sensitive, whereas the application's encoding
    // also accepts "utf-8".
    WriteIni("DRIVERMANAGERENCODING=utf-16\n");
    try
    {
        OrlekSettingReader::GetDriverManagerEncoding();
        FAIL() << "no exception";
    }
    catch (const StartupInitException& e)
    {
        EXPECT_EQ("DriverManagerEncoding setting is not a legal encoding.", N(e.GetMessageKeyOrText()));
    }
    OrlekSettingReader::Finalize();
    OrlekSettingReader::InitializeInstance(W("driver.ini"), W("DIVERO_TEST_SETTINGS_INI"), W("Driver"));
    WriteIni("DRIVERMANAGERENCODING=UTF-16\n");
    EXPECT_EQ(ENC_UTF16_LE, OrlekSettingReader::GetDriverManagerEncoding());
}

TEST_F(SettingReaderTest, DriverManagerEncodingDefaultsToTheDetectedOne)
{
    WriteIni("");
    // With no DMCharacteristics instance the encoding is UTF-32 and the list of installer
    // libraries is empty. A default-constructed instance leaves the encoding the same.
    EXPECT_EQ(ENC_UTF32_LE, OrlekSettingReader::GetDriverManagerEncoding());
    EXPECT_TRUE(OrlekSettingReader::GetODBCInstLibs().empty());
    SingletonWrapperT<DMCharacteristics>::SetInstance(new DMCharacteristics());
    EXPECT_EQ(ENC_UTF32_LE, OrlekSettingReader::GetDriverManagerEncoding());
}

TEST_F(SettingReaderTest, WithoutADetectedManagerBothInstallersAreTriedTheLoadedOneFirst)
{
    WriteIni("");
    SingletonWrapperT<DMCharacteristics>::SetInstance(new DMCharacteristics());
    ASSERT_EQ(DRIVERMANAGER_UNKNOWN, SingletonWrapperT<DMCharacteristics>::GetInstance()->GetName());
    EXPECT_EQ((std::vector<std::string>{"libiodbcinst.so.2", "libodbcinst.so.2"}),
              OrlekSettingReader::GetODBCInstLibs());
    // The test needs this library to be installed. Loading it moves its name to the front, so the
    // order is worked out at each call from what the process has loaded.
    void* loaded = dlopen("libodbcinst.so.2", RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(nullptr, loaded) << dlerror();
    EXPECT_EQ((std::vector<std::string>{"libodbcinst.so.2", "libiodbcinst.so.2"}),
              OrlekSettingReader::GetODBCInstLibs());
    dlclose(loaded);
}

TEST_F(SettingReaderTest, AppEncodingNames)
{
    struct Case
    {
        const char* value;
        EncodingType expected;
    };
    const Case cases[] = {{"UTF-8", ENC_UTF8}, {"UTF-16", ENC_UTF16_LE}, {"UTF-32", ENC_UTF32_LE},
                          {"utf-8", ENC_UTF8}, {"latin1", ENC_LATIN1},   {"windows-1252", ENC_IBM_5348}};
    for (const Case& c : cases)
    {
        OrlekSettingReader::Finalize();
        OrlekSettingReader::InitializeInstance(W("driver.ini"), W("DIVERO_TEST_SETTINGS_INI"), W("Driver"));
        // Writing after InitializeInstance is early enough, because the file is opened only when
        // the encoding is asked for.
        WriteIni(std::string("ANSIENCODING=") + c.value + "\n");
        EXPECT_EQ(c.expected, OrlekSettingReader::GetAppCharEncoding()) << c.value;
    }
    OrlekSettingReader::Finalize();
    OrlekSettingReader::InitializeInstance(W("driver.ini"), W("DIVERO_TEST_SETTINGS_INI"), W("Driver"));
    WriteIni("ANSIENCODING=no-such-encoding\n");
    EXPECT_THROW(OrlekSettingReader::GetAppCharEncoding(), StartupInitException);

    // The ini file still holds the unknown name, so the result can only come from the variable,
    // which takes precedence.
    setenv("ORLEK_APP_ANSI_ENCODING", "UTF-8", 1);
    EXPECT_EQ(ENC_UTF8, OrlekSettingReader::GetAppCharEncoding());
    unsetenv("ORLEK_APP_ANSI_ENCODING");
}

TEST_F(SettingReaderTest, TypedGetters)
{
    WriteIni(
        "UseLogPrefix=TRUE\nTRACETOSTDERR=true\nLogPath=/var/log/\nERRORMESSAGESPATH=msgs\n"
        "ODBCInstLib=libodbcinst.so.2:/opt/lib/libx.so\nLogFileSize=20M\n");
    EXPECT_TRUE(OrlekSettingReader::GetUseLogPrefix());
    // This switch is on for "1" and not for "true", while UseLogPrefix accepts "TRUE" but not
    // "yes".
    EXPECT_FALSE(OrlekSettingReader::GetTraceToStdErr());
    // A slash is appended even if the value already ends in one, hence the double slash. Without a
    // setting the path is "./".
    EXPECT_EQ("/var/log//", OrlekSettingReader::GetLogPath());
    // A relative path is put behind the base directory, "/base/" + "msgs" + "/"; an absolute one,
    // as further down, ignores the base.
    EXPECT_EQ("/base/msgs/", OrlekSettingReader::GetErrorMessagesPath("/base/"));
    EXPECT_EQ("en-US", OrlekSettingReader::GetDriverLocale());
    EXPECT_EQ((std::vector<std::string>{"libodbcinst.so.2", "/opt/lib/libx.so"}),
              OrlekSettingReader::GetODBCInstLibs());
    EXPECT_EQ("20M", OrlekSettingReader::GetLogFileSize());
    EXPECT_EQ("", OrlekSettingReader::GetLogFileCount());

    OrlekSettingReader::Finalize();
    OrlekSettingReader::InitializeInstance(W("driver.ini"), W("DIVERO_TEST_SETTINGS_INI"), W("Driver"));
    WriteIni("ERRORMESSAGESPATH=/abs\nUseLogPrefix=yes\nTRACETOSTDERR=1\n");
    EXPECT_EQ("/abs/", OrlekSettingReader::GetErrorMessagesPath("/base/"));
    EXPECT_FALSE(OrlekSettingReader::GetUseLogPrefix());
    EXPECT_TRUE(OrlekSettingReader::GetTraceToStdErr());
    EXPECT_EQ("./", OrlekSettingReader::GetLogPath());
}

TEST_F(SettingReaderTest, ListenersHearChangesWhileLoading)
{
    WriteIni("ERRORMESSAGESPATH=/m\nDisableOptimizedEncodingConverter=1\n");
    RecordingListener listener;
    OrlekSettingReader::RegisterListener(&listener, "errormessagespath");
    WideStreamConverterFactory* factory =
        dynamic_cast<WideStreamConverterFactory*>(Platform::s_platform->GetWStreamConverterFactory());
    ASSERT_NE(nullptr, factory);
    // Still true because nothing has been read so far. The first ReadSetting below loads the file,
    // and it is this load that informs the listener and switches the factory over.
    ASSERT_TRUE(factory->GetUseSiconv());
    EXPECT_EQ("/m", OrlekSettingReader::ReadSetting("ERRORMESSAGESPATH"));
    EXPECT_EQ((std::vector<std::string>{"ERRORMESSAGESPATH:->/m"}), listener.m_changes);
    EXPECT_FALSE(factory->GetUseSiconv());
    // The reader was given a pointer to a local object, so it has to be unregistered before the
    // test returns.
    OrlekSettingReader::UnregisterListener(&listener, "ERRORMESSAGESPATH");

    OrlekSettingReader::Finalize();
    OrlekSettingReader::InitializeInstance(W("driver.ini"), W("DIVERO_TEST_SETTINGS_INI"), W("Driver"));
    WriteIni("DisableOptimizedEncodingConverter=0\n");
    // The key does not matter; the call only triggers the load. The factory belongs to the
    // platform and kept its false through the new reader, so the 0 in the file has to turn it back
    // on.
    OrlekSettingReader::ReadSetting("x");
    EXPECT_TRUE(factory->GetUseSiconv());
}

TEST_F(SettingReaderTest, ComparatorChangeThatWouldMergeKeysIsRefused)
{
    WriteIni("");
    // The two keys differ only in an accented letter, small and capital e with acute in UTF-8.
    // Both reads leave an entry behind. The default comparator would treat them as equal, so the
    // change is refused, while the ASCII one keeps them apart.
    EXPECT_EQ("", OrlekSettingReader::ReadSetting("KEY\xC3\xA9"));
    EXPECT_EQ("", OrlekSettingReader::ReadSetting("KEY\xC3\x89"));
    EXPECT_THROW(OrlekSettingReader::OverrideKeyComparator(KEY_COMPARATOR_DEFAULT), std::runtime_error);
    OrlekSettingReader::OverrideKeyComparator(KEY_COMPARATOR_ASCII);
    OrlekSettingReader::Finalize();
    OrlekSettingReader::InitializeInstance(W("driver.ini"), W("DIVERO_TEST_SETTINGS_INI"), W("Driver"));
    WriteIni("Key=v\n");
    OrlekSettingReader::OverrideKeyComparator(KEY_COMPARATOR_TURKISH);
    EXPECT_EQ("v", OrlekSettingReader::ReadSetting("key"));
}

TEST_F(SettingReaderTest, VariableWithoutDirectoryNamesAFileInTheCurrentDirectory)
{
    // The variable is changed after InitializeInstance and still counts, because it is evaluated
    // when the file is loaded. A file that does not exist gives empty settings, not an error.
    setenv("DIVERO_TEST_SETTINGS_INI", "/no-such-settings-file.ini", 1);
    EXPECT_EQ("", OrlekSettingReader::ReadSetting("LogLevel"));
}

TEST_F(SettingReaderTest, ShippedIniSetsUtf8AnsiEncoding)
{
    // The source tree from the test environment, or from this file's own path.
    const char* fromEnvironment = std::getenv("DIVERO_SOURCE_DIR");
    const std::string thisFile = __FILE__;
    // Without the variable the part of __FILE__ before the test directory is used:
    // /src/tests/Support/Platform/SettingsTest.cpp gives /src.
    const std::string source = (nullptr != fromEnvironment)
                                   ? std::string(fromEnvironment)
                                   : thisFile.substr(0, thisFile.rfind("/tests/Support/Platform/"));
    setenv("DIVERO_TEST_SETTINGS_INI", (source + "/config/orlek.diveroodbc.ini").c_str(), 1);
    EXPECT_EQ("UTF-8", OrlekSettingReader::ReadSetting("AnsiEncoding"));
    EXPECT_EQ(ENC_UTF8, OrlekSettingReader::GetAppCharEncoding());
}
