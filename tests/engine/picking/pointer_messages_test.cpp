/*
 * Checks which collider the pointer finds on the screen and which messages its object then hears,
 * and in which frame. A test sets up cameras and colliders, schedules presses, moves and releases
 * for the scripted input, runs enough frames to play them, and compares the log with the expected
 * kinds and frame numbers. The parameterized tests run once with a mouse and once with touch, and
 * the last two choose their device themselves. World points become pixels through a fixed formula
 * that fits only the camera set up here.
 */
#include "engine/picking/pointer_messages.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics2d.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/runtime/time.h"
#include "engine/testing/test_world.h"

namespace Engine {
namespace {

class PointerLog : public Behaviour, public PointerListener {
public:
    // Message kind and frame number, in the order of arrival.
    std::vector<std::pair<std::string, long long>> heard;
    void OnPointerPressed() override { Note("pressed"); }
    void OnPointerDragged() override { Note("dragged"); }
    void OnPointerReleased() override { Note("released"); }
    void OnPointerTapped() override { Note("tapped"); }
    void OnPointerEntered() override { Note("entered"); }
    void OnPointerExited() override { Note("exited"); }
    // A held pointer sends a drag in each frame, so leaving drags out gives a list that does not
    // depend on how long the press lasted.
    std::vector<std::string> Kinds(bool withDrags = true) const {
        std::vector<std::string> out;
        for (auto& [what, frame] : heard)
            if (withDrags || what != "dragged") out.push_back(what);
        return out;
    }
    // The frames in which one kind of message arrived; an empty list means it was never heard.
    std::vector<long long> FramesOf(const std::string& what) const {
        std::vector<long long> out;
        for (auto& [w, frame] : heard)
            if (w == what) out.push_back(frame);
        return out;
    }

private:
    void Note(const char* what) { heard.emplace_back(what, Time::FrameCount()); }
};

// An orthographic camera at z -10 over a 1080 by 2340 screen, 10 units high: 234 pixels a unit, and
// the world origin at the screen's middle (540, 1170).
Camera* MakeCamera(float depth = 0, std::uint32_t mask = Camera::AllLayers) {
    GameObject* go = GameObject::Create("Camera");
    go->GetTransform()->SetPosition({0, 0, -10});
    Camera* cam = go->AddComponent<Camera>();
    cam->SetOrthographic(true);
    // The orthographic size is half the visible height, so 5 shows 10 units, and 2340 / 10 gives
    // the 234 pixels a unit used by ScreenOf.
    cam->SetOrthographicSize(5);
    // Where cameras overlap on the screen, the one with the higher depth is asked first.
    cam->SetDepth(depth);
    cam->SetCullingMask(mask);
    return cam;
}

// Makes an object with a collider of the given type and a log beside it, since pointer messages go
// to listeners on the collider's object. Both pointers belong to that object and end with it.
template <class T>
std::pair<T*, PointerLog*> Target(const std::string& name, Vector3 position, int layer = 0) {
    GameObject* go = GameObject::Create(name);
    go->GetTransform()->SetPosition(position);
    go->SetLayer(layer);
    T* collider = go->AddComponent<T>();
    return {collider, go->AddComponent<PointerLog>()};
}

// Holds only for a camera from MakeCamera that has not been moved and fills the screen. World
// (1.5, 0), for example, becomes pixel (891, 1170).
Vector2 ScreenOf(Vector2 world) {
    return {540 + world.x * 234, 1170 + world.y * 234};
}

class PointerMessagesTest : public ::testing::TestWithParam<ScriptedInput::Device> {
protected:
    // As a member, the world exists before SetUp runs, so the screen, input and camera are set up
    // inside it.
    Testing::TestWorld world;
    void SetUp() override {
        Screen::SetResolution(1080, 2340);
        Input::Script().UseDevice(GetParam());
        MakeCamera();
    }
};

TEST_P(PointerMessagesTest, TheColliderPressedGetsDragsAndTheReleaseWhereverThePointerGoes) {
    auto [box, log] = Target<BoxCollider>("Box", {0, 0, 0});
    auto& script = Input::Script();
    // The first argument is the frame in which the input happens, so frame numbers in the log can
    // be compared with the script directly.
    script.PressAt(2, ScreenOf({0, 0}));
    script.MoveAt(3, ScreenOf({3, 3}));  // off the box
    script.ReleaseAt(5, ScreenOf({3, 3}));
    world.RunFrames(6);
    EXPECT_EQ(log->Kinds(false), (std::vector<std::string>{"entered", "pressed", "exited", "released"}));
    EXPECT_EQ(log->FramesOf("pressed"), std::vector<long long>{2});
    // Drags start in the frame of the press and stop before that of the release. They go on in
    // frames 3 and 4 although the pointer has left the box.
    EXPECT_EQ(log->FramesOf("dragged"), (std::vector<long long>{2, 3, 4}));
    EXPECT_EQ(log->FramesOf("released"), std::vector<long long>{5});
    EXPECT_EQ(PointerMessages::Pressed(), nullptr);
}

TEST_P(PointerMessagesTest, ATapComesOnlyWhenThePointerGoesUpOverTheSameCollider) {
    auto [box, log] = Target<BoxCollider>("Box", {0, 0, 0});
    auto [other, otherLog] = Target<BoxCollider>("Other", {3, 3, 0});
    auto& script = Input::Script();
    script.PressAt(2, ScreenOf({0, 0}));
    script.MoveAt(3, ScreenOf({3, 3}));
    // Leaving the collider during a press does not spoil the tap; what counts is where the pointer
    // is when it goes up.
    script.MoveAt(4, ScreenOf({0.2f, 0.1f}));  // back over the box
    script.ReleaseAt(5, ScreenOf({0.2f, 0.1f}));
    // Pressed on the box, released over the other one: no tap for either.
    script.PressAt(7, ScreenOf({0, 0}));
    script.ReleaseAt(8, ScreenOf({3, 3}));
    world.RunFrames(9);
    auto kinds = log->Kinds(false);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "tapped"), 1);
    EXPECT_EQ(log->FramesOf("tapped"), std::vector<long long>{5});
    EXPECT_EQ(otherLog->FramesOf("pressed"), std::vector<long long>{});
    EXPECT_EQ(otherLog->FramesOf("released"), std::vector<long long>{});
    EXPECT_EQ(otherLog->FramesOf("tapped"), std::vector<long long>{});
    EXPECT_EQ(log->FramesOf("released"), (std::vector<long long>{5, 8}));
}

