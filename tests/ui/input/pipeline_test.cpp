// The whole input pipeline: a scripted pointer, the UI cameras' raycasts and the controls' callbacks,
// on the mouse path and on the touch path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics2d.h"
#include "engine/runtime/startup.h"
#include "engine/runtime/time.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "ui/cameras/camera_manager.h"
#include "ui/input/input_manager.h"
#include "ui/startup.h"
#include "ui/trace_controls.h"
#include "ui/ui_cameras.h"
#include "ui/views/base_message_box.h"
#include "ui/views/base_page.h"
#include "ui/views/base_popup.h"

using namespace Vorlane::UI;
using namespace UiTest;
using Device = Engine::ScriptedInput::Device;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Screen points over the page button at world (0, 0) and off it; both cameras map a pixel to 0.01.
constexpr Engine::Vector2 Over{540, 1170};
// Off is 630 pixels above Over, so its world y is 6.3, far outside a control of the default height
// 1 centred at (0, 0).
constexpr Engine::Vector2 Off{540, 1800};

// Fixture for the tests that run once per device. The expected traces differ between the two runs
// mainly in when the first hold comes, so many tests build their expectation with a branch on
// Mouse().
class Pipeline : public ::testing::TestWithParam<Device> {
protected:
    // The device is chosen and the manager started before a test body runs, so a test that needs
    // another configuration at start cannot use this fixture. The page camera serves layer 8 and
    // the popup camera layer 9; a control is reached only through the camera of its layer.
    Pipeline() {
        script().UseDevice(GetParam());
        InputManager::AfterSceneLoad();
        page = MakeCamera("page", 8, 0, Bit(8));
        popup = MakeCamera("popup", 9, 10, Bit(9));
    }
    // The frames given to PressAt, MoveAt, ReleaseAt and At are absolute and the first frame run
    // is 1. After six frames, PressAt(8) lands in the second frame of the next run.
    static Engine::ScriptedInput& script() { return Engine::Input::Script(); }
    bool Mouse() const { return GetParam() == Device::Mouse; }

    // Makes a control that writes to the fixture's trace and gives it the collider the raycast
    // needs. With the default size at (0, 0) it covers x from -1 to 1 and y from -0.5 to 0.5, so
    // Over hits it and Off misses it.
    template <class T>
    T* Control(const std::string& name, int layer, Engine::Vector2 at, Engine::Vector2 size = {2, 1}) {
        T* c = MakeControl<T>(trace, name);
        c->GetGameObject()->SetLayer(layer);
        c->GetTransform()->SetPosition({at.x, at.y, 0});
        // The template keyword is required because the type of c depends on T; without it the <
        // would be parsed as a comparison.
        c->GetGameObject()->template AddComponent<Engine::BoxCollider2D>()->SetSize(size);
        return c;
    }

    // Declared first, so the world exists before the trace and the cameras and before the
    // constructor body uses the input system, and it is destroyed after them.
    Engine::Testing::TestWorld world;
    Trace trace;
    TestCamera page, popup;
};

// The number after @ is the sample's frame. The press is sample 1 and the release sample 4, so
// holds come up to 3 and the release sample brings none. The click follows the release because
// both ends of the gesture are over the button.
TEST_P(Pipeline, PressHoldAndClick) {
    auto* b = Control<ButtonControl>("b", 8, {0, 0});
    script().PressAt(1, Over);
    script().ReleaseAt(4, Over);
    world.RunFrames(5);
    if (Mouse())  // the mouse's first hold comes in the down sample, a touch's in the next
        EXPECT_THAT(trace,
                    ElementsAre("b.Down@1", "b.Hold@1", "b.Hold@2", "b.Hold@3", "b.Release@4", "b.Click"));
    else
        EXPECT_THAT(trace, ElementsAre("b.Down@1", "b.Hold@2", "b.Hold@3", "b.Release@4", "b.Click"));
    (void)b;
}

// The trace holds two strands under one name. One follows the gesture: down at 1, a hold in each
// pressed sample, release at 4 wherever the pointer is. The other follows whether the pointer is
// over the control: down at 1, up at 2, down again at 3, up at 4.
TEST_P(Pipeline, DragOffAndBackThenReleaseElsewhere) {
    Control<FullControl>("f", 8, {0, 0});
    script().PressAt(1, Over);
    script().MoveAt(2, Off);
    script().MoveAt(3, Over);
    script().ReleaseAt(4, Off);
    world.RunFrames(5);
    std::vector<std::string> expected{"f.Down@1", "f.Down@1"};
    if (Mouse()) expected.push_back("f.Hold@1");
    // Within one sample the gesture's own callback comes first: the hold before the up or down of
    // frames 2 and 3, the release before the up of frame 4.
    for (const char* s : {"f.Hold@2", "f.Up@2", "f.Hold@3", "f.Down@3", "f.Release@4", "f.Up@4"})
        expected.push_back(s);
    EXPECT_EQ(trace, expected);  // no click: the release was elsewhere
}

