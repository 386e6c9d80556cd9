// The system's GSS-API library, loaded on first use, and the text of its status codes.
#pragma once

#include "Support/CriticalSection.h"
#include "Support/orlek_wstring.h"

#include <gssapi/gssapi.h>

#include <atomic>
#include <string>

namespace Orlek
{
namespace Support
{

// Forwards twelve GSS-API calls to the library, which it opens on the first call
// (immediate binding, local symbols) and closes on Unload; the next call opens it again. A library or function
// that cannot be found throws SI_ERR_GSSAPI_DELAY_LOAD_FAILED with the library's
// name, and leaves the wrapper unloaded, so that the next call tries again.
// Loading is serialized; forwarded calls take no lock.
class GSSAPIWrapper
{
public:
    static const char* const DEFAULT_LIBRARY;

    // "libgssapi_krb5.so.2" unless another name is given.
    explicit GSSAPIWrapper(const std::string& in_libraryName = DEFAULT_LIBRARY);

    ~GSSAPIWrapper();

    void CheckDelayLoad();

    void Unload();

    bool IsLoaded();

    // A status with routine-error or calling-error bits set; supplementary bits alone are none.
    static bool IsFailure(OM_uint32 in_majorStatus) { return 0xFFFFu < in_majorStatus; }

    // The GSS messages of each part of the status, then "Major: <n> Minor: <n>".
    orlek_wstring GetErrorMessage(OM_uint32 in_majorStatus, OM_uint32 in_minorStatus);

    OM_uint32 gss_acquire_cred(OM_uint32* out_minor, gss_name_t in_name, OM_uint32 in_time,
                               gss_OID_set in_mechs, gss_cred_usage_t in_usage, gss_cred_id_t* out_cred,
                               gss_OID_set* out_mechs, OM_uint32* out_time);
    OM_uint32 gss_release_cred(OM_uint32* out_minor, gss_cred_id_t* io_cred);
    OM_uint32 gss_display_status(OM_uint32* out_minor, OM_uint32 in_status, int in_type, gss_OID in_mech,
                                 OM_uint32* io_context, gss_buffer_t out_text);
    OM_uint32 gss_release_buffer(OM_uint32* out_minor, gss_buffer_t io_buffer);
    OM_uint32 gss_init_sec_context(OM_uint32* out_minor, gss_cred_id_t in_cred, gss_ctx_id_t* io_context,
                                   gss_name_t in_target, gss_OID in_mech, OM_uint32 in_flags,
                                   OM_uint32 in_time, gss_channel_bindings_t in_bindings,
                                   gss_buffer_t in_token, gss_OID* out_mech, gss_buffer_t out_token,
                                   OM_uint32* out_flags, OM_uint32* out_time);
    OM_uint32 gss_accept_sec_context(OM_uint32* out_minor, gss_ctx_id_t* io_context, gss_cred_id_t in_cred,
                                     gss_buffer_t in_token, gss_channel_bindings_t in_bindings,
                                     gss_name_t* out_source, gss_OID* out_mech, gss_buffer_t out_token,
                                     OM_uint32* out_flags, OM_uint32* out_time, gss_cred_id_t* out_delegated);
    OM_uint32 gss_delete_sec_context(OM_uint32* out_minor, gss_ctx_id_t* io_context, gss_buffer_t out_token);
    OM_uint32 gss_import_name(OM_uint32* out_minor, gss_buffer_t in_name, gss_OID in_type,
                              gss_name_t* out_name);
    OM_uint32 gss_display_name(OM_uint32* out_minor, gss_name_t in_name, gss_buffer_t out_text,
                               gss_OID* out_type);
    OM_uint32 gss_release_name(OM_uint32* out_minor, gss_name_t* io_name);
    OM_uint32 gss_inquire_cred(OM_uint32* out_minor, gss_cred_id_t in_cred, gss_name_t* out_name,
                               OM_uint32* out_lifetime, gss_cred_usage_t* out_usage, gss_OID_set* out_mechs);
    OM_uint32 gss_inquire_context(OM_uint32* out_minor, gss_ctx_id_t in_context, gss_name_t* out_source,
                                  gss_name_t* out_target, OM_uint32* out_lifetime, gss_OID* out_mech,
                                  OM_uint32* out_flags, int* out_isLocal, int* out_isOpen);

private:
    struct Functions;

    GSSAPIWrapper(const GSSAPIWrapper&) = delete;
    GSSAPIWrapper& operator=(const GSSAPIWrapper&) = delete;

    void Load();

    void AppendMessages(OM_uint32 in_status, int in_statusType, const char* in_heading,
                        orlek_wstring& io_text);

    std::atomic<bool> m_isLoaded;
    void* m_library;
    CriticalSection m_lock{LockRank::GSSAPI};
    Functions* m_functions;
    std::string m_libraryName;
};

}  // namespace Support
}  // namespace Orlek
