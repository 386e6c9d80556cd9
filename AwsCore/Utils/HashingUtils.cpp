/*
 * Computes SHA-256 digests and HMACs through OpenSSL, hashes names to 32 bits, and converts bytes
 * to and from Base64 and hexadecimal text. The digest and the prepared HMAC context are made once,
 * on first use, in function-local statics that later calls share without changing them; each
 * computation runs on a context of its own. The decoders answer malformed text with an empty
 * buffer, which looks the same as the result of decoding empty text. A failure inside OpenSSL is
 * thrown as std::runtime_error instead.
 */
#include "AwsCore/Utils/HashingUtils.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/sha.h>

#include <initializer_list>
#include <stdexcept>

namespace Aws
{
namespace Utils
{
namespace
{
const char* const s_base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives the 6-bit value of a Base64 character, or -1 for one outside the alphabet. Both the
// standard pair '+' and '/' and the URL-safe pair '-' and '_' are taken, even mixed in one text.
// '=' and white space also give -1, so Base64Decode has to deal with them first.
int Base64Value(char in_char)
{
    if (in_char >= 'A' && in_char <= 'Z')
    {
        return in_char - 'A';
    }
    if (in_char >= 'a' && in_char <= 'z')
    {
        return in_char - 'a' + 26;
    }
    if (in_char >= '0' && in_char <= '9')
    {
        return in_char - '0' + 52;
    }
    if (in_char == '+' || in_char == '-')
    {
        return 62;
    }
    if (in_char == '/' || in_char == '_')
    {
        return 63;
    }
    return -1;
}

// SHA-256 as fetched from the provider once. SHA256() and a digest set up from EVP_sha256() look it up
// by name on every call, which costs many times the hashing of a request's few hundred bytes.
class FetchedSha256
{
public:
    static const EVP_MD* Get()
    {
        static const FetchedSha256 s_sha256;
        // When the fetch failed, the digest falls back to EVP_sha256(), so callers need no null
        // check.
        return (nullptr != s_sha256.m_digest) ? s_sha256.m_digest : EVP_sha256();
    }

    ~FetchedSha256() { EVP_MD_free(m_digest); }
    FetchedSha256(const FetchedSha256&) = delete;
    FetchedSha256& operator=(const FetchedSha256&) = delete;

private:
    FetchedSha256() : m_digest(EVP_MD_fetch(nullptr, "SHA256", nullptr)) {}

    EVP_MD* m_digest;
};

// A digest context for the hashes of one call; the provider's state is set up again, not made anew,
// for each hash after the first.
class DigestContext
{
public:
    struct Part
    {
        const unsigned char* data;
        std::size_t length;
    };

    DigestContext() : m_context(EVP_MD_CTX_new())
    {
        // Throwing here skips the destructor, but at this point there is nothing to free.
        if (nullptr == m_context)
        {
            throw std::runtime_error("SHA-256 context allocation failed");
        }
    }
    ~DigestContext() { EVP_MD_CTX_free(m_context); }
    DigestContext(const DigestContext&) = delete;
    DigestContext& operator=(const DigestContext&) = delete;

    // Writes the SHA-256 digest of the parts one after another to out_digest.
    void Hash(std::initializer_list<Part> in_parts, unsigned char* out_digest)
    {
        // The init call also resets a context that has already finished a hash, which is what lets
        // one object hash repeatedly. After a failed step isDone stays false and skips the
        // remaining ones, so one check at the end covers them.
        bool isDone = (1 == EVP_DigestInit_ex(m_context, FetchedSha256::Get(), nullptr));
        for (const Part& part : in_parts)
        {
            // Empty parts are skipped, so their data pointer may be null.
            isDone =
                isDone && ((0 == part.length) || (1 == EVP_DigestUpdate(m_context, part.data, part.length)));
        }
        unsigned int length = 0;
        // out_digest must have room for SHA256_DIGEST_LENGTH bytes, as the final call is given no
        // buffer size.
        if (!isDone || (1 != EVP_DigestFinal_ex(m_context, out_digest, &length)) ||
            (SHA256_DIGEST_LENGTH != length))
        {
            throw std::runtime_error("SHA-256 computation failed");
        }
    }

private:
    EVP_MD_CTX* m_context;
};

// HMAC over SHA-256 as set up once; each call works on a copy of this context. The library's HMAC()
// looks the MAC and its digest up by name on every call, which costs many times the hashing of the few
// bytes a signature's steps hash.
class PreparedHmacSha256
{
public:
    // Null when the set-up failed.
    static const EVP_MAC_CTX* Get()
    {
        static const PreparedHmacSha256 s_prepared;
        return s_prepared.m_context;
    }

