// An installer library for tests: SQLGetPrivateProfileString over fixed sections that
// show what real installers hide (blanks around keys, keys differing in case, long answers).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

// The listing is kept apart from the values so that a key can be listed in one form and asked for
// in another, and so that keys come in the order given here, which a map would sort.
struct Section
{
    // Keys as the listing gives them, in order; values by the key asked for.
    std::vector<std::string> m_keys;
    std::map<std::string, std::string> m_values;
};

std::map<std::string, Section> MakeSections()
{
    std::map<std::string, Section> sections;
    sections["Blanks"].m_keys = {" Port ", "Name"};
    // A reader that asks with the blanks still on gets "untrimmed"; one that trims the listed key
    // first gets 5432.
    sections["Blanks"].m_values = {{"Port", "5432"}, {" Port ", "untrimmed"}, {"Name", " leading"}};
    sections["Case"].m_keys = {"Host", "HOST"};
    sections["Case"].m_values = {{"Host", "first"}, {"HOST", "second"}};
    Section& list = sections["LongList"];
    // Each key takes five characters and a NUL, so the listing is 834 * 6 = 5004 bytes: too long
    // for a buffer of 4096, short enough for one of 8192.
    for (int i = 0; i < 834; ++i)
    {
        char key[8];
        std::snprintf(key, sizeof(key), "K%04d", i);
        list.m_keys.push_back(key);
        list.m_values[key] = "v";
    }
    sections["LongValue"].m_keys = {"Big", "Small"};
    sections["LongValue"].m_values = {{"Big", std::string(5000, 'b')}, {"Small", "s"}};
    sections["Edge"].m_keys = {"Edge", "After"};
    // With its terminator this value fills 16384 bytes exactly. The count returned, 16383, is the
    // same as for a longer value cut to that buffer.
    sections["Edge"].m_values = {{"Edge", std::string(16383, 'e')}, {"After", "a"}};
    sections["Huge"].m_keys = {"Huge", "After"};
    sections["Huge"].m_values = {{"Huge", std::string(2 * 1024 * 1024, 'h')}, {"After", "a"}};
    return sections;
}

const std::map<std::string, Section>& Sections()
{
    static const std::map<std::string, Section> s_sections = MakeSections();
    return s_sections;
}

int g_lastListSize = 0;
std::map<std::string, int> g_valueSizes;

// As the real installers do: as much as fits with a terminator, the count copied.
int Answer(const std::string& in_text, char* out_buffer, int in_size)
{
    // A size of 0 would otherwise make the count -1, which memcpy would take as a huge length.
    if (in_size <= 0)
    {
        return 0;
    }
    const int count = std::min(static_cast<int>(in_text.size()), in_size - 1);
    std::memcpy(out_buffer, in_text.data(), static_cast<std::size_t>(count));
    out_buffer[count] = '\0';
    return count;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int SQLGetPrivateProfileString(const char* in_section,
                                                                                 const char* in_key,
                                                                                 const char* in_default,
                                                                                 char* out_buffer,
                                                                                 int in_size, const char*)
{
    std::map<std::string, Section>::const_iterator section = Sections().find(in_section);
    if (Sections().end() == section)
    {
        return Answer(in_default, out_buffer, in_size);
    }
    if (nullptr == in_key)
    {
        g_lastListSize = in_size;
        std::string listing;
        for (const std::string& key : section->second.m_keys)
        {
            listing.append(key).push_back('\0');
        }
        // Given 4096 bytes, the long listing is cut to 4095: 682 whole keys (4092 bytes) and three
        // characters of the next. An uncut listing ends in two NULs, the last key's own and the
        // terminator.
        const int count = std::min(static_cast<int>(listing.size()), in_size - 1);
        std::memcpy(out_buffer, listing.data(), static_cast<std::size_t>(count));
        out_buffer[count] = '\0';
        return count;
    }
    // Noted under the key alone, so a repeat with a larger buffer overwrites the size, and so does
    // the same key asked in another section.
    g_valueSizes[in_key] = in_size;
    std::map<std::string, std::string>::const_iterator value = section->second.m_values.find(in_key);
    return Answer((section->second.m_values.end() == value) ? std::string(in_default) : value->second,
                  out_buffer, in_size);
}

// What the last calls asked with, for the tests to check.
extern "C" __attribute__((visibility("default"))) int FakeOdbcInstLastListSize()
{
    return g_lastListSize;
}

extern "C" __attribute__((visibility("default"))) int FakeOdbcInstValueSize(const char* in_key)
{
    // Uses find so that asking about a key adds no entry for it.
    std::map<std::string, int>::const_iterator found = g_valueSizes.find(in_key);
    return (g_valueSizes.end() == found) ? 0 : found->second;
}
