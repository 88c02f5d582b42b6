#pragma once
// A virtual X display for the window tests: Xvfb on a free display number, started once per test
// process and stopped when the process ends. Mesa's software OpenGL draws into it.
#include <string>

namespace Engine::Testing {

class VirtualDisplay {
public:
    // Starts the display (once) and points DISPLAY at it. False, with Failure() saying why, when no
    // virtual display can be started here.
    static bool Start();
    static const std::string& Failure();
    // ":N" of the running display; empty before a successful Start.
    static const std::string& Name();
};

}  // namespace Engine::Testing

// Skips the current test, with the reason, when no virtual display can be started.
#define TABLEWISE_REQUIRE_VIRTUAL_DISPLAY()                                                           \
    do {                                                                                              \
        if (!::Engine::Testing::VirtualDisplay::Start())                                              \
            GTEST_SKIP() << "No virtual X display: " << ::Engine::Testing::VirtualDisplay::Failure(); \
    } while (0)
