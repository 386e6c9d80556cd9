#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/IMessageSource.h"
#include "Support/OrlekAbort.h"
#include "Support/SupportExceptions.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Orlek::Support;

namespace
{
// ORLEK_NTS stands in place of a length, so the text must be zero-terminated.
orlek_wstring U8(const char* in_text)
{
    return orlek_wstring(in_text, ORLEK_NTS, ENC_UTF8);
}

std::string Text(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(ENC_UTF8);
}

// Answers "<locale>:<key>" (plus "|param" per parameter) with native code 42.
class RecordingMessageSource : public IMessageSource
{
public:
    // Counts loads through either kind of overload, which is how a test sees whether a message was
    // loaded again.
    int m_calls = 0;
    // Counts only loads that came with a parameter list, even an empty one.
    int m_callsWithParams = 0;
    std::string m_lastKey;

    // Leaves the counters alone, so asking for a code directly would not show up as a load.
    std::int32_t GetNativeErrorCode(const orlek_wstring&, std::int32_t) override { return 42; }

    void LoadMessage(const std::string& in_locale, const orlek_wstring& in_key, std::int32_t in_component,
                     orlek_wstring& out_message) override
    {
        std::int32_t code = 0;
        // Forwards to the overload with a code, which does the counting, so one request adds one
        // to m_calls whichever overload is used.
        LoadMessage(in_locale, in_key, in_component, out_message, code);
    }

    void LoadMessage(const std::string& in_locale, const orlek_wstring& in_key, std::int32_t,
                     orlek_wstring& out_message, std::int32_t& out_code) override
    {
        ++m_calls;
        m_lastKey = Text(in_key);
        out_message = U8((in_locale + ":" + m_lastKey).c_str());
        out_code = 42;
    }

    void LoadMessage(const std::string& in_locale, const orlek_wstring& in_key, std::int32_t in_component,
                     const std::vector<orlek_wstring>& in_params, orlek_wstring& out_message) override
    {
        std::int32_t code = 0;
        LoadMessage(in_locale, in_key, in_component, in_params, out_message, code);
    }

    void LoadMessage(const std::string& in_locale, const orlek_wstring& in_key, std::int32_t,
                     const std::vector<orlek_wstring>& in_params, orlek_wstring& out_message,
                     std::int32_t& out_code) override
    {
        ++m_calls;
        ++m_callsWithParams;
        m_lastKey = Text(in_key);
        std::string text = in_locale + ":" + m_lastKey;
        // An empty list adds nothing: the answer is then the same as without parameters, and only
        // m_callsWithParams shows which overload ran.
        for (const orlek_wstring& p : in_params)
        {
            text += "|" + Text(p);
        }
        out_message = U8(text.c_str());
        out_code = 42;
    }
};

// Keeps error lines and counts function entrances; the other log calls are dropped. Its level can
// be set freely, as the filtering under test happens in the callers: this class records whatever
// reaches it.
class RecordingLogger : public ILogger
{
public:
    explicit RecordingLogger(LogLevel in_level) : m_level(in_level) {}

    // Entries read "<function> exception <text>" or "<function> text <message>", so a test can see
    // which LogError overload was chosen.
    std::vector<std::string> m_errors;

    std::string GetLocale() override { return "en-US"; }
    LogLevel GetLogLevel() override { return m_level; }
    void LogDebug(const char*, const char*, const char*, const char*, ...) override {}
    void LogError(const char*, const char*, const char* in_function, const ErrorException& in_e) override
    {
        m_errors.push_back(std::string(in_function) + " exception " + Text(in_e.ToString()));
    }
    void LogError(const char*, const char*, const char* in_function, const char* in_format, ...) override
    {
        // vsnprintf cuts longer messages at 511 characters and still ends them with a zero.
        char buffer[512];
        va_list args;
        // va_start must name the last fixed parameter, and va_end must follow before the function
        // returns.
        va_start(args, in_format);
        std::vsnprintf(buffer, sizeof(buffer), in_format, args);
        va_end(args);
        m_errors.push_back(std::string(in_function) + " text " + buffer);
    }
    void LogFatal(const char*, const char*, const char*, const char*, ...) override {}
    void LogFunctionEntrance(const char*, const char*, const char*) override { ++m_entrances; }
    void LogInfo(const char*, const char*, const char*, const char*, ...) override {}
    void LogTrace(const char*, const char*, const char*, const char*, ...) override {}
    void LogWarning(const char*, const char*, const char*, const char*, ...) override {}
    void SetLocale(const std::string&) override {}
    void SetLogLevel(LogLevel in_level) override { m_level = in_level; }

