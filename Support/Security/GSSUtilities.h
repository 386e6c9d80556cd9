// Steps that the credentials, contexts and factory share: names, tokens and failures.
#pragma once

#include "Support/GSSAPIWrapper.h"
#include "Support/ISecurityContext.h"
#include "Support/SupportError.h"

#include <string>

namespace Orlek
{
namespace Support
{
class ILogger;

namespace GSSUtilities
{

// A name in the application's ANSI encoding, of the default name type.
OM_uint32 ImportName(GSSAPIWrapper& in_wrapper, const orlek_wstring& in_name, gss_name_t* out_name,
                     OM_uint32* out_minor);

// The display text of a name, decoded as Latin-1; the buffer is released.
OM_uint32 DisplayName(GSSAPIWrapper& in_wrapper, gss_name_t in_name, orlek_wstring& out_text,
                      OM_uint32* out_minor);

void ReleaseName(GSSAPIWrapper& in_wrapper, gss_name_t* io_name);

// The display text of a name that an inquiry gave: the inquiry's failure is thrown with
// in_inquiryText, a failed display with "Failed to get display name: %s", each as in_error.
// The name is released in every case.
orlek_wstring NameFromInquiry(GSSAPIWrapper& in_wrapper, ILogger* in_log, const char* in_className,
                              OM_uint32 in_inquiryMajor, OM_uint32 in_inquiryMinor,
                              const char* in_inquiryText, gss_name_t in_name, SupportErrorType in_error);

// Traces and logs "<in_logFormat>" with the status text at ERROR, then throws
// SupportException with in_error and the status text.
[[noreturn]] void ThrowFailure(GSSAPIWrapper& in_wrapper, ILogger* in_log, const char* in_className,
                               const char* in_function, const char* in_logFormat, OM_uint32 in_major,
                               OM_uint32 in_minor, SupportErrorType in_error);

// The token's bytes as a buffer that borrows them; an empty token gives none.
gss_buffer_desc Borrow(const SecurityToken& in_token);

// A copy of the library's token; the caller releases the buffer.
SecurityToken Copy(const gss_buffer_desc& in_buffer);

void ReleaseBuffer(GSSAPIWrapper& in_wrapper, gss_buffer_desc& io_buffer);

// "Entering function" at trace level 4 and the entrance at TRACE.
void LogEntrance(ILogger* in_log, const char* in_className, const char* in_function);

}  // namespace GSSUtilities
}  // namespace Support
}  // namespace Orlek