    ~PreparedHmacSha256()
    {
        EVP_MAC_CTX_free(m_context);
        EVP_MAC_free(m_mac);
    }
    PreparedHmacSha256(const PreparedHmacSha256&) = delete;
    PreparedHmacSha256& operator=(const PreparedHmacSha256&) = delete;

private:
    // Leaves m_context null when any step fails; Get() then hands out null and CalculateSHA256HMAC
    // throws. No key is set here, because each call brings its own.
    PreparedHmacSha256() : m_mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr)), m_context(nullptr)
    {
        if (nullptr == m_mac)
        {
            return;
        }
        m_context = EVP_MAC_CTX_new(m_mac);
        char digestName[] = "SHA256";
        // A length of 0 makes OpenSSL measure the NUL-terminated name itself.
        const OSSL_PARAM parameters[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
                                         OSSL_PARAM_construct_end()};
        if ((nullptr != m_context) && (1 != EVP_MAC_CTX_set_params(m_context, parameters)))
        {
            // A context without its digest must not be handed out, so it is dropped and the
            // failure shows as null.
            EVP_MAC_CTX_free(m_context);
            m_context = nullptr;
        }
    }

    EVP_MAC* m_mac;
    EVP_MAC_CTX* m_context;
};

ByteBuffer Sha256Digest(const unsigned char* in_data, std::size_t in_length)
{
    ByteBuffer digest(SHA256_DIGEST_LENGTH);
    DigestContext().Hash({{in_data, in_length}}, digest.GetUnderlyingData());
    return digest;
}
}  // namespace

// Multiplies the hash so far by 31 and adds the next byte: "AB" gives 65, then 66 + 31 * 65 =
// 2081. Null and empty text both give 0.
int HashingUtils::HashString(const char* in_text)
{
    if (!in_text)
    {
        return 0;
    }
    // Unsigned arithmetic wraps on overflow, where a signed int would be undefined. Reading the
    // bytes as unsigned keeps the result the same whether or not the platform's char is signed.
    unsigned int hash = 0;
    for (const char* p = in_text; *p; ++p)
    {
        hash = static_cast<unsigned int>(static_cast<unsigned char>(*p)) + 31u * hash;
    }
    return static_cast<int>(hash);
}

std::string HashingUtils::Base64Encode(const ByteBuffer& in_data)
{
    std::string out;
    const unsigned char* data = in_data.GetUnderlyingData();
    const std::size_t length = in_data.GetLength();
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((length + 2) / 3 * 4);
    for (std::size_t i = 0; i < length; i += 3)
    {
        const unsigned int b0 = data[i];
        const unsigned int b1 = i + 1 < length ? data[i + 1] : 0;
        const unsigned int b2 = i + 2 < length ? data[i + 2] : 0;
        // Missing bytes of the last group count as zero and '=' stands for the characters they
        // would fill. The bytes 4D 61 make 4D6100, whose 6-bit pieces 19, 22 and 4 give "TWE=".
        const unsigned int triple = (b0 << 16) | (b1 << 8) | b2;
        out.push_back(s_base64Alphabet[(triple >> 18) & 0x3F]);
        out.push_back(s_base64Alphabet[(triple >> 12) & 0x3F]);
        out.push_back(i + 1 < length ? s_base64Alphabet[(triple >> 6) & 0x3F] : '=');
        out.push_back(i + 2 < length ? s_base64Alphabet[triple & 0x3F] : '=');
    }
    return out;
}

