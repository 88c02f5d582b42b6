// Each test world starts from a fresh engine: nothing one test leaves behind reaches the next.
#include "engine/testing/test_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/engine.h"
#include "engine/platform/application.h"
#include "engine/platform/device_info.h"
#include "engine/platform/platform_analytics.h"
#include "engine/platform/remote_config.h"
#include "engine/platform/remote_config_scripted.h"
#include "engine/platform/share_sheet.h"
#include "engine/runtime/startup.h"
#include "engine/runtime/time.h"
#include "engine/scene/resources.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/runtime/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween.h"
#include "engine/tween/tweens.h"

using namespace Engine;

// Works through pairs of actions: leave changes the engine in one world, and after that world has
// ended, fresh asks in a second one whether the change is gone. Engine state without a case in the
// list is not covered.
TEST(TestWorld, EachWorldStartsFromAFreshEngine) {
    // Neither function takes a world, as both work on the engine's global state, whichever
    // TestWorld is alive.
    struct Case {
        const char* what;
        std::function<void()> leave;  // done in the first world
        std::function<bool()> fresh;  // true in the next one
    };
    // Shared by several cases and declared ahead of the worlds, because the registered hooks hold
    // a reference to it.
    int hookRuns = 0;
    // Each leave sets something that differs from what its fresh expects, such as gravity -1
    // against -9.81; otherwise the check would pass without a reset. The ray starts at z = -5 and
    // runs through the origin to look for a box left behind. The tween lasts 10 s, so it is still
    // running after the single frame of the first world, and a KillAll result of 0 means that it
    // did not come through.
    std::vector<Case> cases = {
        {"objects", [] { GameObject::Create("left")->AddComponent<BoxCollider>(); },
         [] { return detail::World::Get().ObjectCount() == 0 && !Physics::CastRay(Ray{{0, 0, -5}, {0, 0, 1}}); }},
        {"gravity", [] { Physics::SetGravity({0, -1, 0}); }, [] { return Physics::Gravity() == Vector3(0, -9.81f, 0); }},
        {"shadow distance", [] { RenderSettings::SetShadowDistance(3); },
         [] { return RenderSettings::ShadowDistance() == 150.0f; }},
        {"sorting layers", [] { SortingLayers::Add("Top"); }, [] { return SortingLayers::IdOf("Top") == -1; }},
        {"screen", [] { Screen::SetResolution(100, 100); },
         [] { return Screen::Width() == 1080 && Screen::Height() == 2340; }},
        {"build list", [] { SceneManager::AddToBuild("Left", "Scenes/Left", nullptr); },
         [] { return SceneManager::SceneCountInBuild() == 0; }},
        {"frame hooks", [&] { FrameLoop::AddHook(FrameHook::Input, [&] { ++hookRuns; }); },
         [&] {
             // The hook has already run in the first world's frame, so the count goes back to 0;
             // after that only a surviving hook can raise it.
             hookRuns = 0;
             // Runs the loop directly, since the second world is out of reach from here.
             FrameLoop::RunFrame(1.0 / 60.0);
             return hookRuns == 0;
         }},
        {"cameras", [] { GameObject::Create("camera")->AddComponent<Camera>(); },
         [] { return Camera::Main() == nullptr; }},
        {"default material", [] { Material::Default()->SetColor(Color(1, 0, 0, 1)); },
         [] { return Material::Default()->GetColor() == Color(1, 1, 1, 1); }},
        {"tweens", [] { Tweens::Move(GameObject::Create("moved")->GetTransform(), Vector3(5, 0, 0), 10); },
         [] { return Tweens::KillAll() == 0; }},
        {"default ease", [] { Tweens::SetDefaultEase(Ease::Linear); },
         [] { return Tweens::DefaultEase() == Ease::OutQuad; }},
        {"start-up hooks", [&] { Startup::Register(StartupPhase::BeforeFirstScene, 0, "left", [&] { ++hookRuns; }); },
         [&] {
             hookRuns = 0;
             // Boot runs the registered start-up hooks, so one that survived would raise the
             // count.
             Boot();
             return hookRuns == 0;
         }},
        {"time", [] { Time::SetTimeScale(0.5f); },
         [] { return Time::FrameCount() == 0 && Time::TimeSinceStart() == 0 && Time::TimeScale() == 1.0f; }},
        {"templates and in-memory assets",
         [] {
             // Templates and JSON assets are left together, and fresh asks for both, so either one
             // coming through fails the case.
             Resources::RegisterTemplate("Left/Thing", [](Transform*) { return GameObject::Create("thing"); });
             Resources::SetJson("Left/Config", nlohmann::json::object());
         },
         [] { return !Resources::HasTemplate("Left/Thing") && !Resources::LoadJson("Left/Config"); }},
        {"focus and pause",
         [] {
             Application::NotifyFocus(false);
             Application::NotifyPause(true);
         },
         [] { return Application::IsFocused() && !Application::IsPaused(); }},
        {"scene events", [&] { SceneManager::SceneLoaded += [&](Scene, LoadSceneMode) { ++hookRuns; }; },
         [&] { return SceneManager::SceneLoaded.Empty(); }},
        {"platform services",
         [] {
             RemoteConfig::SetInstance(std::make_shared<ScriptedRemoteConfig>());
             DeviceInfo::SetInstance(std::make_shared<ScriptedDeviceInfo>());
             PlatformAnalytics::SetInstance(std::make_shared<RecordingPlatformAnalytics>());
             ShareSheet::SetInstance(std::make_shared<RecordingShareSheet>());
         },
         [] {
             // Looks at the type of each instance: a null cast means the replacement is gone,
             // whatever stands in its place now.
             return !std::dynamic_pointer_cast<ScriptedRemoteConfig>(RemoteConfig::Instance()) &&
                    !std::dynamic_pointer_cast<ScriptedDeviceInfo>(DeviceInfo::Instance()) &&
                    !std::dynamic_pointer_cast<RecordingPlatformAnalytics>(PlatformAnalytics::Instance()) &&
                    !std::dynamic_pointer_cast<RecordingShareSheet>(ShareSheet::Instance());
         }},
    };
    for (auto& c : cases) {
        // Adds the case name to a failure message, which is needed because all cases fail at the
        // same EXPECT.
        SCOPED_TRACE(c.what);
        {
            // The inner block ends this world before next is built, so its teardown is part of
            // what is tested.
            Testing::TestWorld first;
            c.leave();
            // One frame lets the leftovers take hold: hooks run, the tween moves on and the frame
            // count becomes 1, which the time case wants back at 0.
            first.RunFrame();
        }
        Testing::TestWorld next;
        // EXPECT and not ASSERT, so one leak does not hide the cases after it. Some checks change
        // the engine themselves, as Boot and KillAll do, which does not disturb later cases
        // because each has its own pair of worlds.
        EXPECT_TRUE(c.fresh());
    }
}
