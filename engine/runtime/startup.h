#pragma once
// Start-up hooks in two phases, each with an explicit order (lower first, then registration order).
#include <functional>
#include <string>

namespace Engine {

enum class StartupPhase { BeforeFirstScene, AfterFirstScene };

class Startup {
public:
    static void Register(StartupPhase phase, int order, std::string name, std::function<void()> hook);
    static void Run(StartupPhase phase);
    static void Reset();
};

// Runs the before-first-scene hooks, loads the first scene of the build list at once, then runs the
// after-first-scene hooks.
void Boot();

}  // namespace Engine