TEST_P(Pipeline, AHeldControlFollowsThePointerOverNothing) {
    // Keeps the world position of each hold, which the trace does not show. The inherited
    // constructors let Control build it like the other control types.
    struct Where : HoldControl {
        using HoldControl::HoldControl;
        std::vector<Engine::Vector3> seen;
        void OnHold(InputPoint p) override { seen.push_back(p.WorldPosition); }
    };
    auto* h = Control<Where>("h", 8, {0, 0});
    script().PressAt(1, Over);
    script().MoveAt(2, Off);
    world.RunFrames(2);
    // Stops the test here if no hold came, because back() on an empty vector is undefined.
    ASSERT_FALSE(h->seen.empty());
    // A hit at Over would have x and y zero as well, but with the camera plane's z of -10; the
    // zero z is what tells the two apart.
    EXPECT_EQ(h->seen.back(), Engine::Vector3(0, 0, 0));  // over nothing: no camera hit
    // The screen position keeps following the pointer even though no camera gives a world position
    // for it.
    EXPECT_EQ(InputManager::InputPoint().Position(), Off);
}

TEST_P(Pipeline, FocusLossCancelsThenReleases) {
    Control<ButtonControl>("b", 8, {0, 0});
    script().PressAt(1, Over);
    // Five pixels are 0.05 in the world, so the pointer moves but stays on the button, and sample
    // 2 becomes the last pressed one.
    script().MoveAt(2, {545, 1170});
    script().At(3, [](Engine::ScriptedInput& s) { s.LoseFocus(); });
    script().ReleaseAt(5, Over);
    // Six frames, so that the scripted release of frame 5 is really played and the exact
    // comparison below would show a second release or a click.
    world.RunFrames(6);
    // The cancel comes in the sample of frame 3, before that frame's pointer pass; its release
    // carries the last pressed sample. The later release reaches nobody.
    std::vector<std::string> expected{"b.Down@1"};
    if (Mouse()) expected.push_back("b.Hold@1");
    for (const char* s : {"b.Hold@2", "b.Cancel", "b.Release@2"}) expected.push_back(s);
    EXPECT_EQ(trace, expected);
}

// The controls of a gesture are settled at its down. Disabling b at frame 2 therefore changes
// nothing for it, up to and including the click, while a control already disabled at its down gets
// no callback at all.
TEST_P(Pipeline, AControlDisabledDuringTheGestureIsStillServed) {
    auto* b = Control<ButtonControl>("b", 8, {0, 0});
    // At y 3 it is 300 pixels above Over, hence 1470 in the second press, and clear of the first
    // button, which ends at y 0.5.
    auto* off = Control<ButtonControl>("off", 8, {0, 3});
    off->SetEnabled(false);
    script().PressAt(1, Over);
    script().At(2, [b](Engine::ScriptedInput&) { b->SetEnabled(false); });
    script().ReleaseAt(3, Over);
    script().PressAt(5, {540, 1470});  // over the control that was disabled before its down
    script().ReleaseAt(7, {540, 1470});
    world.RunFrames(8);
    std::vector<std::string> expected{"b.Down@1"};
    if (Mouse()) expected.push_back("b.Hold@1");
    for (const char* s : {"b.Hold@2", "b.Release@3", "b.Click"}) expected.push_back(s);
    EXPECT_EQ(trace, expected);
}

