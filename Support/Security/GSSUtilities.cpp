// Steps that the credentials, contexts and factory share: names, tokens and failures.
#include "Support/Security/GSSUtilities.h"

#include "Support/ILogger.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"

#include <cstring>

namespace Orlek
{
namespace Support
{
namespace GSSUtilities
{

// Wraps GSS-API names, buffers and failures so that memory allocated by the library goes back to
// it and errors become exceptions. ImportName and DisplayName return the major status for the
// caller to check, while NameFromInquiry builds on DisplayName and throws through ThrowFailure.
// Borrow and Copy carry tokens in the two directions: input is lent to the library, output is
// copied and its buffer then freed with ReleaseBuffer.
OM_uint32 ImportName(GSSAPIWrapper& in_wrapper, const orlek_wstring& in_name, gss_name_t* out_name,
                     OM_uint32* out_minor)
{
    std::string text = in_name.GetAsAnsiString(orlek_wstring::s_appCharEncoding);
    gss_buffer_desc buffer;
    buffer.length = text.size();
    // The buffer points into the local string, which therefore has to live until the import
    // returns. The length leaves out the terminating zero.
    buffer.value = &text[0];
    return in_wrapper.gss_import_name(out_minor, &buffer, GSS_C_NO_OID, out_name);
}

OM_uint32 DisplayName(GSSAPIWrapper& in_wrapper, gss_name_t in_name, orlek_wstring& out_text,
                      OM_uint32* out_minor)
{
    // Starting empty lets the release below run after a failed call too, where it finds a null
    // value and does nothing.
    gss_buffer_desc buffer = GSS_C_EMPTY_BUFFER;
    const OM_uint32 major = in_wrapper.gss_display_name(out_minor, in_name, &buffer, nullptr);
    if (!GSSAPIWrapper::IsFailure(major))
    {
        out_text = orlek_wstring(buffer.value, static_cast<std::int32_t>(buffer.length), ENC_LATIN1);
    }
    ReleaseBuffer(in_wrapper, buffer);
    return major;
}

void ReleaseName(GSSAPIWrapper& in_wrapper, gss_name_t* io_name)
{
    if (GSS_C_NO_NAME != *io_name)
    {
        OM_uint32 minor = 0;
        in_wrapper.gss_release_name(&minor, io_name);
        *io_name = GSS_C_NO_NAME;
    }
}

orlek_wstring NameFromInquiry(GSSAPIWrapper& in_wrapper, ILogger* in_log, const char* in_className,
                              OM_uint32 in_inquiryMajor, OM_uint32 in_inquiryMinor,
                              const char* in_inquiryText, gss_name_t in_name, SupportErrorType in_error)
{
    if (GSSAPIWrapper::IsFailure(in_inquiryMajor))
    {
        // Released before the throw, since ThrowFailure doesn't return. The status codes are
        // separate copies, so the release can't overwrite them.
        ReleaseName(in_wrapper, &in_name);
        ThrowFailure(in_wrapper, in_log, in_className, "GetName", in_inquiryText, in_inquiryMajor,
                     in_inquiryMinor, in_error);
    }
    OM_uint32 minor = 0;
    orlek_wstring text;
    const OM_uint32 major = DisplayName(in_wrapper, in_name, text, &minor);
    ReleaseName(in_wrapper, &in_name);
    if (GSSAPIWrapper::IsFailure(major))
    {
        ThrowFailure(in_wrapper, in_log, in_className, "GetName", "Failed to get display name: %s", major,
                     minor, in_error);
    }
    return text;
}

// Builds the status text once and uses it for the trace, the log and the exception. in_logFormat
// is a printf format that must hold exactly one %s. The log may be null.
void ThrowFailure(GSSAPIWrapper& in_wrapper, ILogger* in_log, const char* in_className,
                  const char* in_function, const char* in_logFormat, OM_uint32 in_major, OM_uint32 in_minor,
                  SupportErrorType in_error)
{
    const orlek_wstring status = in_wrapper.GetErrorMessage(in_major, in_minor);
    const std::string text = status.GetAsAnsiString(ENC_UTF8);
    ORLEK_TRACE(1, in_logFormat, text.c_str());
    if ((nullptr != in_log) && (LOG_ERROR <= in_log->GetLogLevel()))
    {
        in_log->LogError("Orlek::Support", in_className, in_function, in_logFormat, text.c_str());
    }
    ORLEK_THROW(SupportException(SupportError(in_error), {status}));
}

// The result is valid only while the token lives and keeps its bytes; it must not go to
// ReleaseBuffer, as the library doesn't own the memory.
gss_buffer_desc Borrow(const SecurityToken& in_token)
{
    gss_buffer_desc buffer = GSS_C_EMPTY_BUFFER;
    if (!in_token.IsNull())
    {
        buffer.length = static_cast<size_t>(in_token.GetLength());
        buffer.value = in_token.Get();
    }
    return buffer;
}

SecurityToken Copy(const gss_buffer_desc& in_buffer)
{
    SecurityToken token(static_cast<std::uint64_t>(in_buffer.length));
    // An empty buffer may have a null value, which memcpy must not be given even for zero bytes.
    if (0 != in_buffer.length)
    {
        std::memcpy(token.Get(), in_buffer.value, in_buffer.length);
    }
    return token;
}

void ReleaseBuffer(GSSAPIWrapper& in_wrapper, gss_buffer_desc& io_buffer)
{
    if (nullptr != io_buffer.value)
    {
        OM_uint32 minor = 0;
        in_wrapper.gss_release_buffer(&minor, &io_buffer);
    }
}

void LogEntrance(ILogger* in_log, const char* in_className, const char* in_function)
{
    ORLEK_TRACE(4, "%s::%s: Entering function", in_className, in_function);
    ORLEK_SUPPORT_LOG_ENTRANCE(in_log, in_className, in_function);
}

}  // namespace GSSUtilities
}  // namespace Support
}  // namespace Orlek