TEST_P(PointerMessagesTest, TheReleaseReachesAColliderDisabledSinceThePressButNoTap) {
    auto [box, log] = Target<BoxCollider>("Box", {0, 0, 0});
    auto& script = Input::Script();
    script.PressAt(2, ScreenOf({0, 0}));
    // The pointer is copied into a capture of its own because C++17 does not let a lambda capture
    // a structured binding by name.
    script.At(3, [c = box](ScriptedInput&) { c->SetEnabled(false); });
    script.ReleaseAt(5, ScreenOf({0, 0}));
    world.RunFrames(6);
    EXPECT_EQ(log->Kinds(false), (std::vector<std::string>{"entered", "pressed", "exited", "released"}));
    EXPECT_EQ(log->FramesOf("exited"), std::vector<long long>{3});
    // Disabling the box in frame 3 ends the hover in that same frame, but the press still belongs
    // to the box: drags continue and the release arrives in frame 5.
    EXPECT_EQ(log->FramesOf("dragged"), (std::vector<long long>{2, 3, 4}));
}

TEST_P(PointerMessagesTest, TheNearestColliderOfTheHighestCameraWins) {
    // A second camera above the first that sees layer 8 only.
    MakeCamera(5, 1u << 8);
    Target<BoxCollider>("Near3D", {0, 0, 2});
    auto [far3d, farLog] = Target<BoxCollider>("Far3D", {0, 0, 4});
    auto [flat, flatLog] = Target<BoxCollider2D>("Flat", {1.5f, 0, 1});
    auto [flatBehind, behindLog] = Target<BoxCollider>("Behind", {1.5f, 0, 3});
    // At z 20 this is farther away than the other targets, yet it wins because the higher camera
    // sees it. Hidden stands in front of it for the lower camera and must be passed over.
    auto [top, topLog] = Target<SphereCollider>("Top", {-1.5f, 0, 20}, 8);
    auto [hidden, hiddenLog] = Target<BoxCollider>("Hidden", {-1.5f, 0, 0}, Layers::IgnoreQueries);
    // Half of 2.8 is 1.4, so the box is found at (1.3, 1.3), beside the nearer ones, but does not
    // reach x -1.5, where nothing may be found once Top is disabled.
    far3d->SetSize({2.8f, 2.8f, 1});

    for (auto [point, expect] :
         {std::pair{Vector2(0, 0), "Near3D"}, std::pair{Vector2(1.5f, 0), "Flat"},
          std::pair{Vector2(-1.5f, 0), "Top"}, std::pair{Vector2(1.3f, 1.3f), "Far3D"}}) {
        Component* under = PointerMessages::ColliderUnder(ScreenOf(point));
        ASSERT_NE(under, nullptr) << expect;
        EXPECT_EQ(under->GetGameObject()->Name(), expect);
    }
    // Layer 2 stays out of the pointer's way.
    top->SetEnabled(false);
    EXPECT_EQ(PointerMessages::ColliderUnder(ScreenOf({-1.5f, 0})), nullptr);

    Input::Script().Tap(ScreenOf({1.5f, 0}));
    world.RunFrames(2);
    // The 2D collider at z 1 takes the press from the 3D one behind it at z 3, so both kinds are
    // compared by distance.
    EXPECT_EQ(flatLog->FramesOf("pressed").size(), 1u);
    EXPECT_TRUE(behindLog->heard.empty());
    EXPECT_TRUE(hiddenLog->heard.empty());
    EXPECT_TRUE(farLog->heard.empty());
}

