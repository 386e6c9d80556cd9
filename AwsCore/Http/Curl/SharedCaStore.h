#pragma once

#include <cstdint>
#include <string>

namespace Aws
{
namespace Http
{
// How a handle was set to trust a CA file.
enum class CaFileTrust
{
    // Verified against the shared store of the file as it is now.
    SHARED_STORE,
    // libcurl reads the file itself, and reports a fault with it as it always did.
    READ_BY_LIBCURL,
    // The name exists but is no regular file (after symbolic links): a FIFO or a device would block
    // libcurl's reading for ever. The handle is left unchanged and must not connect.
    NOT_A_REGULAR_FILE
};

// Makes a verifying libcurl handle check its next new connections against in_caFile as the file is then,
// and against libcurl's default certificate directory. With in_mayShareStore, the certificates come from
// one store per file shared by every handle of the process (decoding a bundle costs far more than a TLS
// handshake); only for a handle that talks TLS with nobody else (no HTTPS proxy), as the store is given to
// every TLS context of the handle. Without it, or when the TLS library cannot take the file, libcurl
// reads the file.
CaFileTrust TrustCaFile(void* io_curl, const std::string& in_caFile, bool in_mayShareStore);

// How many times a file was read into a shared store since the process started.
std::uint64_t GetCaFileLoadCount();
}  // namespace Http
}  // namespace Aws
