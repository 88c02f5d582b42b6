/*
 * Keeps a cached safe area in step with the screen. Init seeds it with the whole screen and hooks
 * CheckSize in before each render; CheckSize compares the live size and platform area with the
 * last ones seen, stores any change and raises ResolutionChanged. SafeArea reads the cache, while
 * Resolution and GetSafeAreaRect ask the engine directly.
 */
#include "core/screen/screen_utility.h"

#include "engine/platform/screen.h"
#include "engine/runtime/engine_reset.h"
#include "engine/runtime/frame_loop.h"
#include "engine/runtime/startup.h"

namespace Vorlane {

AtomicEvent<Engine::Vector2Int> ScreenUtility::ResolutionChanged;

namespace {
struct ScreenState {
    Engine::Vector2Int resolution{0, 0};  // zero until the first check
    Engine::Rect safeArea;
    Engine::Rect platformSafeArea;  // as last read, to see a change of the safe area alone
    Engine::EventToken hook = 0;
};
ScreenState& S() {
    // Created on first use and never deleted, so hooks can reach it whatever the order of static
    // construction and destruction.
    static ScreenState* state = new ScreenState();
    return *state;
}
const bool ResetRegistered = [] {
    Engine::AddResetHook([] {
        S() = ScreenState();  // the frame loop's hooks go with the same reset
        ScreenUtility::ResolutionChanged.Clear();
    });
    return true;
}();
}  // namespace

void ScreenUtility::Init() {
    auto& s = S();
    s.safeArea = Engine::Rect(0, 0, static_cast<float>(Engine::Screen::Width()),
                              static_cast<float>(Engine::Screen::Height()));
    // The token doubles as a flag: a repeated Init adds no second hook, and a reset sets it to 0
    // so that the next Init adds one again.
    if (s.hook == 0)
        s.hook = Engine::FrameLoop::AddHook(Engine::FrameHook::BeforeRender, [] { CheckSize(); });
}

void ScreenUtility::RegisterStartupHooks() {
    Engine::Startup::Register(Engine::StartupPhase::AfterFirstScene, 100, "ScreenUtility", [] { Init(); });
}

Engine::Vector2Int ScreenUtility::Resolution() {
    return {Engine::Screen::Width(), Engine::Screen::Height()};
}

Engine::Rect ScreenUtility::SafeArea() {
    return S().safeArea;
}

Corners ScreenUtility::SafeAreaCorners() {
    return SafeAreaCorners(S().safeArea, Resolution());
}

Corners ScreenUtility::SafeAreaCorners(const Engine::Rect& area, Engine::Vector2Int screen) {
    // A side of no size has no fractions: the whole of it (0 to 1) rather than NaN.
    auto low = [](float start, float side) { return side > 0 ? start / side : 0.0f; };
    auto high = [](float start, float size, float side) {
        // Equals (start + size) / side. With start 50, size 900 and side 1000 it gives 1 - 50 /
        // 1000 = 0.95, while low gives 0.05.
        return side > 0 ? 1 - (side - size - start) / side : 1.0f;
    };
    const auto width = static_cast<float>(screen.x);
    const auto height = static_cast<float>(screen.y);
    Corners corners;
    corners.BottomLeft = {low(area.x, width), low(area.y, height), 0};
    corners.UpperRight = {high(area.x, area.width, width), high(area.y, area.height, height), 0};
    return corners;
}

Engine::Rect ScreenUtility::GetSafeAreaRect() {
    return Engine::Screen::SafeArea();
}

void ScreenUtility::CheckSize() {
    auto& s = S();
    Engine::Vector2Int size = Resolution();
    Engine::Rect platform = GetSafeAreaRect();
    if (size == s.resolution && platform == s.platformSafeArea) return;
    // The new values are stored before the event is raised, so a handler that calls SafeArea or
    // SafeAreaCorners already gets the new area.
    s.resolution = size;
    s.platformSafeArea = platform;
    s.safeArea = platform;
    ResolutionChanged.Invoke(size);
}

}  // namespace Vorlane
