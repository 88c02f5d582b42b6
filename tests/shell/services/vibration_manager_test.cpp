// The game's haptics front: silent with vibration switched off, one pattern per kind per frame.
#include <gtest/gtest.h>

#include <vector>

#include "core/haptics/vibration_backend.h"
#include "core/haptics/vibration_provider.h"
#include "core/haptics/vibrator.h"
#include "engine/testing/test_world.h"
#include "shell/save/settings.h"
#include "shell/services/vibration_manager.h"

using Tablewise::VibrationManager;
using Vorlane::HapticType;

namespace {
// Checks that a haptic request reaches the recording backend at most once per kind and frame, and
// not at all while vibration is off. Each test puts a fresh backend behind the Android provider,
// sends requests through the manager and counts the recorded calls, running a frame where a kind
// should be free to play again. The switch is a callback the manager asks on every call;
// Settings::Init binds it to the settings' flag.
std::shared_ptr<Vorlane::RecordingVibrationBackend> InstallBackend() {
    auto backend = std::make_shared<Vorlane::RecordingVibrationBackend>();
    Vorlane::Vibrator::SetVibrationProvider(std::make_shared<Vorlane::AndroidVibrationProvider>(backend));
    return backend;
}
}  // namespace

TEST(VibrationManagerTest, OnePatternPerKindPerFrameAndNoneWhenSwitchedOff) {
    Engine::Testing::TestWorld world;
    auto backend = InstallBackend();
    Tablewise::Settings::Init();
    Tablewise::Settings::SetIsVibrationOn(true);

    VibrationManager::Vibrate(HapticType::Success);
    VibrationManager::Vibrate(HapticType::Success);  // same frame: dropped
    VibrationManager::Vibrate(HapticType::Warning);  // another kind plays
    EXPECT_EQ(backend->Calls().size(), 2u);
    world.RunFrame();
    VibrationManager::Vibrate(HapticType::Success);
    EXPECT_EQ(backend->Calls().size(), 3u);

    Tablewise::Settings::SetIsVibrationOn(false);
    world.RunFrame();
    // This kind has not been requested before and a new frame has begun, so the per-frame rule
    // cannot be what keeps the count at 3.
    VibrationManager::Vibrate(HapticType::HeavyImpact);
    EXPECT_EQ(backend->Calls().size(), 3u);
}

TEST(VibrationManagerTest, RequestsInAFrameTable) {
    struct Row {
        const char* name;
        bool vibrationOn;
        std::vector<HapticType> firstFrame;
        std::vector<HapticType> nextFrame;
        // Backend calls over both frames together.
        std::size_t played;
    };
    const std::vector<Row> rows = {
        {"same kind twice in one frame", true, {HapticType::LightImpact, HapticType::LightImpact}, {}, 1},
        {"same kind again next frame", true, {HapticType::LightImpact}, {HapticType::LightImpact}, 2},
        {"two kinds in one frame", true, {HapticType::LightImpact, HapticType::Success}, {}, 2},
        {"switched off", false, {HapticType::LightImpact, HapticType::Success}, {HapticType::Failure}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Engine::Testing::TestWorld world;
        auto backend = InstallBackend();
        Tablewise::Settings::Init();
        Tablewise::Settings::SetIsVibrationOn(row.vibrationOn);
        for (HapticType type : row.firstFrame) VibrationManager::Vibrate(type, false);
        world.RunFrame();
        for (HapticType type : row.nextFrame) VibrationManager::Vibrate(type, false);
        EXPECT_EQ(backend->Calls().size(), row.played);
        if (!row.vibrationOn) {
            // Failure was requested after RunFrame, in the frame that is still current, so a mark
            // left by the refused request would show here.
            EXPECT_FALSE(VibrationManager::PlayedThisFrame(HapticType::Failure)) << "nothing is marked";
        }
    }
}

TEST(VibrationManagerTest, TheSwitchIsTrueUntilInitAndReadsTheLiveSetting) {
    Engine::Testing::TestWorld world;
    auto backend = InstallBackend();
    EXPECT_TRUE(VibrationManager::IsEnabled());

    bool on = false;
    // The callback holds the local by reference and must not be asked once the test has ended;
    // Settings::Init below replaces it before then.
    VibrationManager::Init([&] { return on; });
    VibrationManager::Vibrate(HapticType::Selection);
    EXPECT_FALSE(VibrationManager::IsEnabled());
    EXPECT_TRUE(backend->Calls().empty());
    on = true;  // read again on every call
    // No frame has run since the refused Selection, so this one can play only because a refusal
    // leaves no mark for its kind.
    VibrationManager::Vibrate(HapticType::Selection);
    EXPECT_EQ(backend->Calls().size(), 1u);

    // The settings bind it to their flag when they start.
    Tablewise::Settings::Init();
    Tablewise::Settings::SetIsVibrationOn(false);
    EXPECT_FALSE(VibrationManager::IsEnabled());
    Tablewise::Settings::SetIsVibrationOn(true);
    EXPECT_TRUE(VibrationManager::IsEnabled());
}
