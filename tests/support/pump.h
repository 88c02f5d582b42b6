#pragma once
// Runs frames of a test world until a condition holds, giving other threads (a loopback server, the
// transfers of the HTTP client) real time between frames.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/testing/test_world.h"

namespace TestSupport {

inline bool PumpUntil(Engine::Testing::TestWorld& world, const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        world.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace TestSupport
