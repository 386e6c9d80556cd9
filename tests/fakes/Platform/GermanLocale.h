// A German application locale (decimal comma) for tests that numbers ignore the process locale.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Orlek
{
namespace Support
{
namespace Fake
{

// Compiled into a private folder, so the tests do not depend on the locales
// installed on the machine. Each test enters it and leaves it again.
class GermanLocaleTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        char folder[] = "/tmp/divero-locale-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        Folder() = folder;
        const std::string command = "localedef -i de_DE -f UTF-8 '" + Folder() + "/de_DE.UTF-8' >/dev/null 2>&1";
        ASSERT_EQ(0, std::system(command.c_str())) << command;
    }

    static void TearDownTestSuite()
    {
        if (!Folder().empty())
        {
            std::system(("rm -rf '" + Folder() + "'").c_str());
            Folder().clear();
        }
    }

    void SetUp() override
    {
        ASSERT_FALSE(Folder().empty());
        setenv("LOCPATH", Folder().c_str(), 1);
        ASSERT_NE(nullptr, std::setlocale(LC_ALL, "de_DE.UTF-8"));
        char probe[16];
        std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
        ASSERT_STREQ("1,5", probe) << "the locale must write a decimal comma";
    }

    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }

private:
    static std::string& Folder()
    {
        static std::string s_folder;
        return s_folder;
    }
};

}  // namespace Fake
}  // namespace Support
}  // namespace Orlek