TEST_P(Pipeline, TheHighestCameraThatHitsSomethingWins) {
    Control<ButtonControl>("page", 8, {0, 0});
    // Only 1 wide, so it ends at x 0.5 while the page button behind it reaches x 1. That leaves a
    // strip, here x 0.8, where only the page button can be hit.
    auto* front = Control<ButtonControl>("popup", 9, {0, 0}, {1, 1});
    // Nothing of the popup layer under the pointer: the page camera's result.
    script().PressAt(1, {620, 1170});  // world x 0.8, beside the popup button
    script().ReleaseAt(2, {620, 1170});
    // Over both: the popup camera is higher.
    script().PressAt(4, Over);
    script().ReleaseAt(5, Over);
    world.RunFrames(6);
    EXPECT_THAT(trace, ::testing::Contains("page.Click"));
    EXPECT_THAT(trace, ::testing::Contains("popup.Click"));
    // The page button was under both taps; a count of one shows that the second went to the popup
    // alone.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "page.Click"), 1);

    // A full-screen collider without controls on the popup layer swallows the pointer.
    trace.clear();
    // Destroyed at once, not at the end of the frame, so the old button is gone before the next
    // press and cannot add to the trace.
    Engine::DestroyImmediate(front->GetGameObject());
    auto* blocker = Engine::GameObject::Create("blocker");
    blocker->SetLayer(9);
    blocker->AddComponent<Engine::BoxCollider2D>()->SetSize({100, 100});
    std::vector<int> downSizes;
    // The size of the control set is recorded because an empty trace alone would not show whether
    // a down was raised.
    InputManager::Down += [&](const RawInputData& raw) { downSizes.push_back(raw.Controls.Count()); };
    // Six frames have already run, so these are the second and third of the four frames below.
    script().PressAt(8, Over);
    script().ReleaseAt(9, Over);
    world.RunFrames(4);
    EXPECT_THAT(trace, IsEmpty());
    // Exactly one down, with no controls: the collider counts as a hit for the popup camera, and
    // the search does not go on to the page button below it.
    EXPECT_THAT(downSizes, ElementsAre(0));
    EXPECT_EQ(CameraManager::LastRaycastType(), RaycastType::Physics2D);
}

TEST_P(Pipeline, OneFrameClickRule) {
    Control<ClickControl>("c", 8, {0, 0});
    // Press and release are both queued before the first frame. Three frames leave room for the
    // touch, which needs a second sample to end.
    script().Tap(Over);
    world.RunFrames(3);
    // A mouse press and release land in one sample: no click unless the switch allows it. A touch
    // ends one sample after it began.
    if (Mouse())
        EXPECT_THAT(trace, IsEmpty());
    else
        EXPECT_THAT(trace, ElementsAre("c.Click"));
}

// Stands outside the Pipeline fixture because that one starts the manager in its constructor,
// before a test body could put the config in place.
TEST(PipelineConfig, OneFrameMouseClickWithTheSwitchOn) {
    Engine::Testing::TestWorld world;
    Engine::Resources::SetJson("DataAssets/Config", {{"_allowOneFrameClick", true}});
    Engine::Input::Script().UseDevice(Device::Mouse);
    InputManager::AfterSceneLoad();
    MakeCamera("page", 8, 0, Bit(8));
    Trace trace;
    auto* c = MakeControl<ClickControl>(trace, "c");
    c->GetGameObject()->SetLayer(8);
    c->GetGameObject()->AddComponent<Engine::BoxCollider2D>();
    Engine::Input::Script().Tap(Over);
    world.RunFrames(2);
    EXPECT_THAT(trace, ElementsAre("c.Click"));
}

TEST_P(Pipeline, EventsComeBeforeTheCallbacksInTheirOrder) {
    auto* b = Control<ButtonControl>("b", 8, {0, 0});
    std::vector<std::string> events;
    // Builds a handler that writes the event's name, the number of controls in its set and the
    // sample's frame, as in "Down(1)@1". The name is copied into the handler, while the list is
    // shared by reference.
    auto note = [&](const char* name) {
        return [&events, name](const RawInputData& raw) {
            events.push_back(std::string(name) + "(" + std::to_string(raw.Controls.Count()) + ")@" +
                             std::to_string(raw.Point.Frame));
        };
    };
    InputManager::InputDetected += note("Detected");
    InputManager::Down += note("Down");
    InputManager::Pressed += note("Pressed");
    InputManager::Up += note("Up");
    InputManager::Updated += note("Updated");
    // A click would go into the same list as the events. None is expected, since the release is at
    // Off.
    b->onClick = [&] { events.push_back("click"); };
    script().PressAt(1, Over);
    script().ReleaseAt(2, Off);
    world.RunFrames(3);
    // Neither path raises Up for this release over nothing, although a handler is attached; frame
    // 2 brings only Detected and Updated with empty sets. Updated also comes in frame 3, when
    // nothing is pressed.
    if (Mouse())
        EXPECT_THAT(events, ElementsAre("Detected(1)@1", "Down(1)@1", "Pressed(1)@1", "Updated(1)@1",
                                        "Detected(0)@2", "Updated(0)@2", "Updated(0)@3"));
    else  // without a touch the frame still raises Updated, with an empty set
        EXPECT_THAT(events, ElementsAre("Detected(1)@1", "Down(1)@1", "Updated(1)@1", "Detected(0)@2",
                                        "Updated(0)@2", "Updated(0)@3"));
}

