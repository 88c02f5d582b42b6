// The game's haptics front: silent with vibration switched off, one pattern per kind per frame.
#include <gtest/gtest.h>

#include "core/haptics/vibration_backend.h"
#include "core/haptics/vibration_provider.h"
#include "core/haptics/vibrator.h"
#include "engine/testing/test_world.h"
#include "shell/save/settings.h"
#include "shell/services/vibration_manager.h"

using Tablewise::VibrationManager;
using Vorlane::HapticType;

TEST(VibrationManagerTest, OnePatternPerKindPerFrameAndNoneWhenSwitchedOff) {
    Engine::Testing::TestWorld world;
    auto backend = std::make_shared<Vorlane::RecordingVibrationBackend>();
    Vorlane::Vibrator::SetVibrationProvider(std::make_shared<Vorlane::AndroidVibrationProvider>(backend));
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
    VibrationManager::Vibrate(HapticType::HeavyImpact);
    EXPECT_EQ(backend->Calls().size(), 3u);
}
