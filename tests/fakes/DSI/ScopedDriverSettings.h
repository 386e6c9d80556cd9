#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

// A temporary folder that is removed with everything in it.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();

    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // Ends with "/".
    const std::string& GetPath() const { return m_path; }

    void WriteFile(const std::string& in_relativePath, const std::string& in_content) const;
    std::string ReadFile(const std::string& in_relativePath) const;
    bool Exists(const std::string& in_relativePath) const;

private:
    std::string m_path;
};

// Points the driver-wide settings at a temporary "orlek.ini" with the given
// keys of its "Driver" section, and empties the settings again at the end.
class ScopedDriverSettings
{
public:
    explicit ScopedDriverSettings(const std::vector<std::pair<std::string, std::string>>& in_settings);
    ~ScopedDriverSettings();

    ScopedDriverSettings(const ScopedDriverSettings&) = delete;
    ScopedDriverSettings& operator=(const ScopedDriverSettings&) = delete;

    const TemporaryFolder& GetFolder() const { return m_folder; }

private:
    TemporaryFolder m_folder;
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
