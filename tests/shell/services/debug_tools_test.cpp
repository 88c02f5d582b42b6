// The debugging aids: the console's options only with the tools on, and the frame-rate overlay.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/screen.h"
#include "engine/render/label.h"
#include "engine/runtime/startup.h"
#include "publisher_sdk/ads/ads_world.h"
#include "shell/services/debug_tools.h"
#include "shell/services/fps_meter.h"

using Tablewise::DebugConsole;
using Tablewise::DebugOptions;
using Tablewise::DebugTools;
using Tablewise::FPSMeter;

// Tests two debugging aids that depend on one switch: the console's option list and the frame-rate
// overlay. For the console, the switch is set first, then the hook is registered and the
// after-first-scene phase run, and only then are options looked for. For the overlay, the meter
// comes from Instance(), is brought up by a five-finger touch and has its label read back after
// frames have run.
TEST(DebugToolsTest, TheConsoleGetsTheGamesOptionsOnlyWhileTheToolsAreOn) {
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        SdkTest::AdsWorld sdk;
        DebugTools::SetEnabledForTests(enabled);
        DebugOptions::RegisterStartupHook();
        Engine::Startup::Run(Engine::StartupPhase::AfterFirstScene);
        if (!enabled) {
            EXPECT_TRUE(DebugConsole::Options().empty());
            EXPECT_FALSE(DebugConsole::Invoke("Ads", "TryShowRewarded"));
            continue;
        }
        std::set<std::string> listed;
        for (const auto& option : DebugConsole::Options()) listed.insert(option.category + "/" + option.name);
        EXPECT_EQ(listed, (std::set<std::string>{"Ads/TryShowInter", "Ads/TryShowRewarded", "Ads/HideBanner",
                                                 "Ads/DestroyBanner", "Ads/ShowBanner", "GDPR/ShowGDPRSettings"}));
        // The rewarded ad is told to load before the ads start, so the option has something to
        // show; the call count then proves that Invoke reached the mediation SDK.
        sdk.mediation->rewarded.answer = Qez::Platform::ScriptedMediationSdk::Answer::Load;
        sdk.InitAds();
        EXPECT_TRUE(DebugConsole::Invoke("Ads", "TryShowRewarded"));
        EXPECT_EQ(sdk.mediation->CallCount("ShowRewarded rewarded-1"), 1);
        EXPECT_FALSE(DebugConsole::Invoke("Ads", "Nothing"));
    }
}

TEST(DebugToolsTest, TheOverlayExistsOnlyWithTheToolsOn) {
    Engine::Testing::TestWorld world;
    DebugTools::SetEnabledForTests(false);
    EXPECT_EQ(FPSMeter::Instance(), nullptr);
    EXPECT_FALSE(FPSMeter::Show());
    // Adding the component directly goes around Instance(), so the meter has to look at the switch
    // itself.
    auto* carried = Engine::GameObject::Create("Scene meter")->AddComponent<FPSMeter>();
    EXPECT_FALSE(carried->Enabled()) << "a scene's copy switches itself off";
}

TEST(DebugToolsTest, FiveFingersLiftedTogetherShowTheWholeFrameRate) {
    Engine::Testing::TestWorld world;
    DebugTools::SetEnabledForTests(true);
    FPSMeter* meter = FPSMeter::Instance();
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetGameObject()->Name(), FPSMeter::ObjectName);
    EXPECT_EQ(FPSMeter::Instance(), meter) << "one meter";
    EXPECT_EQ(meter->FontSize(), Engine::Screen::Height() * 3 / 100);
    world.RunFrame();
    EXPECT_EQ(meter->LabelRect().x, 30);
    EXPECT_FALSE(meter->IsShown());
    EXPECT_FALSE(meter->Label()->Enabled());

    auto& input = Engine::Input::Script();
    for (int finger = 0; finger < 5; ++finger) input.TouchDown(finger, {100.0f + finger * 50, 500});
    // A frame has to run between the touches and their release, so that five fingers are seen down
    // before they are lifted together.
    world.RunFrame();
    for (int finger = 0; finger < 5; ++finger) input.TouchUp(finger);
    world.RunFrames(120);
    EXPECT_TRUE(meter->IsShown());
    EXPECT_TRUE(meter->Label()->Enabled());
    EXPECT_NEAR(meter->Fps(), 60, 0.5);
    EXPECT_EQ(meter->Label()->Text(), "60");

    // A new screen height moves the label and resizes its text.
    Engine::Screen::SetResolution(1080, 1920);
    world.RunFrame();
    // Three percent of the new height: 1920 * 3 / 100 is 57.6, which integer division cuts to 57.
    EXPECT_EQ(meter->FontSize(), 57);
    EXPECT_EQ(meter->LabelRect().x, 10);
    EXPECT_EQ(meter->LabelRect().height, 38);

    FPSMeter::SetShow(false);
    // The label is read after another frame, which gives the meter an update in which to apply the
    // flag.
    world.RunFrame();
    EXPECT_FALSE(meter->Label()->Enabled());
}