    int m_entrances = 0;

private:
    LogLevel m_level;
};

// Runs the callable and returns the message of whatever it throws. The lookup has to happen inside
// the handler, while the exception is still current. A callable that throws nothing gives an empty
// string.
template <typename Thrower>
orlek_wstring MessageOf(Thrower in_throw, IMessageSource* in_source = nullptr)
{
    try
    {
        in_throw();
    }
    catch (...)
    {
        return in_source ? ErrorException::GetCurrentExceptionMessage(in_source, "en-US")
                         : ErrorException::GetCurrentExceptionMessage();
    }
    return orlek_wstring();
}
}  // namespace

// Goes through the constructors: ready text, literal SQLSTATE, parameter list and copy.
TEST(ErrorExceptionTest, ConstructorsSetTheFields)
{
    const ErrorException ready(true, DIAG_INVALID_CURSOR_STATE, 77, U8("ready text"), 3, 4);
    EXPECT_TRUE(ready.HasPreformattedMessage());
    EXPECT_EQ(0, ready.GetComponentId());
    // Ready text is returned as it is, without the "Unformatted ErrorException" wrapping that a
    // key gets.
    EXPECT_EQ("ready text", Text(ready.ToString()));
    EXPECT_FALSE(ready.HasCustomState());

    const ErrorException literal(SQLState("42S02"), DSI_ERROR, U8("TableMissing"), -1, -1);
    // A literal SQLSTATE has no numeric state of its own, so the state key falls back to the
    // general error. The debug text then shows CustomState and leaves DiagState out.
    EXPECT_EQ(DIAG_GENERAL_ERROR, literal.GetStateKey());
    EXPECT_TRUE(literal.HasCustomState());
    EXPECT_STREQ("42S02", literal.GetCustomState().c_str());
    const std::string debug = Text(literal.ToString());
    EXPECT_NE(std::string::npos, debug.find(" CustomState=\"42S02\""));
    EXPECT_EQ(std::string::npos, debug.find(" DiagState="));

    const ErrorException withEmptyParams(DIAG_GENERAL_ERROR, SUPPORT_ERROR, U8("K"),
                                         std::vector<orlek_wstring>());
    // An empty list still counts as having parameters and prints as "[]", unlike an exception
    // built without a list, whose debug text has no MessageParameters part.
    EXPECT_TRUE(withEmptyParams.HasMessageParams());
    EXPECT_EQ(
        "Unformatted ErrorException: {MessageKey=\"K\" ComponentID=3' RowNumber=UNKNOWN ColumnNumber=UNKNOWN "
        "DiagState=63 MessageParameters=[]}",
        Text(withEmptyParams.ToString()));

    ErrorException copy(literal);
    EXPECT_TRUE(copy.HasCustomState());
    EXPECT_EQ(DSI_ERROR, copy.GetComponentId());
    EXPECT_EQ("TableMissing", Text(copy.GetMessageKeyOrText()));
    orlek_wstring key;
    // This overload hands the key back twice, as its result and through the argument.
    EXPECT_EQ("TableMissing", Text(copy.GetMessageKeyOrText(key)));
    EXPECT_EQ("TableMissing", Text(key));
}

// The debug text is compared whole, punctuation included, so any change of its format shows here.
// A position of -1 prints as UNKNOWN.
TEST(ErrorExceptionTest, DebugTextOfUnloadedException)
{
    const ErrorException e(DIAG_INVALID_CURSOR_STATE, ODBC_ERROR, U8("InvalidCursorState"), -1, 3);
    EXPECT_EQ(
        "Unformatted ErrorException: {MessageKey=\"InvalidCursorState\" ComponentID=1' RowNumber=UNKNOWN "
        "ColumnNumber=3 DiagState=42}",
        Text(e.ToString()));

    // Quotes inside a parameter are escaped with a backslash, which keeps the ends of the quoted
    // parameters recognisable.
    const ErrorException quoted(DIAG_GENERAL_ERROR, SUPPORT_ERROR, U8("Q"), {U8("say \"hi\""), U8("x")}, 12,
                                -1);
    EXPECT_EQ(
        "Unformatted ErrorException: {MessageKey=\"Q\" ComponentID=3' RowNumber=12 ColumnNumber=UNKNOWN "
        "DiagState=63 MessageParameters=[\"say \\\"hi\\\"\", \"x\"]}",
        Text(quoted.ToString()));
}

// The second argument forces an overwrite. Without it only an unknown position, -1, is filled in,
// so the first place recorded survives: row 7 stays 7 when 5 is offered, and column -1 becomes 2
// but then refuses 9.
TEST(ErrorExceptionTest, RowAndColumnAreSetOnlyWhenUnknownOrForced)
{
    ErrorException e(DIAG_GENERAL_ERROR, SUPPORT_ERROR, U8("K"), 7, -1);
    e.SetRowNumber(5, false);
    EXPECT_EQ(7, e.GetRowNumber());
    e.SetRowNumber(5, true);
    EXPECT_EQ(5, e.GetRowNumber());
    e.SetColumnNumber(2, false);
    EXPECT_EQ(2, e.GetColumnNumber());
    e.SetColumnNumber(9, false);
    EXPECT_EQ(2, e.GetColumnNumber());
}

