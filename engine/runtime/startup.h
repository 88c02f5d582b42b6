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
};

}  // namespace Engine
