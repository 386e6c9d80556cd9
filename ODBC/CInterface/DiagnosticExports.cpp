// SQLGetDiagRec and SQLGetDiagField in both forms: reading records without ever adding one.
#include "ODBC/CInterface/Exports.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "ODBC/CInterface/AnsiStrings.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/CInterface/CallFrame.h"
#include "ODBC/CInterface/HandleEncoding.h"
#include "ODBC/CInterface/HeldDiagnostics.h"
#include "Support/ComponentId.h"
#include "Support/EncodingInfo.h"
#include "Support/ILogger.h"
#include "Support/IMessageSource.h"
#include "Support/IODBCStringConverter.h"
#include "Support/MessageKey.h"
#include "Support/Platform.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

using namespace Orlek;
using namespace Orlek::ODBC;

namespace
{

// Reads diagnostic records and fields for the application. Each export puts its work in a lambda
// and gives it to DiagnosticFrame, which holds the handle, makes a logger and runs the lambda
// through RunDiagnosticBody, with a null DiagManager if the handle is unknown. The wide lambdas
// call CInterfaceUtilities directly; for text, the ANSI ones let the same functions fill scratch
// buffers and narrow the result afterwards. Failures and cut texts go to the driver log, since a
// new record would change the very list that the application is reading.
const SQLSMALLINT SQLSTATE_LENGTH = 5;

// SQL_SUCCESS_WITH_INFO counts too, because a cut text must still be narrowed. With SQL_NO_DATA,
// SQL_INVALID_HANDLE or SQL_ERROR the callers return before they narrow anything.
bool IsSuccess(SQLRETURN in_result)
{
    return (SQL_SUCCESS == in_result) || (SQL_SUCCESS_WITH_INFO == in_result);
}

// The fields a diagnostic record holds as text; a negative identifier is none.
bool IsStringField(SQLSMALLINT in_diagIdentifier)
{
    // The cast turns a negative identifier into a large number, for example -1 into 65535, which
    // matches no case and so ends in the default.
    switch (static_cast<SQLUSMALLINT>(in_diagIdentifier))
    {
        case SQL_DIAG_SQLSTATE:
        case SQL_DIAG_MESSAGE_TEXT:
        case SQL_DIAG_DYNAMIC_FUNCTION:
        case SQL_DIAG_CLASS_ORIGIN:
        case SQL_DIAG_SUBCLASS_ORIGIN:
        case SQL_DIAG_CONNECTION_NAME:
        case SQL_DIAG_SERVER_NAME:
            return true;
        default:
            return false;
    }
}

// A cut text of a diagnostic function adds no record: the driver log says it.
void LogTruncation(ProfileLogger& io_logger)
{
    Support::ILogger* log = io_logger.GetLog();
    DSI::IDriver* driver = DSI::DSIDriverSingleton::GetDSIDriver();
    // The message is loaded only after this test, so a cut text costs little when warnings are not
    // logged. The log or the driver may be null, and then the cut is not reported at all.
    if ((nullptr == log) || (nullptr == driver) || (Support::LOG_WARNING > log->GetLogLevel()))
    {
        return;
    }
    Support::orlek_wstring text;
    // The text is for the log, so it is loaded in the log's locale and not in one of the
    // application's.
    driver->GetMessageSource()->LoadMessage(log->GetLocale(), MSG_KEY("StrRightTruncWarn"),
                                            Support::ODBC_ERROR, text);
    // The text is passed as an argument of "%s", so a percent sign in it is not read as a format.
    // The temporary string behind c_str() lives until this call ends.
    log->LogWarning(CINTERFACE_NAMESPACE, CINTERFACE_CLASS, io_logger.GetFunctionName(), "%s",
                    text.GetAsAnsiString(Support::ENC_UTF8).c_str());
}

// The narrowed text of a diagnostic function in the application's character set; a cut text is logged.
SQLRETURN FinishNarrowText(NarrowOutput& io_text, SQLRETURN in_result, SQLSMALLINT* io_length,
                           ProfileLogger& io_logger, SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    // The encoding is looked up from the handle only at this point, when there is a text to
    // narrow. The code from Finish replaces in_result as the result of the whole call, and
    // IsTruncated is asked after it because the narrowing can cut the text as well.
    const SQLRETURN narrowed =
        io_text.Finish(in_result, io_length, nullptr,
                       GetAppCharEncodingFromHandle(in_handleType, in_handle, io_logger.GetFunctionName()));
    if (io_text.IsTruncated())
    {
        LogTruncation(io_logger);
    }
    return narrowed;
}

// Inside a handler: a diagnostic function posts nothing, it only logs.
SQLRETURN LogDiagnosticFailure(ProfileLogger& io_logger, bool in_isMemAllocNamed)
{
    try
    {
        // Rethrows the exception being handled so that the handlers below can sort it by type.
        // Without one in flight this would end the process, so call this method only from inside a
        // catch block.
        throw;
    }
    catch (const std::bad_alloc&)
    {
        // DiagnosticFrame's in_isAnsi arrives here as in_isMemAllocNamed: the ANSI forms log a
        // memory failure under its own message, and the wide ones log it like any other exception.
        if (!in_isMemAllocNamed)
        {
            LogSwallowedException(io_logger.GetLog(), io_logger.GetFunctionName());
            return SQL_ERROR;
        }
        Support::ILogger* log = io_logger.GetLog();
        // The level is tested first so that the ErrorException is built only when it will be
        // written.
        if ((nullptr != log) && (Support::LOG_ERROR <= log->GetLogLevel()))
        {
            log->LogError(CINTERFACE_NAMESPACE, CINTERFACE_CLASS, io_logger.GetFunctionName(),
                          Support::ErrorException(Support::DIAG_MEM_ALLOC_ERROR, Support::ODBC_ERROR,
                                                  MSG_KEY("MemAllocErr")));
        }
    }
    catch (...)
    {
        LogSwallowedException(io_logger.GetLog(), io_logger.GetFunctionName());
    }
    return SQL_ERROR;
}

// Inlined into the frame: a reading loop's last call, which finds no record, costs little more than the hold.
template <typename Body>
[[gnu::always_inline]] inline SQLRETURN RunDiagnosticBody(ProfileLogger& io_logger,
                                                          DiagManager* in_diagnostics, bool in_isAnsi,
                                                          Body& in_body)
{
    try
    {
        return in_body(io_logger, in_diagnostics);
    }
    catch (...)
    {
        // Logging can throw in its turn, and a handler does not catch what is thrown inside
        // itself. This inner try turns such a failure into a plain SQL_ERROR.
        try
        {
            return LogDiagnosticFailure(io_logger, in_isAnsi);
        }
        catch (...)
        {
            return SQL_ERROR;
        }
    }
}

// The handle is held before anything of the driver is touched, and keeps the driver alive. An unknown
// one still has its arguments checked first (a bad length is SQL_ERROR whatever the handle), as an
// unheld call of the driver that exists, if any.
template <typename Body>
SQLRETURN DiagnosticFrame(const char* in_functionName, bool in_isAnsi, SQLSMALLINT in_handleType,
                          SQLHANDLE in_handle, Body in_body)
{
    // Declared first and so released last: the loggers made below end while the hold still keeps
    // the driver alive.
    const HeldDiagnostics held(in_handleType, in_handle);
    try
    {
        if ((nullptr == held.Get()) && in_isAnsi)
        {
            // The ANSI forms log nothing for an unknown handle, so they need no driver at all.
            ProfileLogger logger(in_functionName, nullptr);
            // The body gets a null DiagManager, by which it knows that the handle is unknown.
            return RunDiagnosticBody(logger, nullptr, in_isAnsi, in_body);
        }
        if (nullptr == held.Get())
        {
            // No driver is made for it: one may be shutting down, and waits for this call.
            const Driver::UnheldCall call;
            // The logger is made after the UnheldCall and ends before it, so the driver it was
            // given outlasts it.
            ProfileLogger logger(in_functionName, call.GetDriver());
            const SQLRETURN result = RunDiagnosticBody(logger, nullptr, in_isAnsi, in_body);
            // Only a body that got as far as the handle is logged. SQLGetDiagRecW with an unknown
            // handle and a BufferLength of -1 returns SQL_ERROR, and no such line is written.
            if (SQL_INVALID_HANDLE == result)
            {
                logger.LogInvalidHandle("Invalid handle.");
            }
            return result;
        }
        // Reading diagnostics reports no events.
        ProfileLogger logger(in_functionName);
        return RunDiagnosticBody(logger, held.Get(), in_isAnsi, in_body);
    }
    catch (...)
    {
        // What the body throws has already become SQL_ERROR in RunDiagnosticBody, so this handler
        // is left with failures around it, such as that of making a logger.
        return ReportDriverCreationFailure(in_functionName);
    }
}

// The SQLSTATE scratch holds exactly five characters, or the call fails.
bool NarrowSqlState(const Support::AutoArrayPtr<unsigned char>& in_scratch, SQLCHAR* out_sqlState)
{
    Support::orlek_wstring state;
    Support::Platform::s_platform->GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(
        in_scratch.Get(), SQLSTATE_LENGTH, false, state);
    // A state that converts to more or fewer than five characters is not copied, and the caller's
    // buffer stays untouched.
    if (SQLSTATE_LENGTH != state.GetLength())
    {
        return false;
    }
    const std::string narrow = state.GetAsAnsiString(Support::orlek_wstring::s_appCharEncoding);
    // Narrowing may change the length, so it is tested again before five bytes are read from the
    // string.
    if (SQLSTATE_LENGTH > static_cast<SQLSMALLINT>(narrow.size()))
    {
        return false;
    }
    std::memcpy(out_sqlState, narrow.data(), SQLSTATE_LENGTH);
    // The caller's buffer must have room for six bytes: a state such as 42S02 fills positions 0 to
    // 4, and the terminator goes to 5.
    out_sqlState[SQLSTATE_LENGTH] = '\0';
    return true;
}

}  // namespace

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT HandleType, SQLHANDLE Handle,
                                                   SQLSMALLINT RecNumber, SQLWCHAR* SQLState,
                                                   SQLINTEGER* NativeErrorPtr, SQLWCHAR* MessageText,
                                                   SQLSMALLINT BufferLength, SQLSMALLINT* TextLengthPtr)
{
    return DiagnosticFrame("SQLGetDiagRecW", false, HandleType, Handle,
                           [&](ProfileLogger&, DiagManager* io_held)
                           {
                               if (0 > BufferLength)
                               {
                                   return SQLRETURN(SQL_ERROR);
                               }
                               // io_held may be null here. The wide form leaves that case to
                               // DoGetDiagRecW, while the ANSI form answers it itself.
                               return CInterfaceUtilities::DoGetDiagRecW(io_held, RecNumber, SQLState,
                                                                         NativeErrorPtr, MessageText,
                                                                         BufferLength, TextLengthPtr);
                           });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT HandleType, SQLHANDLE Handle,
                                                     SQLSMALLINT RecNumber, SQLSMALLINT DiagIdentifier,
                                                     SQLPOINTER DiagInfoPtr, SQLSMALLINT BufferLength,
                                                     SQLSMALLINT* StringLengthPtr)
{
    return DiagnosticFrame("SQLGetDiagFieldW", false, HandleType, Handle,
                           [&](ProfileLogger&, DiagManager* io_held)
                           {
                               // No length is tested first, unlike in SQLGetDiagRecW, because not
                               // every field is text. The identifier and the length go on together
                               // for DoGetDiagFieldW to judge.
                               return CInterfaceUtilities::DoGetDiagFieldW(io_held, HandleType, RecNumber,
                                                                           DiagIdentifier, DiagInfoPtr,
                                                                           BufferLength, StringLengthPtr);
                           });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT HandleType, SQLHANDLE Handle,
                                                  SQLSMALLINT RecNumber, SQLCHAR* SQLState,
                                                  SQLINTEGER* NativeErrorPtr, SQLCHAR* MessageText,
                                                  SQLSMALLINT BufferLength, SQLSMALLINT* TextLengthPtr)
{
    return DiagnosticFrame("SQLGetDiagRec", true, HandleType, Handle,
        [&](ProfileLogger& io_logger, DiagManager* io_held)
        {
            // This test has to stay ahead of the one for a null io_held, or a bad length on an
            // unknown handle would give SQL_INVALID_HANDLE instead of SQL_ERROR.
            if (0 > BufferLength)
            {
                return SQLRETURN(SQL_ERROR);
            }
            // An unknown handle, or the last call of every reading loop, which finds no record: neither
            // needs the scratch, nor the driver's settings it is made by.
            if (nullptr == io_held)
            {
                return SQLRETURN(SQL_INVALID_HANDLE);
            }
            // A RecNumber of zero or less does not take this shortcut, so DoGetDiagRecW decides
            // what to return for it.
            if ((0 < RecNumber) && io_held->HasNoRecords())
            {
                return SQLRETURN(SQL_NO_DATA);
            }
            Support::AutoArrayPtr<unsigned char> stateScratch;
            // If the application wants no state, the scratch stays null, and the wide call is
            // given a null pointer for it as well.
            if (nullptr != SQLState)
            {
                // The product is 4 * 6 * 4 = 96 bytes. Five characters and a terminator take 24
                // bytes even at four bytes each, so they fit whatever the width of SQLWCHAR. The
                // array is cleared so that whatever the wide call does not write reads as zero.
                stateScratch = Support::AutoArrayPtr<unsigned char>(4 * (SQLSTATE_LENGTH + 1) * 4);
                std::memset(stateScratch.Get(), 0, stateScratch.GetLength());
            }
            NarrowOutput message(MessageText, BufferLength, LengthUnit::CHARACTERS);
            // The wide call writes the message into the scratch, not into MessageText; the
            // narrowing comes last, in FinishNarrowText. NativeErrorPtr is a plain number and is
            // filled directly.
            const SQLRETURN result = message.CallWide(
                TextLengthPtr,
                [&](SQLWCHAR* io_scratch, SQLINTEGER in_scratchLength)
                {
                    return CInterfaceUtilities::DoGetDiagRecW(
                        io_held, RecNumber, reinterpret_cast<SQLWCHAR*>(stateScratch.Get()), NativeErrorPtr,
                        io_scratch, ToSmallLength(in_scratchLength), TextLengthPtr);
                });
            if (!IsSuccess(result))
            {
                return result;
            }
            // The state is narrowed before the message, so if it fails, the call returns SQL_ERROR
            // without finishing the message text.
            if ((nullptr != SQLState) && !NarrowSqlState(stateScratch, SQLState))
            {
                return SQLRETURN(SQL_ERROR);
            }
            return FinishNarrowText(message, result, TextLengthPtr, io_logger, HandleType, Handle);
        });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT HandleType, SQLHANDLE Handle,
                                                    SQLSMALLINT RecNumber, SQLSMALLINT DiagIdentifier,
                                                    SQLPOINTER DiagInfoPtr, SQLSMALLINT BufferLength,
                                                    SQLSMALLINT* StringLengthPtr)
{
    return DiagnosticFrame("SQLGetDiagField", true, HandleType, Handle,
        [&](ProfileLogger& io_logger, DiagManager* io_held)
        {
            // Numeric fields need no scratch, so they take the wide path directly, even with a
            // null io_held or a negative BufferLength.
            if (!IsStringField(DiagIdentifier))
            {
                return CInterfaceUtilities::DoGetDiagFieldW(io_held, HandleType, RecNumber, DiagIdentifier,
                                                            DiagInfoPtr, BufferLength, StringLengthPtr);
            }
            if (0 > BufferLength)
            {
                return SQLRETURN(SQL_ERROR);
            }
            if (nullptr == io_held)
            {
                return SQLRETURN(SQL_INVALID_HANDLE);
            }
            // The buffer is measured in bytes here, whereas SQLGetDiagRec measures its message in
            // characters.
            NarrowOutput field(DiagInfoPtr, BufferLength, LengthUnit::BYTES);
            // The value -1 marks that the wide call reported no length. A local takes the length
            // because it counts bytes of wide text, which the application should not find in its
            // own variable.
            SQLSMALLINT wideLength = -1;
            // Without a length slot no whole text is needed.
            SQLSMALLINT* wholeLength = (nullptr == StringLengthPtr) ? nullptr : &wideLength;
            const SQLRETURN result =
                field.CallWide(wholeLength,
                               [&](SQLWCHAR* io_scratch, SQLINTEGER in_scratchLength)
                               {
                                   return CInterfaceUtilities::DoGetDiagFieldW(
                                       io_held, HandleType, RecNumber, DiagIdentifier, io_scratch,
                                       ToSmallLength(in_scratchLength), &wideLength);
                               });
            // A success that leaves the marker in place is returned as it is, with nothing
            // narrowed.
            if (!IsSuccess(result) || (-1 == wideLength))
            {
                return result;
            }
            // Turns the byte count into a count of wide code units, which FinishNarrowText then
            // receives through the same pointer. With units of two bytes, a text of ten units has
            // a wideLength of 20 and gives 10.
            if (nullptr != StringLengthPtr)
            {
                *StringLengthPtr = static_cast<SQLSMALLINT>(wideLength / WideCodeUnitSize());
            }
            return FinishNarrowText(field, result, StringLengthPtr, io_logger, HandleType, Handle);
        });
}