TEST(ErrorExceptionTest, MessageIsLoadedOnce)
{
    const SharedPtr<RecordingMessageSource> holder(new RecordingMessageSource());
    RecordingMessageSource& source = *holder;
    ErrorException e(DIAG_GENERAL_ERROR, DSI_ERROR, U8("SomeKey"), -1, -1);
    EXPECT_EQ("en-US:SomeKey", Text(e.GetMessageText(&source, "en-US")));
    // The locale of the first load wins. The second call asks for de-DE and still gets the en-US
    // text, because the exception already holds its message.
    EXPECT_EQ("en-US:SomeKey", Text(e.GetMessageText(&source, "de-DE")));
    // The native code was stored by that same load, so the source is not asked again and m_calls
    // stays at 1.
    EXPECT_EQ(42, e.GetNativeErrorCode(&source, "fr-FR"));
    EXPECT_EQ(1, source.m_calls);
    EXPECT_EQ(0, source.m_callsWithParams);
    EXPECT_TRUE(e.HasPreformattedMessage());

    ErrorException withParams(DIAG_GENERAL_ERROR, DSI_ERROR, U8("P"), std::vector<orlek_wstring>(), -1, -1);
    const SharedPtr<IMessageSource> shared(&source);
    // Goes through the overload taking a shared pointer. The empty list is passed on to the
    // source, hence one call with parameters.
    EXPECT_EQ("en-US:P", Text(withParams.GetMessageText(shared, "en-US")));
    EXPECT_EQ(1, source.m_callsWithParams);
}

// A failed load must not use up the exception: without a source it answers with a fixed text and
// code -1, but keeps its key and parameters and does not count as loaded.
TEST(ErrorExceptionTest, LoadingWithoutSourceKeepsTheKey)
{
    const SharedPtr<RecordingMessageSource> holder(new RecordingMessageSource());
    RecordingMessageSource& source = *holder;
    ErrorException e(DIAG_GENERAL_ERROR, SUPPORT_ERROR, U8("RealKey"), {U8("p1")}, -1, -1);
    EXPECT_EQ("Cannot create a message with a NULL message source", Text(e.GetMessageText(nullptr, "en-US")));
    EXPECT_EQ(-1, e.GetNativeErrorCode(nullptr, "en-US"));
    EXPECT_FALSE(e.HasPreformattedMessage());
    EXPECT_EQ("RealKey", Text(e.GetMessageKeyOrText()));

    // A later load with a real source still finds the real text.
    EXPECT_EQ("en-US:RealKey|p1", Text(e.GetMessageText(&source, "en-US")));
    EXPECT_EQ("RealKey", source.m_lastKey);
    EXPECT_EQ(42, e.GetNativeErrorCode(&source, "en-US"));
}

TEST(ErrorExceptionTest, CurrentExceptionMessage)
{
    const SharedPtr<RecordingMessageSource> holder(new RecordingMessageSource());
    RecordingMessageSource& source = *holder;
    // An int is none of the recognised types, so it gets the fixed fallback text. The lines below
    // go through the recognised ones: std::exception, narrow and wide strings, the library's own
    // string and both kinds of literal.
    EXPECT_EQ("Unknown exception.", Text(MessageOf([] { throw 5; })));
    EXPECT_EQ("std text", Text(MessageOf([] { throw std::runtime_error("std text"); })));
    EXPECT_EQ("narrow", Text(MessageOf([] { throw std::string("narrow"); })));
    EXPECT_EQ("wide", Text(MessageOf([] { throw std::wstring(L"wide"); })));
    EXPECT_EQ("own", Text(MessageOf([] { throw U8("own"); })));
    EXPECT_EQ("c text", Text(MessageOf([] { throw "c text"; })));
    EXPECT_EQ("w text", Text(MessageOf([] { throw L"w text"; })));

    // Kept in a variable because the same exception is thrown twice, without a source for the
    // debug text and with one for the loaded message.
    auto throwKeyed = [] { throw ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, U8("K"), -1, -1); };
    // Finding the text at position 0 means the message starts with it; the rest is checked
    // elsewhere.
    EXPECT_EQ(0u, Text(MessageOf(throwKeyed)).find("Unformatted ErrorException: {MessageKey=\"K\""));
    EXPECT_EQ("en-US:K", Text(MessageOf(throwKeyed, &source)));
}

