#pragma once
// Runs a program of the build (the desktop app) as a child process and collects what it printed.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Testing {

struct ProgramResult {
    int exitCode = -1;   // -1 when it did not exit normally
    std::string output;  // stdout and stderr together
};

// The desktop program next to the test binary in the build tree; empty when it was not built.
std::string DesktopProgramPath();

// `environment` entries replace the inherited ones; an empty optional removes the variable.
ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::optional<std::string>>& environment,
                         int timeoutSeconds = 120);

// A fresh temporary directory, removed by the caller.
std::string MakeTempDir();

}  // namespace Engine::Testing
