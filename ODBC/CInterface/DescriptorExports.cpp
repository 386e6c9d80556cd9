// The exported descriptor functions, wide and ANSI.
#include "ODBC/CInterface/Exports.h"

#include "ODBC/CInterface/AnsiStrings.h"
#include "ODBC/CInterface/CallFrame.h"
#include "ODBC/Descriptor/Descriptor.h"
#include "ODBC/Descriptor/DescriptorHelper.h"

#include <exception>
#include <initializer_list>

using namespace Orlek;
using namespace Orlek::ODBC;

namespace
{

// Exports the ODBC descriptor functions and forwards them to the methods of a held Descriptor. The
// wide functions run in CallFrame and hand their arguments on as they are, while the ANSI get and
// set functions run in AnsiCallFrame and end in the same wide Descriptor methods, converting text
// on the way in or out. Text that goes back to the application is narrowed in the encoding of the
// descriptor's parent connection. SQLCopyDesc has two handles to hold, so it carries out its own
// holds, refusals and error reporting instead of using one of the frame templates.
Support::EncodingType ApplicationEncoding(Descriptor& in_descriptor)
{
    return in_descriptor.GetParentConnection()->GetAppCharEncoding();
}

void ZeroRecordOutputs(SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type, SQLSMALLINT* out_subType,
                       SQLLEN* out_length, SQLSMALLINT* out_precision, SQLSMALLINT* out_scale,
                       SQLSMALLINT* out_nullable)
{
    // The list needs one element type, so it takes the six SQLSMALLINT outputs; the SQLLEN length
    // has its own test after the loop. Each output is optional, and a null one is skipped.
    for (SQLSMALLINT* output : {out_stringLength, out_type, out_subType, out_precision, out_scale, out_nullable})
    {
        if (nullptr != output)
        {
            *output = 0;
        }
    }
    if (nullptr != out_length)
    {
        *out_length = 0;
    }
}

}  // namespace

// Two descriptors, the target looked up first; a failure is posted on the target.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLCopyDesc(SQLHDESC SourceDescHandle, SQLHDESC TargetDescHandle)
{
    // No cancel names a descriptor; the entry comes first all the same. Its records are the target's.
    const CallCancels entry(TargetDescHandle, false);
    // Locals end in reverse order, so both holds declared below are released before callExit and
    // entry end. Keep new locals in an order that respects this.
    const CallExit callExit(TargetDescHandle);
    // Held before anything of the driver is touched, until the frame's closing line and event are written.
    HandleHold<Descriptor> target = Driver::GetDescriptor(TargetDescHandle, HoldKindOf(SQL_API_SQLCOPYDESC));
    HandleHold<Descriptor> source = Driver::GetDescriptor(SourceDescHandle, HoldKindOf(SQL_API_SQLCOPYDESC));
    // Get() being null is the unknown handle, and it is answered before a logger or an event
    // exists. The later test uses the truth of the hold itself, which can fail although Get() is
    // set.
    if ((nullptr == target.Get()) || (nullptr == source.Get()))
    {
        // The copy has no output arguments, so there is nothing to reset when the handle is
        // unknown.
        Frame::NoOutputs noOutputs;
        return Frame::ReportUnknownHandle("SQLCopyDesc", HandleKind<Descriptor>::INVALID_HANDLE_TEXT, noOutputs);
    }
    // The outer try covers the making of the logger and the events, and also a failure inside the
    // inner handler. The inner one starts only when both exist, because its handler needs the
    // logger.
    try
    {
        ProfileLogger logger("SQLCopyDesc");
        EventHandlerHelper events(SQL_API_SQLCOPYDESC);
        try
        {
            if (!target || !source)
            {
                // A source under teardown too: the application reads the copy's records on its target.
                // While the copy holds the target itself, that long hold is its own, not another call's
                // whose records its refusal would go beside.
                return Frame::ReportRefusedCall(HeldDiagnostics(target.Get()), TargetDescHandle, "SQLCopyDesc", !target);
            }
            // A statement's pending run holds either descriptor until it ends.
            if (target->IsBesideTask() || source->IsBesideTask())
            {
                // Either descriptor being busy refuses the whole copy before anything is written,
                // and the report is made on the target even if only the source is busy.
                return Frame::ReportRefusedCall(HeldDiagnostics(target.Get()), TargetDescHandle, "SQLCopyDesc");
            }
            // The start is reported after both refusals are passed, so a refused call never gets
            // this far. It is given the source, while failures are posted on the target.
            HandleKind<Descriptor>::Start(events, *source);
            return target->SQLCopyDesc(source.Get());
        }
        catch (...)
        {
            return PostFrameFailure(SQL_HANDLE_DESC, TargetDescHandle, logger, MemoryFailure::AS_MEM_ALLOC_ERROR);
        }
    }
    catch (...)
    {
        // The logger is out of scope here, so only the function name is left to report with.
        return ReportDriverCreationFailure("SQLCopyDesc");
    }
}

