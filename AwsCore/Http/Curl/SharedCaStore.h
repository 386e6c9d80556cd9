#pragma once

#include <cstdint>
#include <string>

namespace Aws
{
namespace Http
{
// Makes the libcurl handle verify the peer against in_caFile and libcurl's default certificate
// directory, the certificates coming from one store per file shared by every handle of the process:
// decoding a bundle costs far more than a TLS handshake. False when the file cannot be read, or the
// TLS library cannot take a store: the handle is then left unchanged, so libcurl reads the file itself
// and reports a fault with it as it always did. Only for a handle that verifies its peer and that talks
// TLS with nobody else (no HTTPS proxy): the store is given to every TLS context of the handle.
bool UseSharedCaStore(void* io_curl, const std::string& in_caFile);

// How many times a file was read into a shared store since the process started.
std::uint64_t GetCaFileLoadCount();
}  // namespace Http
}  // namespace Aws