TEST_P(Pipeline, SwitchedOffMidGestureNothingMoreArrives) {
    Control<ButtonControl>("b", 8, {0, 0});
    script().PressAt(1, Over);
    // The switch is thrown before the sample of its frame is taken, so frame 3 is already without
    // one and frame 5 has one again. The interrupted gesture is not taken up again, although the
    // pointer is still down at 5.
    script().At(3, [](Engine::ScriptedInput&) { InputManager::SetEnable(false); });
    script().At(5, [](Engine::ScriptedInput&) { InputManager::SetEnable(true); });
    script().ReleaseAt(7, Over);
    world.RunFrames(8);
    std::vector<std::string> expected{"b.Down@1"};
    if (Mouse()) expected.push_back("b.Hold@1");
    expected.push_back("b.Hold@2");
    EXPECT_EQ(trace, expected);                      // no release and no click; no sample while off
    // The point's frame counts samples, not world frames: eight frames less the two switched off
    // give 6.
    EXPECT_EQ(InputManager::InputPoint().Frame, 6);  // frames 3 and 4 took no sample
}

TEST_P(Pipeline, ViewTransitionsCancelTheGesture) {
    Control<ButtonControl>("b", 8, {0, 0});
    script().PressAt(1, Over);
    world.RunFrames(2);
    trace.clear();
    // The events are raised by hand without a view, so only the input manager's reaction to them
    // is tested.
    BasePage::OpenStart().Invoke(nullptr);  // a page's opening start does not cancel
    EXPECT_THAT(trace, IsEmpty());
    BasePopup::OpenStart().Invoke(nullptr);
    // No frame runs between the event and this check: the cancel and its release are delivered
    // inside the Invoke call, with the last sample, 2.
    EXPECT_THAT(trace, ElementsAre("b.Cancel", "b.Release@2"));
    script().ReleaseAt(4, Over);
    world.RunFrames(2);
    EXPECT_THAT(trace, ElementsAre("b.Cancel", "b.Release@2"));  // nothing after the cancel

    // Each of the other four view events cancels too.
    for (auto raise : std::vector<std::function<void()>>{
             [] { BasePage::CloseStart().Invoke(nullptr); }, [] { BasePopup::CloseStart().Invoke(nullptr); },
             [] { BaseMessageBox::OpenStart().Invoke(nullptr); },
             [] { BaseMessageBox::CloseStart().Invoke(nullptr); }}) {
        trace.clear();
        // Relative to the current frame because the count keeps rising from round to round: the
        // first round starts after frame 4 and presses at 5, the second presses at 8.
        script().PressAt(Engine::Time::FrameCount() + 1, Over);
        world.RunFrames(2);
        raise();
        EXPECT_THAT(trace, ::testing::Contains("b.Cancel"));
        // Ends the scripted press and lets a frame take it in, so that the next round begins with
        // a new down.
        script().Release(Over);
        world.RunFrame();
    }
}

// Runs each Pipeline test twice and names the runs by device, as in
// BothPaths/Pipeline.OneFrameClickRule/Touch.
INSTANTIATE_TEST_SUITE_P(BothPaths, Pipeline, ::testing::Values(Device::Mouse, Device::Touch),
                         [](const auto& info) { return info.param == Device::Mouse ? "Mouse" : "Touch"; });

TEST(InputManagerStartup, AfterTheFirstSceneTheManagerAndItsProcessorsExist) {
    Engine::Testing::TestWorld world;
    RegisterUiStartupHooks();
    // Runs the registered hooks of this phase only; the manager must come from them, as the test
    // never starts it directly.
    Engine::Startup::Run(Engine::StartupPhase::AfterFirstScene);
    InputManager* manager = InputManager::Instance();
    // An assertion, not an expectation, because the next line dereferences the pointer.
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetGameObject()->Name(), "InputManager");
    EXPECT_EQ(InputManager::InputPointHandler().ProcessorCount(), 3);
    EXPECT_TRUE(InputManager::InputPointHandler().IsActiveProcessor<IHoldable>());
    EXPECT_TRUE(InputManager::InputPointHandler().IsActiveProcessor<IClickable>());
    EXPECT_EQ(InputManager::InputPoint().Frame, 0);  // all zero before the first sample
    EXPECT_TRUE(InputManager::Enable());
}