// Collects 6 bits per character and emits a byte whenever 8 are waiting. "TWE=" holds 12 bits
// after 'W', emits 4D and keeps 4; 'E' makes 10, emits 61 and leaves 2 bits, which are dropped.
ByteBuffer HashingUtils::Base64Decode(const std::string& in_text)
{
    std::vector<unsigned char> out;
    unsigned int accumulator = 0;
    int bits = 0;
    bool padding = false;
    for (char c : in_text)
    {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
        {
            continue;
        }
        if (c == '=')
        {
            // After the first '=' only more '=' or white space may follow; their number is not
            // checked.
            padding = true;
            continue;
        }
        const int value = Base64Value(c);
        if (value < 0 || padding)
        {
            return ByteBuffer();
        }
        // Old bits shifted out at the top do no harm, since only the lowest bits + 6 positions are
        // still needed.
        accumulator = (accumulator << 6) | static_cast<unsigned int>(value);
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((accumulator >> bits) & 0xFF));
        }
    }
    if (bits >= 6)
    {
        // A single leftover character cannot encode a byte.
        return ByteBuffer();
    }
    return ByteBuffer(std::move(out));
}

// Writes two lower-case digits per byte, high half first, so 4D becomes "4d".
std::string HashingUtils::HexEncode(const ByteBuffer& in_data)
{
    static const char* const s_hex = "0123456789abcdef";
    std::string out;
    out.reserve(in_data.GetLength() * 2);
    for (std::size_t i = 0; i < in_data.GetLength(); ++i)
    {
        out.push_back(s_hex[in_data[i] >> 4]);
        out.push_back(s_hex[in_data[i] & 0x0F]);
    }
    return out;
}

// Takes digits of either case, so "4D" and "4d" both give 4 * 16 + 13 = 77. An odd length or a
// single bad character discards the whole result, not just the pair it stands in.
ByteBuffer HashingUtils::HexDecode(const std::string& in_text)
{
    auto nibble = [](char c) -> int
    {
        if (c >= '0' && c <= '9')
        {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f')
        {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F')
        {
            return c - 'A' + 10;
        }
        return -1;
    };
    if (in_text.size() % 2 != 0)
    {
        return ByteBuffer();
    }
    std::vector<unsigned char> out;
    out.reserve(in_text.size() / 2);
    for (std::size_t i = 0; i < in_text.size(); i += 2)
    {
        const int high = nibble(in_text[i]);
        const int low = nibble(in_text[i + 1]);
        if (high < 0 || low < 0)
        {
            return ByteBuffer();
        }
        out.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return ByteBuffer(std::move(out));
}

// Hashes the string's full size, so embedded NUL characters count.
ByteBuffer HashingUtils::CalculateSHA256(const std::string& in_data)
{
    return Sha256Digest(reinterpret_cast<const unsigned char*>(in_data.data()), in_data.size());
}

ByteBuffer HashingUtils::CalculateSHA256(const ByteBuffer& in_data)
{
    return Sha256Digest(in_data.GetUnderlyingData(), in_data.GetLength());
}

// The message comes first and the key second; both are byte buffers, so the compiler cannot catch
// a swap.
ByteBuffer HashingUtils::CalculateSHA256HMAC(const ByteBuffer& in_toSign, const ByteBuffer& in_secret)
{
    const EVP_MAC_CTX* const prepared = PreparedHmacSha256::Get();
    // The prepared context is shared between calls, so the key and message go into a duplicate and
    // the original stays unkeyed.
    EVP_MAC_CTX* const context = (nullptr != prepared) ? EVP_MAC_CTX_dup(prepared) : nullptr;
    // OpenSSL takes a null key pointer to mean that no key is given. An empty secret therefore
    // passes the address of this byte with length 0, which is a real, empty key.
    static const unsigned char s_empty = 0;
    const unsigned char* key = in_secret.GetLength() ? in_secret.GetUnderlyingData() : &s_empty;
    const unsigned char* data = in_toSign.GetLength() ? in_toSign.GetUnderlyingData() : &s_empty;
    ByteBuffer digest(SHA256_DIGEST_LENGTH);
    std::size_t length = 0;
    const bool isDone = (nullptr != context) && (1 == EVP_MAC_init(context, key, in_secret.GetLength(), nullptr)) &&
                        (1 == EVP_MAC_update(context, data, in_toSign.GetLength())) &&
                        (1 == EVP_MAC_final(context, digest.GetUnderlyingData(), &length, digest.GetLength())) &&
                        (SHA256_DIGEST_LENGTH == length);
    // Freed before the check, so that the throw below does not leak it; freeing null does nothing.
    EVP_MAC_CTX_free(context);
    if (!isDone)
    {
        throw std::runtime_error("HMAC-SHA256 computation failed");
    }
    return digest;
}
}  // namespace Utils
}  // namespace Aws
