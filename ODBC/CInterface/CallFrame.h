// The frame every exported function runs in: entry lines, handle lookup, events, failure barrier.
#pragma once

#include "ODBC/CInterface/CallHoldKinds.h"
#include "ODBC/CInterface/EventHandlerHelper.h"
#include "ODBC/CInterface/HandleKinds.h"
#include "ODBC/CInterface/HeldDiagnostics.h"
#include "ODBC/CInterface/ProfileLogger.h"
#include "ODBC/CInterface/RunEnd.h"
#include "ODBC/Driver/TeardownMarks.h"
#include "Support/DiagState.h"
#include "Support/ErrorException.h"
#include "Support/orlek_wstring.h"

#include <sql.h>

#include <cstdint>
#include <type_traits>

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

// Logs the error under the export's name and posts it on the handle (looked up again by its ODBC handle
// type): alone, or aside beside a run (DiagManager.h). Never throws.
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

// The answer for a handle that names no live object of the export's kind: the outputs an export gives
// then, one log line under the export's name (when a driver exists; none is made for it), and
// SQL_INVALID_HANDLE. Counted as an unheld call: the driver is not destroyed under it.
template <typename OnInvalid>
SQLRETURN ReportUnknownHandle(const char* in_functionName, const char* in_text, OnInvalid& in_onInvalid)
{
    try
    {
        in_onInvalid();
        const Driver::UnheldCall call;
        if (Driver* driver = call.GetDriver())
        {
            ProfileLogger logger(in_functionName, driver);
            logger.LogInvalidHandle(in_text);
        }
    }
    catch (...)
    {
        // An unknown handle has nowhere to post a failure.
    }
    return SQL_INVALID_HANDLE;
}

// HY010 for a call refused because another call runs on the handle (a teardown under way, or a long
// call a teardown met): aside beside a run, or beside a long call that still holds the handle
// (in_mayGoAside); otherwise, as any failure, the handle's one record (DiagManager.h).
// in_held: the object as the refused call holds it. A teardown under way may have sealed the handle
// against new lookups already, but waits for that hold before it deletes or gives the handle back: the
// refusal is posted all the same. Without a hold, the handle is looked up (none found: no record).
SQLRETURN ReportRefusedCall(const HeldDiagnostics& in_held, SQLHANDLE in_handle, const char* in_functionName,
                            bool in_mayGoAside = true);
SQLRETURN ReportRefusedCall(SQLSMALLINT in_handleType, SQLHANDLE in_handle, const char* in_functionName,
                            bool in_mayGoAside = true);

// The events of a dispatched frame: none (a task run on the pool reports its own).
struct NoEvents
{
    explicit NoEvents(ODBCFunctionId) {}
};

// Runs the export's body on the held object (the hold is taken before anything of the driver is
// touched: the object's existence keeps the driver alive), with the frame's log lines and events.
template <bool IS_EVENTED, typename HandleT, typename Body>
SQLRETURN Run(HandleHold<HandleT>& io_hold, const char* in_functionName, ODBCFunctionId in_functionId,
              SQLHANDLE in_handle, Body& in_body, MemoryFailure in_memoryFailure)
{
    try
    {
        ProfileLogger logger(in_functionName);
        std::conditional_t<IS_EVENTED, EventHandlerHelper, NoEvents> events(in_functionId);
        try
        {
            HandleKind<HandleT>::LogLookup(logger);
            if (io_hold.IsRefused())
            {
                return ReportRefusedCall(HeldDiagnostics(io_hold.Get()), in_handle, in_functionName);
            }
            if constexpr (IS_EVENTED)
            {
                HandleKind<HandleT>::Start(events, *io_hold);
            }
            return in_body(*io_hold);
        }
        catch (...)
        {
            return PostFrameFailure(HandleKind<HandleT>::HANDLE_TYPE, in_handle, logger, in_memoryFailure);
        }
    }
    catch (...)
    {
        return ReportDriverCreationFailure(in_functionName);
    }
}

}  // namespace Frame

