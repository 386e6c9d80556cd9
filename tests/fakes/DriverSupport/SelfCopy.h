// Runs the current test program again from a copy in another folder, for state read once per process.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace Orlek
{
namespace Fake
{

// Copies the program into in_folder (which ends in "/") and runs the tests that
// in_filter selects there, with in_environment added ("NAME=value"). Returns the
// exit status (-1 when it could not run) and the child's output.
inline int RunSelfCopy(const std::string& in_folder, const std::string& in_filter,
                       const std::vector<std::string>& in_environment, std::string& out_output)
{
    const std::string program = in_folder + "self-copy";
    std::error_code error;
    std::filesystem::copy_file(std::filesystem::read_symlink("/proc/self/exe"), program,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error)
    {
        return -1;
    }
    const std::string outputPath = in_folder + "self-copy.out";
    const std::string filterArgument = "--gtest_filter=" + in_filter;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(filterArgument.c_str()), nullptr};
    std::vector<std::string> environment(in_environment);
    for (char** entry = environ; nullptr != *entry; ++entry)
    {
        environment.push_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment)
    {
        envp.push_back(&entry[0]);
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (0 != spawned)
    {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream output(outputPath);
    std::ostringstream text;
    text << output.rdbuf();
    out_output = text.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace Fake
}  // namespace Orlek
