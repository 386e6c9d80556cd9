#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

// A fresh directory below /tmp, removed with its content afterwards.
class TempDirectory
{
public:
    TempDirectory()
    {
        char pattern[] = "/tmp/divero-platform-XXXXXX";
        m_path = mkdtemp(pattern);
    }

    ~TempDirectory() { RemoveTree(m_path); }

    const std::string& Path() const { return m_path; }

    std::string operator/(const std::string& in_name) const { return m_path + "/" + in_name; }

    static void Write(const std::string& in_path, const std::string& in_content)
    {
        std::ofstream out(in_path, std::ios::binary);
        out << in_content;
    }

    static std::string Read(const std::string& in_path)
    {
        std::ifstream in(in_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static bool Exists(const std::string& in_path)
    {
        struct stat status;
        return 0 == stat(in_path.c_str(), &status);
    }

    std::set<std::string> Entries() const
    {
        std::set<std::string> names;
        if (DIR* directory = opendir(m_path.c_str()))
        {
            while (const dirent* entry = readdir(directory))
            {
                const std::string name = entry->d_name;
                if ("." != name && ".." != name)
                {
                    names.insert(name);
                }
            }
            closedir(directory);
        }
        return names;
    }

private:
    static void RemoveTree(const std::string& in_path)
    {
        if (DIR* directory = opendir(in_path.c_str()))
        {
            while (const dirent* entry = readdir(directory))
            {
                const std::string name = entry->d_name;
                if ("." == name || ".." == name)
                {
                    continue;
                }
                const std::string child = in_path + "/" + name;
                struct stat status;
                if (0 == lstat(child.c_str(), &status) && S_ISDIR(status.st_mode))
                {
                    RemoveTree(child);
                }
                else
                {
                    unlink(child.c_str());
                }
            }
            closedir(directory);
        }
        rmdir(in_path.c_str());
    }

    std::string m_path;
};