// A foreign exception is wrapped with its text as the key, while an ErrorException keeps its own
// fields.
TEST(ErrorExceptionTest, CurrentExceptionAsErrorException)
{
    try
    {
        throw std::runtime_error("boom");
    }
    catch (...)
    {
        const ErrorException e = ErrorException::GetCurrentExceptionAsErrorException(SUPPORT_ERROR);
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
        EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
        EXPECT_EQ("boom", Text(e.GetMessageKeyOrText()));
        // The text "boom" sits in the key's place and is not marked as finished, so a later load
        // would hand it to the source as a key.
        EXPECT_FALSE(e.HasPreformattedMessage());
        EXPECT_EQ(-1, e.GetRowNumber());
        EXPECT_EQ(-1, e.GetColumnNumber());
    }
    try
    {
        throw InvalidOperationException(SupportError(SI_ERR_INVALID_OPR), {U8("f"), U8("file"), U8("1")});
    }
    catch (...)
    {
        const ErrorException e = ErrorException::GetCurrentExceptionAsErrorException(ODBC_ERROR);
        // The component passed in is only for foreign exceptions: this one was thrown with
        // SUPPORT_ERROR and keeps it, although ODBC_ERROR is given.
        EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
        EXPECT_EQ("InvalidOperation", Text(e.GetMessageKeyOrText()));
        EXPECT_EQ(3u, e.GetMessageParams().size());
        EXPECT_TRUE(e.HasMessageParams());
    }
}

// Checks that the level filters before the logger is called, and that the kind of exception picks
// the LogError overload.
TEST(ErrorExceptionTest, LogCurrentException)
{
    // Both levels are too quiet for errors, so nothing may reach the logger.
    for (LogLevel quiet : {LOG_OFF, LOG_FATAL})
    {
        RecordingLogger logger(quiet);
        try
        {
            throw std::runtime_error("x");
        }
        catch (...)
        {
            ErrorException::LogCurrentException(&logger, "Orlek::Support", "Cls", "Fn");
        }
        EXPECT_TRUE(logger.m_errors.empty());
    }
    RecordingLogger logger(LOG_ERROR);
    try
    {
        throw ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, U8("K"), -1, -1);
    }
    catch (...)
    {
        ErrorException::LogCurrentException(&logger, "Orlek::Support", "Cls", "Fn");
    }
    try
    {
        throw 1;
    }
    catch (...)
    {
        ErrorException::LogCurrentException(&logger, "Orlek::Support", "Cls", "Fn");
        // A null logger is accepted and ignored; the two entries counted below come from the other
        // two calls.
        ErrorException::LogCurrentException(nullptr, "Orlek::Support", "Cls", "Fn");
    }
    ASSERT_EQ(2u, logger.m_errors.size());
    // An ErrorException is passed on as an object and recorded as "exception"; the thrown int
    // arrives as formatted text.
    EXPECT_EQ(0u, logger.m_errors[0].find("Fn exception Unformatted ErrorException"));
    EXPECT_EQ("Fn text Unknown exception.", logger.m_errors[1]);

    // Entrances are logged at LOG_TRACE but not at LOG_DEBUG, and the macro accepts a null logger.
    RecordingLogger trace(LOG_TRACE);
    RecordingLogger debug(LOG_DEBUG);
    ORLEK_SUPPORT_LOG_ENTRANCE(&trace, "Cls", "Fn");
    ORLEK_SUPPORT_LOG_ENTRANCE(&debug, "Cls", "Fn");
    ORLEK_SUPPORT_LOG_ENTRANCE(nullptr, "Cls", "Fn");
    EXPECT_EQ(1, trace.m_entrances);
    EXPECT_EQ(0, debug.m_entrances);
}

// The expected output is a regular expression, so the literal parentheses are escaped.
TEST(OrlekAbortTest, WritesThePlaceAndReason)
{
    EXPECT_DEATH(orlek_abort("Fn", "file.cpp", 12, "reason %d", 7),
                 "orlek_abort\\(\\) called from Fn\\(\\) at file.cpp:12 for reason: reason 7");
    // Without a function name the placeholder appears and the parentheses after it are dropped.
    EXPECT_DEATH(orlek_abort(nullptr, "file.cpp", 3, "why"),
                 "orlek_abort\\(\\) called from <UNKNOWN> at file.cpp:3 for reason: why");
    // The assertion prints the source text of its condition, not its value.
    EXPECT_DEATH(ORLEK_ASSERT(1 == 2), "Assertion Failed: 1 == 2");
}

TEST(OrlekAbortTest, StrError)
{
    // Error 2 is ENOENT, and the wording is the C library's. For a number without a meaning only a
    // non-empty text is required, as that wording differs between systems.
    EXPECT_EQ("No such file or directory", orlek_strerror(2));
    EXPECT_FALSE(orlek_strerror(99999).empty());
}