// The direct frame: the export's body gets the handle object once it is held and its start event
// reported. in_onInvalid stores what an export answers in its outputs for an unknown handle. The
// handle's count of cancels is read first (CallCancels), before the exit (CallExit) and the hold touch
// the thread's state, which the entry looks up once for both; the hold is dropped last, after the exit
// line and the events; the exit is told after all of them.
// The frames are always inlined into their export (each instance serves one export, its body being the
// export's own): the function's kind of hold and whether a cancel may end it are then known there.
template <typename HandleT, typename Body, typename OnInvalid = Frame::NoOutputs>
[[gnu::always_inline]] inline SQLRETURN CallFrame(const char* in_functionName, ODBCFunctionId in_functionId,
                                                  SQLHANDLE in_handle, Body in_body,
                                                  OnInvalid in_onInvalid = OnInvalid(),
                                                  MemoryFailure in_memoryFailure = MemoryFailure::AS_GENERAL_ERROR)
{
    const CallCancels cancels(in_handle, IsCancelable(in_functionId));
    const CallExit callExit(in_handle, cancels);
    HandleHold<HandleT> hold = HandleKind<HandleT>::Find(in_handle, HoldKindOf(in_functionId), cancels.GetThread());
    if (nullptr == hold.Get())
    {
        return Frame::ReportUnknownHandle(in_functionName, HandleKind<HandleT>::INVALID_HANDLE_TEXT,
                                          in_onInvalid);
    }
    if constexpr (std::is_same<HandleT, Statement>::value)
    {
        // An asynchronous run holds the statement's locks until it ends, and the statement is the run's until
        // its poll takes that end: a call beside it (no poll comes through this frame) is refused at once
        // instead of waiting for the run. One load of the run word when asynchronous execution is off.
        if ((HoldKind::ADMITTED_CALL != HoldKindOf(in_functionId)) && hold->IsBesideTask())
        {
            return Frame::ReportRefusedCall(HeldDiagnostics(hold.Get()), in_handle, in_functionName);
        }
    }
    if constexpr (std::is_same<HandleT, Descriptor>::value)
    {
        // The same for the descriptors of a statement with a pending run, which holds them until it ends.
        if (hold->IsBesideTask())
        {
            return Frame::ReportRefusedCall(HeldDiagnostics(hold.Get()), in_handle, in_functionName);
        }
    }
    return Frame::Run<true, HandleT>(hold, in_functionName, in_functionId, in_handle, in_body,
                                     in_memoryFailure);
}

// The frame of the ANSI adapters, whose own scratch buffers may exhaust the heap.
template <typename HandleT, typename Body>
[[gnu::always_inline]] inline SQLRETURN AnsiCallFrame(const char* in_functionName, ODBCFunctionId in_functionId,
                                                      SQLHANDLE in_handle, Body in_body)
{
    return CallFrame<HandleT>(in_functionName, in_functionId, in_handle, in_body, Frame::NoOutputs(),
                              MemoryFailure::AS_MEM_ALLOC_ERROR);
}

// The dispatched frame: the same entry, lookup and barrier, without events (a task
// run on the pool reports its own). A body that takes a RunEnd as well hands it the run it claims on
// the handle, which ends after the barrier and the exit line, while the handle is still held.
template <typename HandleT, typename Body>
[[gnu::always_inline]] inline SQLRETURN DispatchFrame(const char* in_functionName, ODBCFunctionId in_functionId,
                                                      SQLHANDLE in_handle, Body in_body)
{
    const CallCancels cancels(in_handle, IsCancelable(in_functionId));
    CallExit callExit(in_handle, cancels);
    HandleHold<HandleT> hold = HandleKind<HandleT>::Find(in_handle, HoldKindOf(in_functionId), cancels.GetThread());
    if (nullptr == hold.Get())
    {
        Frame::NoOutputs noOutputs;
        return Frame::ReportUnknownHandle(in_functionName, HandleKind<HandleT>::INVALID_HANDLE_TEXT,
                                          noOutputs);
    }
    if constexpr (std::is_invocable_v<Body&, HandleT&, RunEnd&>)
    {
        RunEnd runEnd(callExit);
        auto body = [&](HandleT& io_handle) { return in_body(io_handle, runEnd); };
        return Frame::Run<false, HandleT>(hold, in_functionName, in_functionId, in_handle, body,
                                          MemoryFailure::AS_MEM_ALLOC_ERROR);
    }
    else
    {
        return Frame::Run<false, HandleT>(hold, in_functionName, in_functionId, in_handle, in_body,
                                          MemoryFailure::AS_MEM_ALLOC_ERROR);
    }
}

}  // namespace ODBC
}  // namespace Orlek