TEST(InputManagerStartup, ASecondStartDoesNotDoubleTheCallbacks) {
    // Both ways of starting twice: the hooks registered twice, and the manager's hook run again.
    for (bool viaHooks : {true, false}) {
        SCOPED_TRACE(viaHooks ? "hooks registered twice" : "hook run twice");
        // A new world for each round, so the manager of the first way of starting does not count
        // in the second.
        Engine::Testing::TestWorld world;
        if (viaHooks) {
            RegisterUiStartupHooks();
            RegisterUiStartupHooks();
            Engine::Startup::Run(Engine::StartupPhase::AfterFirstScene);
        } else {
            InputManager::AfterSceneLoad();
            InputManager::AfterSceneLoad();
        }
        Engine::Input::Script().UseDevice(Device::Touch);
        TestCamera page = MakeCamera("page", 8, 0, Bit(8));
        Trace trace;
        auto* b = MakeControl<ButtonControl>(trace, "b");
        b->GetGameObject()->SetLayer(8);
        b->GetGameObject()->AddComponent<Engine::BoxCollider2D>()->SetSize({2, 1});
        // One manager object is not enough as proof, since a single manager could still be
        // subscribed twice; the click count at the end covers that.
        int managers = 0;
        for (Engine::GameObject* go : Engine::AllObjects())
            if (go->GetComponent<InputManager>()) ++managers;
        EXPECT_EQ(managers, 1);
        Engine::Input::Script().PressAt(Engine::Time::FrameCount() + 1, Over);
        Engine::Input::Script().ReleaseAt(Engine::Time::FrameCount() + 3, Over);
        world.RunFrames(4);
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "b.Click"), 1);
    }
}

TEST(PipelineFocus, FocusGainedCancelsTheGestureToo) {
    Engine::Testing::TestWorld world;
    Engine::Input::Script().UseDevice(Device::Touch);
    InputManager::AfterSceneLoad();
    TestCamera page = MakeCamera("page", 8, 0, Bit(8));
    Trace trace;
    auto* b = MakeControl<ButtonControl>(trace, "b");
    b->GetGameObject()->SetLayer(8);
    b->GetGameObject()->AddComponent<Engine::BoxCollider2D>()->SetSize({2, 1});
    Engine::Input::Script().PressAt(1, Over);
    Engine::Input::Script().MoveAt(2, {545, 1170});
    Engine::Input::Script().ReleaseAt(4, Over);
    world.RunFrames(2);
    // Called directly on the manager between two frames. Gaining focus ends the gesture just as
    // losing it does, with the release carrying sample 2.
    InputManager::Instance()->OnApplicationFocus(true);
    // Runs past the scripted release of frame 4, which must add nothing to the trace.
    world.RunFrames(3);
    EXPECT_THAT(trace, ElementsAre("b.Down@1", "b.Hold@2", "b.Cancel", "b.Release@2"));
}

// Needs no camera or control, since only the sample is read. Positions stay one pixel inside the
// edges: (0, 0) becomes (1, 1), and (5000, -3) becomes (1079, 1) on a screen 1080 wide.
TEST(PipelineTouch, ThePositionIsClampedInsideTheScreen) {
    Engine::Testing::TestWorld world;
    Engine::Input::Script().UseDevice(Device::Touch);
    InputManager::AfterSceneLoad();
    Engine::Input::Script().PressAt(1, {0, 0});
    Engine::Input::Script().MoveAt(2, {5000, -3});
    world.RunFrame();
    EXPECT_EQ(InputManager::InputPoint().Position(), Engine::Vector2(1, 1));
    EXPECT_TRUE(InputManager::InputPoint().HasPointState(TouchState::Down));
    world.RunFrame();
    EXPECT_EQ(InputManager::InputPoint().Position(), Engine::Vector2(1079, 1));
    EXPECT_TRUE(InputManager::InputPoint().HasPointState(TouchState::None | TouchState::Pressed));
    // Down belongs to the first sample of a touch only; from the second on it is merely pressed.
    EXPECT_FALSE(InputManager::InputPoint().HasPointState(TouchState::Down));
}

