/*
 * Checks that ScreenUtility notices changes of resolution and safe area once per change, ahead of
 * that frame's render, and turns the safe area into fractions of the screen. The fixture writes
 * change events and renders into one journal, so a single comparison covers both their number and
 * their order. The tests change the simulated screen, run frames and compare the cached safe area
 * with the live one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/screen/screen_utility.h"
#include "engine/platform/screen.h"
#include "engine/runtime/frame_loop.h"
#include "engine/engine.h"
#include "engine/runtime/startup.h"
#include "engine/testing/test_world.h"

namespace {

using Engine::Rect;
using Engine::Screen;
using Engine::Vector2Int;
using Vorlane::ScreenUtility;

class ScreenUtilityTest : public ::testing::Test {
protected:
    Engine::Testing::TestWorld world;
    // Events and renders share this list; its order shows whether a change was reported before the
    // frame was rendered.
    std::vector<std::string> journal;
    void SetUp() override {
        ScreenUtility::Init();
        ScreenUtility::ResolutionChanged += [this](Vector2Int size) {
            journal.push_back("changed " + std::to_string(size.x) + "x" + std::to_string(size.y));
        };
        Engine::FrameLoop::AddHook(Engine::FrameHook::Render, [this] { journal.push_back("render"); });
    }
};

// SafeArea() returns a cached value that starts as the full 1080x2340 screen, while
// GetSafeAreaRect() reads the screen directly. The first frame's check brings the two together.
TEST_F(ScreenUtilityTest, TheSafeAreaStartsAsTheWholeScreenAndTheFirstRenderReportsTheSize) {
    Screen::SetSafeArea(Rect(0, 80, 1080, 2180));
    EXPECT_EQ(ScreenUtility::SafeArea(), Rect(0, 0, 1080, 2340));
    EXPECT_EQ(ScreenUtility::GetSafeAreaRect(), Rect(0, 80, 1080, 2180));
    world.RunFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"changed 1080x2340", "render"}));
    EXPECT_EQ(ScreenUtility::SafeArea(), Rect(0, 80, 1080, 2180));
    journal.clear();
    world.RunFrames(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"render", "render", "render"})) << "no change, no event";
}

TEST_F(ScreenUtilityTest, RotatingRaisesTheEventOnceBeforeTheNextRender) {
    world.RunFrame();
    journal.clear();
    Screen::SetResolution(2340, 1080);
    Screen::SetSafeArea(Rect(80, 0, 2180, 1080));
    EXPECT_EQ(ScreenUtility::Resolution(), Vector2Int(2340, 1080)) << "read each time";
    // Until a frame runs, the resolution is already new while the cached safe area is still the
    // portrait one, so the two should not be combined here.
    EXPECT_EQ(ScreenUtility::SafeArea(), Rect(0, 0, 1080, 2340)) << "kept until the check";
    world.RunFrames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"changed 2340x1080", "render", "render"}));
    EXPECT_EQ(ScreenUtility::SafeArea(), Rect(80, 0, 2180, 1080));
}

TEST_F(ScreenUtilityTest, AChangeOfTheSafeAreaAloneRaisesTheEventOnce) {
    world.RunFrame();
    journal.clear();
    Screen::SetSafeArea(Rect(0, 100, 1080, 2140));
    world.RunFrames(2);
    // The event still carries the resolution, which has not changed, so listeners must read the
    // new safe area themselves.
    EXPECT_EQ(journal, (std::vector<std::string>{"changed 1080x2340", "render", "render"}));
    EXPECT_EQ(ScreenUtility::SafeArea(), Rect(0, 100, 1080, 2140));
}

TEST_F(ScreenUtilityTest, SafeAreaCornersAreFractionsOfTheScreen) {
    Screen::SetSafeArea(Rect(0, 80, 1080, 2180));
    world.RunFrame();
    Vorlane::Corners corners = ScreenUtility::SafeAreaCorners();
    EXPECT_NEAR(corners.BottomLeft.x, 0.0f, 1e-4);
    // The bottom edge is 80 / 2340 = 0.0342 and the top edge is (80 + 2180) / 2340 = 0.9658.
    EXPECT_NEAR(corners.BottomLeft.y, 0.0342f, 1e-4);
    EXPECT_EQ(corners.BottomLeft.z, 0.0f);
    EXPECT_NEAR(corners.UpperRight.x, 1.0f, 1e-4);
    EXPECT_NEAR(corners.UpperRight.y, 0.9658f, 1e-4);
    EXPECT_EQ(corners.UpperRight.z, 0.0f);

    Screen::SetResolution(2340, 1080);
    Screen::SetSafeArea(Rect(100, 0, 2140, 1080));
    world.RunFrame();
    corners = ScreenUtility::SafeAreaCorners();
    EXPECT_NEAR(corners.BottomLeft.x, 100.0f / 2340, 1e-5);
    // The right edge is (100 + 2140) / 2340, which equals 1 - 100 / 2340.
    EXPECT_NEAR(corners.UpperRight.x, 1 - 100.0f / 2340, 1e-5);
    EXPECT_NEAR(corners.UpperRight.y, 1.0f, 1e-5);
}

// An axis of size 0 can't be divided by, so it falls back to the full range from 0 to 1. Each axis
// is handled alone: a 0x2340 screen still gives 80 / 2340 for y.
TEST(ScreenUtilityCornersTest, AScreenWithoutSizeGivesNoNaN) {
    struct Case {
        Vector2Int screen;
        Vorlane::Corners expected;
    };
    const Rect area(0, 80, 1080, 2180);
    for (const Case& c : {Case{{0, 0}, {{0, 0, 0}, {1, 1, 0}}},
                          Case{{0, 2340}, {{0, 80.0f / 2340, 0}, {1, 1 - 80.0f / 2340, 0}}},
                          Case{{1080, 0}, {{0, 0, 0}, {1, 1, 0}}}}) {
        SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y));
        const Vorlane::Corners corners = ScreenUtility::SafeAreaCorners(area, c.screen);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(corners.BottomLeft[axis], c.expected.BottomLeft[axis], 1e-5) << axis;
            EXPECT_NEAR(corners.UpperRight[axis], c.expected.UpperRight[axis], 1e-5) << axis;
        }
    }
}

TEST(ScreenUtilityStartTest, TheStartupHookStartsTheWatch) {
    Engine::Testing::TestWorld world;
    // This only registers the hook; the watch begins when Boot runs it, which is why the frame
    // before Boot reports nothing.
    ScreenUtility::RegisterStartupHooks();
    int changes = 0;
    ScreenUtility::ResolutionChanged += [&changes](Vector2Int) { ++changes; };
    world.RunFrame();
    EXPECT_EQ(changes, 0) << "nothing watches before the hook";
    Engine::Boot();
    world.RunFrames(2);
    // Two frames but one change: the first check reports the initial size and the second finds
    // nothing new.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ScreenUtility::OffsetAfterCutout, 30.0f);
}

}  // namespace
