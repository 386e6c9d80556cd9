// Fuzzes the ini reader through a file of its own: any text is read or refused
// with a diagnostic, and the keys it reads are whole and upper case.
#include "fuzz/FuzzSupport.h"
#include "Support/ErrorException.h"
#include "Support/IniFileConfigurationReader.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

using namespace Orlek::Support;
using Orlek::Fuzz::Shown;

namespace
{
// One folder per process, so that fuzzing jobs running side by side do not share the file.
const std::string& Folder()
{
    static const std::string s_folder = []() {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string((nullptr == base) ? "/tmp" : base) + "/divero-fuzz-ini-XXXXXX";
        FUZZ_CHECK(nullptr != mkdtemp(&pattern[0]), "no temporary folder");
        return pattern;
    }();
    return s_folder;
}

void ReadSection(const orlek_wstring& in_section)
{
    ConfigurationMap keys;
    IniFileConfigurationReader reader(false);
    try
    {
        FUZZ_CHECK(reader.LoadConfiguration(keys, orlek_wstring(Folder()), orlek_wstring("fuzz.ini"), in_section),
                   "the file was not found");
    }
    catch (const ErrorException&)
    {
        return;
    }
    for (const auto& entry : keys)
    {
        const std::string key = entry.first.GetAsAnsiString(ENC_UTF8);
        orlek_wstring upper(entry.first);
        upper.ToUpper(orlek_wstring::LOCALE_DEFAULT);
        FUZZ_CHECK(!key.empty() && upper == entry.first, "key \"%s\"", Shown(key).c_str());
        FUZZ_CHECK(VARIANT_WSTRING == entry.second.GetValueType(), "key \"%s\" holds no text", Shown(key).c_str());
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    {
        std::ofstream file(Folder() + "/fuzz.ini", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(in_data), static_cast<std::streamsize>(in_size));
    }
    ReadSection(orlek_wstring());
    ReadSection(orlek_wstring("Driver"));
    return 0;
}
