// The frame every exported function runs in: entry lines, handle lookup, events, failure barrier.
#pragma once

#include "ODBC/CInterface/EventHandlerHelper.h"
#include "ODBC/CInterface/HandleKinds.h"
#include "ODBC/CInterface/ProfileLogger.h"
#include "Support/DiagState.h"
#include "Support/ErrorException.h"
#include "Support/orlek_wstring.h"

#include <sql.h>

#include <cstdint>

namespace Orlek
{
namespace ODBC
{

// How an exhausted heap that reaches the barrier is reported: as the general
// error like any other exception, or as "MemAllocErr" (HY001) where the
// export's own conversions allocate (the dispatcher, the ANSI adapters).
enum class MemoryFailure
{
    AS_GENERAL_ERROR,
    AS_MEM_ALLOC_ERROR
};

// Logs the error under the export's name, then clears the records of the
// handle (looked up again by its ODBC handle type) and posts the error alone.
// Never throws.
void LogErrorMessage(SQLSMALLINT in_handleType, SQLHANDLE in_handle, Support::ErrorException& in_exception,
                     const char* in_functionName);
void LogErrorMessage(SQLSMALLINT in_handleType, SQLHANDLE in_handle, Support::DiagState in_state,
                     const Support::orlek_wstring& in_messageKey, const char* in_functionName);

// The failure barrier, called inside a catch handler: the exception in flight
// becomes the handle's one record. Answers SQL_ERROR; never throws.
SQLRETURN PostFrameFailure(SQLSMALLINT in_handleType, SQLHANDLE in_handle, ProfileLogger& io_logger,
                           MemoryFailure in_memoryFailure);

// An export whose driver could not be created has no log and no handle to
// post on. Answers SQL_ERROR; never throws.
SQLRETURN ReportDriverCreationFailure(const char* in_functionName);

namespace Frame
{

struct NoOutputs
{
    void operator()() const {}
};

// io_hold is the caller's, declared before the logger and the events: the
// object stays held until their closing lines and events are written, and
// dropping it is the frame's last touch of the driver's state.
template <typename HandleT, typename Body, typename OnInvalid>
SQLRETURN Run(HandleHold<HandleT>& io_hold, ProfileLogger& io_logger, EventHandlerHelper* io_events,
              SQLHANDLE in_handle, Body& in_body, OnInvalid& in_onInvalid, MemoryFailure in_memoryFailure)
{
    try
    {
        io_hold = HandleKind<HandleT>::FindInFrame(io_logger.GetDriver(), in_handle, io_logger.GetFunctionName());
        if (!io_hold)
        {
            in_onInvalid();
            io_logger.LogInvalidHandle(HandleKind<HandleT>::INVALID_HANDLE_TEXT);
            return SQL_INVALID_HANDLE;
        }
        if (nullptr != io_events)
        {
            HandleKind<HandleT>::Start(*io_events, *io_hold);
        }
        return in_body(*io_hold);
    }
    catch (...)
    {
        return PostFrameFailure(HandleKind<HandleT>::HANDLE_TYPE, in_handle, io_logger, in_memoryFailure);
    }
}

}  // namespace Frame

// The direct frame: the export's body gets the handle object once it is
// found and its start event reported. in_onInvalid stores what an export
// answers in its outputs for an unknown handle.
template <typename HandleT, typename Body, typename OnInvalid = Frame::NoOutputs>
SQLRETURN CallFrame(const char* in_functionName, std::uint16_t in_functionId, SQLHANDLE in_handle, Body in_body,
                    OnInvalid in_onInvalid = OnInvalid(),
                    MemoryFailure in_memoryFailure = MemoryFailure::AS_GENERAL_ERROR)
{
    HandleHold<HandleT> hold;
    try
    {
        ProfileLogger logger(in_functionName);
        EventHandlerHelper events(in_functionId);
        return Frame::Run<HandleT>(hold, logger, &events, in_handle, in_body, in_onInvalid, in_memoryFailure);
    }
    catch (...)
    {
        return ReportDriverCreationFailure(in_functionName);
    }
}

// The frame of the ANSI adapters, whose own scratch buffers may exhaust the heap.
template <typename HandleT, typename Body>
SQLRETURN AnsiCallFrame(const char* in_functionName, std::uint16_t in_functionId, SQLHANDLE in_handle, Body in_body)
{
    return CallFrame<HandleT>(in_functionName, in_functionId, in_handle, in_body, Frame::NoOutputs(),
                              MemoryFailure::AS_MEM_ALLOC_ERROR);
}

// The dispatched frame: the same lookup and barrier, without events (a task
// run on the pool reports its own).
template <typename HandleT, typename Body>
SQLRETURN DispatchFrame(const char* in_functionName, SQLHANDLE in_handle, Body in_body)
{
    HandleHold<HandleT> hold;
    try
    {
        ProfileLogger logger(in_functionName);
        Frame::NoOutputs noOutputs;
        return Frame::Run<HandleT>(hold, logger, nullptr, in_handle, in_body, noOutputs,
                                   MemoryFailure::AS_MEM_ALLOC_ERROR);
    }
    catch (...)
    {
        return ReportDriverCreationFailure(in_functionName);
    }
}

}  // namespace ODBC
}  // namespace Orlek
