// Fuzzes the masking of user information in setting values: masking twice
// changes nothing more, and in a value of several addresses whose users and
// passwords may hold any byte, only a leading scheme and the last host survive.
#include "Support/NarrowStringUtilities.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <vector>

using Orlek::Fuzz::Shown;
using Orlek::Support::MaskUrlUserInfo;

namespace
{
const std::size_t MOST_ADDRESSES = 4;
const char* const SCHEMES[] = {"http://", "https://", "socks5://", ""};

// The input read front to back; past its end every read is empty.
class Input
{
public:
    Input(const std::uint8_t* in_data, std::size_t in_size) : m_data(in_data), m_size(in_size) {}

    std::uint8_t Byte()
    {
        return (m_at < m_size) ? m_data[m_at++] : 0;
    }

    // A length byte, then that many bytes (fewer at the end).
    std::string Chunk()
    {
        // The length byte is read before what is left is measured.
        const std::uint8_t wanted = Byte();
        const std::size_t length = std::min<std::size_t>(wanted, m_size - m_at);
        const std::string chunk(reinterpret_cast<const char*>(m_data + m_at), length);
        m_at += length;
        return chunk;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

struct Address
{
    std::string m_before;
    std::string m_scheme;
    std::string m_user;
    std::string m_password;
    std::string m_host;
};

// The host is the one part that must not hold '@': it decides where the user information ends.
std::string WithoutAt(const std::string& in_text)
{
    std::string kept;
    for (char c : in_text)
    {
        if ('@' != c)
        {
            kept.push_back(c);
        }
    }
    return kept;
}

bool IsLetter(char in_c)
{
    return (('a' <= in_c) && (in_c <= 'z')) || (('A' <= in_c) && (in_c <= 'Z'));
}

bool IsSchemeByte(char in_c)
{
    return IsLetter(in_c) || (('0' <= in_c) && (in_c <= '9')) || ('+' == in_c) || ('-' == in_c) || ('.' == in_c);
}

// "scheme://" when the text opens with one, else nothing.
std::string LeadingScheme(const std::string& in_text)
{
    if (in_text.empty() || !IsLetter(in_text[0]))
    {
        return std::string();
    }
    std::size_t end = 1;
    while ((end < in_text.size()) && IsSchemeByte(in_text[end]))
    {
        ++end;
    }
    return (0 == in_text.compare(end, 3, "://")) ? in_text.substr(0, end + 3) : std::string();
}

void CheckIdempotent(const std::string& in_text)
{
    const std::string once = MaskUrlUserInfo(in_text);
    const std::string twice = MaskUrlUserInfo(once);
    FUZZ_CHECK(once == twice, "\"%s\" masked as \"%s\", then as \"%s\"", Shown(in_text).c_str(), Shown(once).c_str(),
               Shown(twice).c_str());
}

// Every user and password lies before the last '@': nothing of them may survive, whichever
// address they belong to and whatever bytes they hold.
void CheckAddressesMasked(Input& io_input)
{
    std::vector<Address> addresses(1 + (io_input.Byte() % MOST_ADDRESSES));
    std::string value;
    for (std::size_t i = 0; i < addresses.size(); ++i)
    {
        Address& address = addresses[i];
        address.m_scheme = SCHEMES[io_input.Byte() % (sizeof(SCHEMES) / sizeof(SCHEMES[0]))];
        address.m_before = (0 == i) ? std::string() : io_input.Chunk();
        address.m_user = io_input.Chunk();
        address.m_password = io_input.Chunk();
        address.m_host = WithoutAt(io_input.Chunk());
        value += address.m_before + address.m_scheme + address.m_user + ":" + address.m_password + "@" +
                 address.m_host;
    }
    const std::string masked = MaskUrlUserInfo(value);
    const std::string expected = LeadingScheme(value) + "***@" + addresses.back().m_host;
    FUZZ_CHECK(masked == expected, "%zu address(es) \"%s\" masked as \"%s\"", addresses.size(),
               Shown(value).c_str(), Shown(masked).c_str());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    CheckIdempotent(Orlek::Fuzz::Text(in_data, in_size));
    Input input(in_data, in_size);
    CheckAddressesMasked(input);
    return 0;
}
