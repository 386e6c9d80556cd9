/*
 * Gives a test a private folder under /tmp and driver settings that come from a file in it.
 * ScopedDriverSettings builds the INI text, writes it through its TemporaryFolder member, points
 * ORLEKINI at it and restarts the setting reader. The environment variable belongs to the whole
 * process, so keep only one such object alive at a time.
 */
#include "fakes/DSI/ScopedDriverSettings.h"

#include "Support/OrlekSettingReader.h"
#include "Support/orlek_wstring.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

namespace
{

int RemoveEntry(const char* in_path, const struct stat*, int, struct FTW*)
{
    return remove(in_path);
}

void MakeDirectories(const std::string& in_path)
{
    // Starts at 1 to pass over the root slash. "/tmp/x/a/b.ini" makes "/tmp", "/tmp/x" and
    // "/tmp/x/a"; the last part is left for the file. For folders that already exist mkdir fails,
    // and that result is ignored.
    for (std::string::size_type at = in_path.find('/', 1); std::string::npos != at;
         at = in_path.find('/', at + 1))
    {
        mkdir(in_path.substr(0, at).c_str(), 0700);
    }
}

}  // namespace

TemporaryFolder::TemporaryFolder()
{
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/divero-dsi-XXXXXX";
    if (nullptr == mkdtemp(pattern))
    {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = std::string(pattern) + "/";
}

TemporaryFolder::~TemporaryFolder()
{
    // Goes depth first, because remove cannot delete a folder that still has entries. FTW_PHYS
    // makes it delete a symbolic link itself instead of following it.
    nftw(m_path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void TemporaryFolder::WriteFile(const std::string& in_relativePath, const std::string& in_content) const
{
    const std::string path = m_path + in_relativePath;
    MakeDirectories(path);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << in_content;
}

std::string TemporaryFolder::ReadFile(const std::string& in_relativePath) const
{
    // A missing file reads as an empty string, just like an empty one; Exists tells them apart.
    std::ifstream file(m_path + in_relativePath, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

bool TemporaryFolder::Exists(const std::string& in_relativePath) const
{
    struct stat status;
    return 0 == stat((m_path + in_relativePath).c_str(), &status);
}

ScopedDriverSettings::ScopedDriverSettings(
    const std::vector<std::pair<std::string, std::string>>& in_settings)
{
    std::string ini = "[Driver]\n";
    for (const std::pair<std::string, std::string>& setting : in_settings)
    {
        ini += setting.first + "=" + setting.second + "\n";
    }
    m_folder.WriteFile("orlek.ini", ini);
    setenv("ORLEKINI", (m_folder.GetPath() + "orlek.ini").c_str(), 1);
    Support::OrlekSettingReader::Finalize();
    Support::OrlekSettingReader::InitializeInstance(Support::orlek_wstring(L"orlek.ini"),
                                                    Support::orlek_wstring(L"ORLEKINI"),
                                                    Support::orlek_wstring(L"Driver"));
}

ScopedDriverSettings::~ScopedDriverSettings()
{
    // m_folder is destroyed only after this body, so the file outlives the reader's shutdown.
    Support::OrlekSettingReader::Finalize();
    unsetenv("ORLEKINI");
}

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
