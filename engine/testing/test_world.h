#pragma once
// The test world: the frame loop on a fixed step, a captured log, a temporary data folder, fresh
// registries and seeded random. One per test.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/log.h"

namespace Engine::Testing {

class TestWorld {
public:
    explicit TestWorld(double step = 1.0 / 60.0, std::uint64_t seed = 12345);
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    void RunFrame();
    // Game and real time advanced apart (for example a frame while the game time scale is 0).
    void RunFrame(double delta, double realDelta);
    void RunFrames(int count);
    void RunSeconds(double seconds);
    // Runs frames until the condition holds; false when `maxFrames` passed first.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames = 10000);

    double Step() const { return _step; }
    LogCapture& Log() { return *_log; }
    const std::string& DataPath() const { return _dataPath; }

private:
    double _step;
    std::shared_ptr<LogCapture> _log;
    std::string _dataPath;
};

}  // namespace Engine::Testing