// Frame 1 gives Scroll(0), Enter and Over, frame 2 Scroll(2) and Over, frame 3 only Exit. The
// wheel is thus reported in each frame over the control, even at zero, and before the hover
// callbacks.
TEST(PipelineMouse, HoverAndWheelFollowTheMouse) {
    Engine::Testing::TestWorld world;
    Engine::Input::Script().UseDevice(Device::Mouse);
    InputManager::AfterSceneLoad();
    MakeCamera("page", 8, 0, Bit(8));
    Trace trace;
    auto* h = MakeControl<HoverControl>(trace, "h");
    h->GetGameObject()->SetLayer(8);
    h->GetGameObject()->AddComponent<Engine::BoxCollider2D>();
    Engine::Input::Script().MoveTo(Over);
    world.RunFrame();
    Engine::Input::Script().Scroll({0, 2});
    world.RunFrame();
    Engine::Input::Script().MoveTo(Off);
    world.RunFrame();
    EXPECT_THAT(trace, ElementsAre("h.Scroll(0)", "h.Enter", "h.Over", "h.Scroll(2)", "h.Over", "h.Exit"));
}

TEST(CameraQueries, TenCollidersAtMostAndThroughControls) {
    Engine::Testing::TestWorld world;
    TestCamera page = MakeCamera("page", 8, 0, Bit(8));
    Trace trace;
    // Eleven colliders on one ray, one more than a raycast returns, at depths z 0 to 10 in front
    // of a camera at z -10.
    for (int i = 0; i < 11; ++i) {
        auto* c = MakeControl<ThroughHold>(trace, "c" + std::to_string(i));
        c->GetGameObject()->SetLayer(8);
        c->GetTransform()->SetPosition({0, 0, static_cast<float>(i)});
        c->GetGameObject()->AddComponent<Engine::BoxCollider2D>();
    }
    RaycastResult r = CameraManager::Raycast(Over);
    EXPECT_TRUE(r.IsValid);
    EXPECT_EQ(r.Controls.Count(), 10);
    EXPECT_EQ(ControlExtensions::GetGameObject(r.Controls[0])->Name(), "c0");  // nearest first
    EXPECT_NEAR(r.WorldPosition.x, 0, 1e-4f);
    EXPECT_NEAR(r.WorldPosition.z, -10, 1e-4f);  // on the camera's own plane
    EXPECT_NE(CameraManager::Raycast2D<ThroughHold>(Over), nullptr);
    // The typed query gives null when something is hit but no control of the asked type is among
    // the hits.
    EXPECT_EQ(CameraManager::Raycast2D<ButtonControl>(Over), nullptr);
    EXPECT_FALSE(CameraManager::Raycast(Off).IsValid);
    // The raycast mask filters the layers.
    page.ui->AssignRaycastLayerMask(Bit(3));
    // The same point hit ten controls before; with layer 8 out of the mask the result is not valid
    // at all.
    EXPECT_FALSE(CameraManager::Raycast(Over).IsValid);
}

TEST(CameraQueries, ThreeDimensionalRaysNearestFirst) {
    Engine::Testing::TestWorld world;
    TestCamera game = MakeCamera("game", 0, 0, Bit(0), false);
    // The ray type is set before the camera is enabled, so it takes part in raycasts only as a 3D
    // one.
    game.ui->SetRaycastType(RaycastType::Physics3D);
    game.ui->SetEnabled(true);
    Trace trace;
    // The farther control is made first, so that the order of creation cannot pass for the order
    // by distance.
    auto* back = MakeControl<HoldControl>(trace, "back");
    back->GetTransform()->SetPosition({0, 0, 5});
    back->GetGameObject()->AddComponent<Engine::BoxCollider>();
    // A through control, so the ray goes on and the control behind it is found too.
    auto* front = MakeControl<ThroughHold>(trace, "front");
    front->GetTransform()->SetPosition({0, 0, 0});
    front->GetGameObject()->AddComponent<Engine::BoxCollider>();
    RaycastResult r = CameraManager::Raycast(Over);
    ASSERT_EQ(r.Controls.Count(), 2);
    EXPECT_EQ(r.Controls[0], static_cast<IControl*>(front));
    EXPECT_EQ(r.Controls[1], static_cast<IControl*>(back));
    EXPECT_EQ(CameraManager::LastRaycastType(), RaycastType::Physics3D);

    // A value outside the ray types used here must end in an exception, not in an empty result
    // that looks like a miss.
    game.ui->SetRaycastType(static_cast<RaycastType>(7));
    EXPECT_THROW(CameraManager::Raycast(Over), Vorlane::NotImplementedException);
}

}  // namespace
