// What every fuzz harness shares: property checks that end the process (a
// finding for libFuzzer, a failure for the replay test) and the input as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition, ...)                                                                 \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
        {                                                                                          \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::fprintf(stderr, __VA_ARGS__);                                                     \
            std::fprintf(stderr, "\n");                                                            \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace Orlek
{
namespace Fuzz
{
inline std::string Text(const std::uint8_t* in_data, std::size_t in_size)
{
    return std::string(reinterpret_cast<const char*>(in_data), in_size);
}

// Printable for a check message: at most 200 bytes, others as \xNN.
inline std::string Shown(const std::string& in_text)
{
    std::string shown;
    for (std::size_t i = 0; i < in_text.size() && i < 200; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(in_text[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\')
        {
            shown.push_back(static_cast<char>(c));
        }
        else
        {
            char escaped[5];
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
            shown += escaped;
        }
    }
    return shown;
}
}  // namespace Fuzz
}  // namespace Orlek