TEST_P(PointerMessagesTest, CamerasDrawingIntoTexturesOrMissingThePointTakeNoPointer) {
    Camera* top = MakeCamera(5);
    // The lower left quarter of the screen, 540 by 1170 pixels. The screen's middle, (540, 1170),
    // is its corner and counts as outside.
    top->SetViewport(Rect(0, 0, 0.5f, 0.5f));
    top->GetTransform()->SetPosition({100, 0, -10});
    auto* far = Target<BoxCollider>("FarAway", {100, 0, 0}).first;
    auto* box = Target<BoxCollider>("Box", {0, 0, 0}).first;
    // The point lies outside the top camera's rectangle: the lower camera answers.
    EXPECT_EQ(PointerMessages::ColliderUnder(ScreenOf({0, 0})), box);
    // Inside it, the top camera looks at x 100 (the middle of its quarter of the screen).
    EXPECT_EQ(PointerMessages::ColliderUnder({270, 585}), far);
    // Drawing into a texture takes the camera off the screen, so the lower one answers for this
    // pixel. There it looks at about (-1.15, -2.5), where no collider stands.
    top->SetTargetTexture(RenderTexture::Create(64, 64));
    EXPECT_EQ(PointerMessages::ColliderUnder({270, 585}), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Devices, PointerMessagesTest,
                         ::testing::Values(ScriptedInput::Device::Mouse, ScriptedInput::Device::Touch),
                         [](const auto& info) {
                             // The returned text becomes the end of the test's name, so a failure
                             // shows which device it happened with.
                             return info.param == ScriptedInput::Device::Mouse ? std::string("Mouse")
                                                                               : std::string("Touch");
                         });

TEST(PointerMessages, ATouchTapWithinOneFrameStillPressesReleasesAndTaps) {
    Testing::TestWorld world;
    Input::Script().UseDevice(ScriptedInput::Device::Touch);
    MakeCamera();
    auto [box, log] = Target<BoxCollider>("Box", {0, 0, 0});
    world.RunFrame();
    Input::Script().Tap(ScreenOf({0, 0}));
    // A finger has no position before it touches or after it lifts, so the tap also brings the
    // entered and exited messages; the extra frames leave time for the last one.
    world.RunFrames(3);
    EXPECT_EQ(log->Kinds(),
              (std::vector<std::string>{"entered", "pressed", "dragged", "released", "tapped", "exited"}));
    // A mouse tap within one frame: pressed, released and tapped together, no drag.
    Input::Script().UseDevice(ScriptedInput::Device::Mouse);
    Input::Script().MoveTo(ScreenOf({0, 0}));
    world.RunFrame();
    // Moving the mouse over the box has already sent its entered message. Clearing the log leaves
    // only what the tap itself causes.
    log->heard.clear();
    Input::Script().Tap(ScreenOf({0, 0}));
    world.RunFrame();
    EXPECT_EQ(log->Kinds(), (std::vector<std::string>{"pressed", "released", "tapped"}));
}

TEST(PointerMessages, ListenersMayDestroyTheirObjectInAMessage) {
    class SelfDestruct : public Behaviour, public PointerListener {
    public:
        // The object, its collider and its other listener are gone before the press message has
        // been fully handled.
        void OnPointerPressed() override { DestroyImmediate(GetGameObject()); }
    };
    Testing::TestWorld world;
    MakeCamera();
    GameObject* go = GameObject::Create("Doomed");
    go->AddComponent<BoxCollider>();
    go->AddComponent<SelfDestruct>();
    // A second listener on the same object, which dies in the middle of the message. Its pointer
    // is not valid afterwards, so the checks below ask for the object by name instead.
    auto* log = go->AddComponent<PointerLog>();
    (void)log;
    Input::Script().PressAt(2, ScreenOf({0, 0}));
    // This release comes when the pressed collider no longer exists. Neither the pressed nor the
    // hovered entry may still point to it.
    Input::Script().ReleaseAt(4, ScreenOf({0, 0}));
    world.RunFrames(5);
    EXPECT_EQ(FindObject("Doomed"), nullptr);
    EXPECT_EQ(PointerMessages::Pressed(), nullptr);
    EXPECT_EQ(PointerMessages::Hovered(), nullptr);
}

}  // namespace
}  // namespace Engine