// What ValuePtr points to depends on FieldIdentifier, which is left to the Descriptor method to
// sort out. The lambda captures the arguments by reference, so it is valid only while this call is
// on the stack; the same holds for the other lambdas here.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetDescFieldW(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber,
                                                     SQLSMALLINT FieldIdentifier, SQLPOINTER ValuePtr,
                                                     SQLINTEGER BufferLength, SQLINTEGER* StringLengthPtr)
{
    return CallFrame<Descriptor>("SQLGetDescFieldW", SQL_API_SQLGETDESCFIELD, DescriptorHandle,
                                 [&](Descriptor& io_descriptor) {
                                     return io_descriptor.SQLGetDescFieldW(RecNumber, FieldIdentifier, ValuePtr,
                                                                           BufferLength, StringLengthPtr);
                                 });
}

// SQLSetDescField ends in this same Descriptor method, so a change to how that method treats a
// field reaches both forms.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSetDescFieldW(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber,
                                                     SQLSMALLINT FieldIdentifier, SQLPOINTER ValuePtr,
                                                     SQLINTEGER BufferLength)
{
    return CallFrame<Descriptor>("SQLSetDescFieldW", SQL_API_SQLSETDESCFIELD, DescriptorHandle,
                                 [&](Descriptor& io_descriptor) {
                                     return io_descriptor.SQLSetDescFieldW(RecNumber, FieldIdentifier, ValuePtr,
                                                                           BufferLength);
                                 });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetDescRecW(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber,
                                                   SQLWCHAR* Name, SQLSMALLINT BufferLength,
                                                   SQLSMALLINT* StringLengthPtr, SQLSMALLINT* TypePtr,
                                                   SQLSMALLINT* SubTypePtr, SQLLEN* LengthPtr,
                                                   SQLSMALLINT* PrecisionPtr, SQLSMALLINT* ScalePtr,
                                                   SQLSMALLINT* NullablePtr)
{
    return CallFrame<Descriptor>(
        "SQLGetDescRecW", SQL_API_SQLGETDESCREC, DescriptorHandle,
        [&](Descriptor& io_descriptor) {
            return io_descriptor.SQLGetDescRecW(RecNumber, Name, BufferLength, StringLengthPtr, TypePtr, SubTypePtr,
                                                LengthPtr, PrecisionPtr, ScalePtr, NullablePtr);
        },
        [&]() {
            // This second callable resets the numeric outputs, the name's length among them. Name
            // is not passed to it, so the reset leaves the text buffer as it was.
            ZeroRecordOutputs(StringLengthPtr, TypePtr, SubTypePtr, LengthPtr, PrecisionPtr, ScalePtr, NullablePtr);
        });
}

// None of the arguments is text in a character set, so there is no separate wide form and the
// plain CallFrame is enough. The three pointers are handed on without being read here.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSetDescRec(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber,
                                                  SQLSMALLINT Type, SQLSMALLINT SubType, SQLLEN Length,
                                                  SQLSMALLINT Precision, SQLSMALLINT Scale, SQLPOINTER DataPtr,
                                                  SQLLEN* StringLengthPtr, SQLLEN* IndicatorPtr)
{
    return CallFrame<Descriptor>("SQLSetDescRec", SQL_API_SQLSETDESCREC, DescriptorHandle,
                                 [&](Descriptor& io_descriptor) {
                                     return io_descriptor.SQLSetDescRec(RecNumber, Type, SubType, Length, Precision,
                                                                        Scale, DataPtr, StringLengthPtr,
                                                                        IndicatorPtr);
                                 });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetDescField(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber,
                                                    SQLSMALLINT FieldIdentifier, SQLPOINTER ValuePtr,
                                                    SQLINTEGER BufferLength, SQLINTEGER* StringLengthPtr)
{
    return AnsiCallFrame<Descriptor>(
        "SQLGetDescField", SQL_API_SQLGETDESCFIELD, DescriptorHandle, [&](Descriptor& io_descriptor) {
            // A field that is not text has no encoding to convert, so its value and length go
            // directly to and from the application's own memory.
            if (!DescriptorHelper::IsStringField(FieldIdentifier))
            {
                return io_descriptor.SQLGetDescFieldW(RecNumber, FieldIdentifier, ValuePtr, BufferLength,
                                                      StringLengthPtr);
            }
            // The wide call fills a scratch buffer, and the helper narrows that into ValuePtr.
            // Both get the same StringLengthPtr, so it may hold the wide text's length in between;
            // only its value after the helper returns is meant for the application.
            return CallWithNarrowBytes(io_descriptor.GetDiagManager(), ApplicationEncoding(io_descriptor), ValuePtr,
                                       BufferLength, StringLengthPtr,
                                       [&](SQLWCHAR* io_scratch, SQLINTEGER in_scratchLength) {
                                           return io_descriptor.SQLGetDescFieldW(RecNumber, FieldIdentifier,
                                                                                 io_scratch, in_scratchLength,
                                                                                 StringLengthPtr);
                                       });
        });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSetDescField(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber,
                                                    SQLSMALLINT FieldIdentifier, SQLPOINTER ValuePtr,
                                                    SQLINTEGER BufferLength)
{
    return AnsiCallFrame<Descriptor>(
        "SQLSetDescField", SQL_API_SQLSETDESCFIELD, DescriptorHandle, [&](Descriptor& io_descriptor) {
            // A null ValuePtr holds no text to widen, so it is passed on as null and the wide
            // method decides what that means for the field.
            if (!DescriptorHelper::IsStringField(FieldIdentifier) || (nullptr == ValuePtr))
            {
                return io_descriptor.SQLSetDescFieldW(RecNumber, FieldIdentifier, ValuePtr, BufferLength);
            }
            // BufferLength counts bytes of the narrow text, so the wide call must get the length
            // of the converted text instead. The value is a named local because the pointer from
            // Get() has to stay good until that call returns.
            const WideInput value(static_cast<SQLCHAR*>(ValuePtr), BufferLength, LengthUnit::BYTES);
            return io_descriptor.SQLSetDescFieldW(RecNumber, FieldIdentifier, value.Get(), value.GetLength());
        });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetDescRec(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLCHAR* Name,
                                                  SQLSMALLINT BufferLength, SQLSMALLINT* StringLengthPtr,
                                                  SQLSMALLINT* TypePtr, SQLSMALLINT* SubTypePtr, SQLLEN* LengthPtr,
                                                  SQLSMALLINT* PrecisionPtr, SQLSMALLINT* ScalePtr,
                                                  SQLSMALLINT* NullablePtr)
{
    return AnsiCallFrame<Descriptor>(
        "SQLGetDescRec", SQL_API_SQLGETDESCREC, DescriptorHandle, [&](Descriptor& io_descriptor) {
            // The length matters only if there is a buffer: with Name null, a BufferLength of -1
            // passes this test, while with a Name it is refused before the helper is given the
            // length.
            if ((nullptr != Name) && (0 > BufferLength))
            {
                return RefuseBufferLength(io_descriptor.GetDiagManager());
            }
            // The name's length is counted in characters here, whereas SQLGetDescField counts
            // bytes, hence the different helper.
            return CallWithNarrowCharacters(
                io_descriptor.GetDiagManager(), ApplicationEncoding(io_descriptor), Name, BufferLength,
                StringLengthPtr, [&](SQLWCHAR* io_scratch, SQLINTEGER in_scratchLength) {
                    // The helper counts in SQLINTEGER but the wide method takes an SQLSMALLINT, so
                    // the scratch length has to be brought into that range. The numeric outputs
                    // need no conversion and go directly to the caller's variables.
                    return io_descriptor.SQLGetDescRecW(RecNumber, io_scratch, ToSmallLength(in_scratchLength),
                                                        StringLengthPtr, TypePtr, SubTypePtr, LengthPtr, PrecisionPtr,
                                                        ScalePtr, NullablePtr);
                });
        });
}
