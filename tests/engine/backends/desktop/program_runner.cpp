/*
 * Runs a program to its end or to a time limit and returns its exit code with everything it
 * printed. The output goes to a file in a fresh temporary directory instead of a pipe, so a
 * talkative child cannot block on a full pipe while the parent only polls for its exit. The
 * directory is removed before the result is returned.
 */
#include "engine/backends/desktop/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace Engine::Testing {

// The path is resolved from the running binary through /proc, so it does not depend on the working
// directory.
std::string DesktopProgramPath() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    auto candidate = self.parent_path() / "app" / "tablewise";
    return std::filesystem::exists(candidate, error) ? candidate.string() : std::string();
}

std::string MakeTempDir() {
    // mkdtemp replaces the X characters in place, so the pattern becomes the finished path.
    std::string pattern = (std::filesystem::temp_directory_path() / "tablewise-gl-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::optional<std::string>>& environment,
                         int timeoutSeconds) {
    ProgramResult result;
    std::string dir = MakeTempDir();
    std::string outputPath = dir + "/output.txt";

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        // Variables named in the map are dropped here whether they get a new value or none, so no
        // overridden name appears twice.
        if (!environment.count(name)) env.push_back(entry);
    }
    for (auto& [name, value] : environment)
        if (value) env.push_back(name + "=" + *value);
    // These pointers refer to the strings in env, which must not change until the spawn is done.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> args = {path};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Output is opened first and then duplicated, so both streams share one file offset and do not
    // overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.output = "could not start " + path;
        std::filesystem::remove_all(dir);
        return result;
    }
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The killed child is still reaped here. Death by signal is not a normal exit, so
            // exitCode stays -1.
            waitpid(pid, &status, 0);
            result.output = "timed out\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    std::ifstream in(outputPath);
    std::stringstream text;
    text << in.rdbuf();
    result.output += text.str();
    std::filesystem::remove_all(dir);
    return result;
}

}  // namespace Engine::Testing
