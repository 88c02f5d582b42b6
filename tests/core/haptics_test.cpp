/*
 * Checks which platform vibration call comes out of a haptic kind or a direct request, with a
 * recording backend in place of a device. The provider takes the API level from the backend's
 * operating system text and then picks plain calls at level 25 or effect calls with amplitudes at
 * 26. The Vibrator tests go through its static front, where BeforeSceneLoad has to run before a
 * request can reach a backend. Several tests also count messages in the TestWorld's log, since a
 * failure shows up there and not as an exception.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/haptics/vibrator.h"
#include "engine/testing/test_world.h"

namespace {

using Vorlane::AndroidVibrationProvider;
using Vorlane::HapticType;
using Vorlane::RecordingVibrationBackend;
using Vorlane::Vibrator;
using Call = RecordingVibrationBackend::Call;
using Kind = RecordingVibrationBackend::CallKind;

const char* const Api25 = "Android OS 7.1.2 / API-25 (N2G47H/4.10)";
const char* const Api26 = "Android OS 8.0.0 / API-26 (OPR6.170623.013)";

// Keeps the backend beside the provider that shares it, so a test can read, clear or fail it after
// the provider is built.
struct Recorded {
    std::shared_ptr<RecordingVibrationBackend> backend;
    std::unique_ptr<AndroidVibrationProvider> provider;
};
Recorded On(const char* operatingSystem) {
    auto backend = std::make_shared<RecordingVibrationBackend>(operatingSystem);
    return {backend, std::make_unique<AndroidVibrationProvider>(backend)};
}

// A call is written as kind, timings, amplitudes and repeat index, where -1 means play once.
// Timings alternate off and on, starting with off: Warning's {0, 80, 20, 40} waits 0 ms, buzzes
// 80, rests 20 and buzzes 40. Its amplitudes {0, 255, 0, 120} line up entry by entry, with 0 in
// the silent slots.
TEST(HapticsTest, EachKindPlaysItsPatternPerApiLevel) {
    Engine::Testing::TestWorld world;
    struct Case {
        HapticType type;
        Call api25;
        Call api26;
    };
    const Case cases[] = {
        {HapticType::Selection, {Kind::Timed, {20}, {}, -1}, {Kind::OneShot, {20}, {40}, -1}},
        {HapticType::LightImpact, {Kind::Pattern, {0, 20}, {}, -1}, {Kind::Waveform, {0, 20}, {0, 40}, -1}},
        {HapticType::MediumImpact, {Kind::Pattern, {0, 40}, {}, -1}, {Kind::Waveform, {0, 40}, {0, 120}, -1}},
        {HapticType::HeavyImpact, {Kind::Pattern, {0, 80}, {}, -1}, {Kind::Waveform, {0, 80}, {0, 255}, -1}},
        {HapticType::Success,
         {Kind::Pattern, {0, 20, 20, 80}, {}, -1},
         {Kind::Waveform, {0, 20, 20, 80}, {0, 40, 0, 255}, -1}},
        {HapticType::Warning,
         {Kind::Pattern, {0, 80, 20, 40}, {}, -1},
         {Kind::Waveform, {0, 80, 20, 40}, {0, 255, 0, 120}, -1}},
        {HapticType::Failure,
         {Kind::Pattern, {0, 40, 20, 40, 20, 80, 20, 20}, {}, -1},
         {Kind::Waveform, {0, 40, 20, 40, 20, 80, 20, 20}, {0, 120, 0, 120, 0, 255, 0, 40}, -1}},
    };
    auto old = On(Api25);
    auto modern = On(Api26);
    ASSERT_EQ(old.provider->ApiLevel(), 25);
    ASSERT_EQ(modern.provider->ApiLevel(), 26);
    for (const Case& c : cases) {
        SCOPED_TRACE(Vorlane::ToString(c.type));
        // Both backends are reused down the table, so the previous call has to go before comparing
        // with a one-element vector.
        old.backend->Clear();
        modern.backend->Clear();
        old.provider->Haptic(c.type);
        modern.provider->Haptic(c.type, true);
        EXPECT_EQ(old.backend->Calls(), std::vector<Call>{c.api25});
        EXPECT_EQ(modern.backend->Calls(), std::vector<Call>{c.api26});
    }
}

// Level 25 drops amplitudes: Vibrate(50, 90) is Timed 50 there and OneShot 50 at 90 on level 26.
// Requests without an amplitude are the same on both, and the repeat index 1 is passed on in both
// pattern forms.
TEST(HapticsTest, TheDirectCallsFollowTheApiLevel) {
    Engine::Testing::TestWorld world;
    auto old = On(Api25);
    auto modern = On(Api26);
    for (auto* r : {&old, &modern}) {
        r->provider->Vibrate();
        r->provider->Vibrate(35);
        r->provider->Vibrate(50, 90);
        r->provider->Vibrate({0, 10, 5, 10}, {0, 100, 0, 200}, 1);
    }
    EXPECT_EQ(old.backend->Calls(), (std::vector<Call>{{Kind::Default, {}, {}, -1},
                                                       {Kind::Timed, {35}, {}, -1},
                                                       {Kind::Timed, {50}, {}, -1},
                                                       {Kind::Pattern, {0, 10, 5, 10}, {}, 1}}));
    EXPECT_EQ(modern.backend->Calls(),
              (std::vector<Call>{{Kind::Default, {}, {}, -1},
                                 {Kind::Timed, {35}, {}, -1},
                                 {Kind::OneShot, {50}, {90}, -1},
                                 {Kind::Waveform, {0, 10, 5, 10}, {0, 100, 0, 200}, 1}}));
}

// The three characters may hold blanks or a sign: "30 " gives 30, " 9 " gives 9 and "+27" gives
// 27. Other characters void the level, as in "25-" and "3x0", and so do fewer than three. The
// Linux text has a hyphen too, but "13-" follows it.
TEST(HapticsTest, TheApiLevelIsTheThreeCharactersAfterTheFirstHyphen) {
    struct Case {
        const char* text;
        std::optional<int> level;
    };
    const Case cases[] = {
        {"Android OS 11 / API-30 (RP1A.200720.012)", 30},
        {"API-30 ", 30},
        {"API- 9 x", 9},
        {"API-100", 100},
        {"API-+27 (sign)", 27},
        {"API-25-extra", std::nullopt},
        {"API-2", std::nullopt},
        {"Android OS 11", std::nullopt},
        {"Linux 6.1.0-13-amd64", std::nullopt},
        {"API-3x0", std::nullopt},
        {"API-   ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(AndroidVibrationProvider::ParseApiLevel(c.text), c.level) << c.text;
}

TEST(HapticsTest, ADesktopDescriptionFallsBackToTheEffectsAndLogsOnce) {
    Engine::Testing::TestWorld world;
    auto desktop = On("Linux 6.1.0-13-amd64");
    EXPECT_EQ(desktop.provider->ApiLevel(), std::nullopt);
    EXPECT_TRUE(desktop.provider->UsesEffects());
    // The message is there before the first haptic, and the same count at the end shows that
    // playing does not log it again.
    EXPECT_EQ(world.Log().Count("[Vibrator] No API level"), 1u);
    desktop.provider->Haptic(HapticType::Success);
    desktop.provider->Haptic(HapticType::Selection);
    EXPECT_EQ(desktop.backend->Calls(),
              (std::vector<Call>{{Kind::Waveform, {0, 20, 20, 80}, {0, 40, 0, 255}, -1},
                                 {Kind::OneShot, {20}, {40}, -1}}));
    EXPECT_EQ(world.Log().Count("[Vibrator] No API level"), 1u);
}

// The three requests end in different backend calls, a waveform, a one shot and the default
// vibration, so each path has to contain the failure. A failure does not switch later requests
// off.
TEST(HapticsTest, PlatformFailuresAreLoggedAndGoNoFurther) {
    Engine::Testing::TestWorld world;
    auto modern = On(Api26);
    modern.backend->SetFailing(true);
    EXPECT_NO_THROW(modern.provider->Haptic(HapticType::Failure));
    EXPECT_NO_THROW(modern.provider->Haptic(HapticType::Selection));
    EXPECT_NO_THROW(modern.provider->Vibrate());
    EXPECT_EQ(modern.backend->Calls().size(), 3u);
    EXPECT_EQ(world.Log().Count("vibrator service failed"), 3u);
}

// The value is refused before the backend is reached, and the message names both the argument and
// the number.
TEST(HapticsTest, AKindOutsideTheEnumerationIsAnArgumentError) {
    Engine::Testing::TestWorld world;
    auto modern = On(Api26);
    try {
        modern.provider->Haptic(static_cast<HapticType>(9));
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("hapticType"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("9"), std::string::npos);
    }
    EXPECT_TRUE(modern.backend->Calls().empty());
}

TEST(VibratorTest, TheStartupHookInstallsTheProviderOverTheChosenBackend) {
    Engine::Testing::TestWorld world;
    EXPECT_EQ(Vibrator::VibrationProvider(), nullptr);
    auto backend = std::make_shared<RecordingVibrationBackend>(Api25);
    // The backend is chosen before the hook, which builds the provider over it. The level 25 text
    // is why HeavyImpact arrives as a Pattern.
    Vibrator::SetBackend(backend);
    Vibrator::BeforeSceneLoad();
    ASSERT_NE(Vibrator::VibrationProvider(), nullptr);
    Vibrator::Haptic(HapticType::HeavyImpact);
    Vibrator::Vibrate();
    EXPECT_EQ(backend->Calls(),
              (std::vector<Call>{{Kind::Pattern, {0, 80}, {}, -1}, {Kind::Default, {}, {}, -1}}));
}

TEST(VibratorTest, WithoutAProviderAHapticDoesNothingAndWarnsOnce) {
    Engine::Testing::TestWorld world;
    EXPECT_NO_THROW(Vibrator::Haptic(HapticType::Success));
    EXPECT_NO_THROW(Vibrator::Vibrate());
    // One warning covers both entry points.
    EXPECT_EQ(world.Log().Count("[Vibrator] No vibration provider"), 1u);
}

TEST(VibratorTest, TheDesktopBackendLogsEveryCall) {
    Engine::Testing::TestWorld world;
    Vibrator::BeforeSceneLoad();  // the desktop backend by default
    Vibrator::Haptic(HapticType::Warning);
    Vibrator::Haptic(HapticType::Selection);
    auto* provider = dynamic_cast<AndroidVibrationProvider*>(Vibrator::VibrationProvider());
    ASSERT_NE(provider, nullptr);
    // The test does not fix the default backend's system text, so the expected wording follows the
    // form the provider picked.
    if (provider->UsesEffects()) {
        EXPECT_TRUE(
            world.Log().Contains("[Vibrator] Waveform 0, 80, 20, 40 ms at 0, 255, 0, 120, repeat -1"));
        EXPECT_TRUE(world.Log().Contains("[Vibrator] One shot 20 ms at 40"));
    } else {
        EXPECT_TRUE(world.Log().Contains("[Vibrator] Pattern 0, 80, 20, 40 ms, repeat -1"));
        EXPECT_TRUE(world.Log().Contains("[Vibrator] Vibrate 20 ms"));
    }
}

}  // namespace
