/*
 * Sets up a freshly reset engine for a test and drives its frame loop by hand. The constructor
 * seeds the random generator, makes a temporary data folder and captures the log; the run methods
 * then step frames, and the destructor resets the engine again and deletes the folder.
 */
#include "engine/testing/test_world.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/random.h"
#include "engine/platform/application.h"
#include "engine/engine.h"
#include "engine/runtime/frame_loop.h"
#include "engine/runtime/time.h"

namespace Engine::Testing {

TestWorld::TestWorld(double step, std::uint64_t seed) : _step(step), _log(std::make_shared<LogCapture>()) {
    ResetEngine();
    Random::Seed(seed);
    std::string pattern = (std::filesystem::temp_directory_path() / "tablewise-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
    if (char* made = ::mkdtemp(pattern.data())) _dataPath = made;
    Application::SetPersistentDataPath(_dataPath);
    Engine::Log::AddSink(_log);
    Engine::Log::SetConsoleLevel(LogLevel::Warning);
}

TestWorld::~TestWorld() {
    // The reset comes before the sink is removed, so messages logged during teardown are still
    // captured.
    ResetEngine();
    Engine::Log::RemoveSink(_log);
    Engine::Log::SetConsoleLevel(LogLevel::Info);
    std::error_code ec;
    if (!_dataPath.empty()) std::filesystem::remove_all(_dataPath, ec);
}

void TestWorld::RunFrame() {
    FrameLoop::RunFrame(_step, _step);
}
void TestWorld::RunFrame(double delta, double realDelta) {
    FrameLoop::RunFrame(delta, realDelta);
}

void TestWorld::RunFrames(int count) {
    for (int i = 0; i < count; ++i) RunFrame();
}

void TestWorld::RunSeconds(double seconds) {
    // Rounds to the nearest whole frame: at a step of 0.25, 0.6 seconds gives 2.4 + 0.5, cut to 2
    // frames.
    int frames = static_cast<int>(seconds / _step + 0.5);
    RunFrames(frames);
}

bool TestWorld::RunUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        RunFrame();
    }
    return condition();
}

}  // namespace Engine::Testing
