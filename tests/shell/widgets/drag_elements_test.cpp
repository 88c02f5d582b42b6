// The drag bases through real input: Drag3D on the engine's pointer messages, CustomDragElement on the
// UI input pipeline, both from the scripted pointer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/testing/test_world.h"
#include "shell/widgets/drag_elements.h"
#include "ui/input/input_manager.h"
#include "ui/ui_cameras.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Trace = std::vector<std::string>;

namespace {

// Feeds a scripted pointer through whole world frames and checks how dragged elements move, what
// they raise and in which order. Scripted input takes effect as frames run, so a test scripts a
// step, runs one or more frames, then checks. Drag3DWorld prepares a 3D box that keeps its grab
// offset in screen space; DragWorld prepares a 2D product lying over one of two hover targets.
// Events and hover callbacks go to the trace held by the world struct, so their order across
// objects can be compared.
constexpr int kLayer = 8;

Engine::ScriptedInput& Script() {
    return Engine::Input::Script();
}

class TracedDrag3D : public Tablewise::Drag3D {
public:
    bool locked = false;
    void BeginDrag() override {
        if (!locked) Drag3D::BeginDrag();
    }
    Engine::Vector3 GrabOffset() const { return Offset; }
    float Depth() const { return ZPosition; }
};

struct Drag3DWorld {
    Engine::Testing::TestWorld world;
    UiTest::TestCamera camera = UiTest::MakeCamera("game", kLayer, 0, UiTest::Bit(kLayer), false);
    TracedDrag3D* drag = nullptr;
    Trace trace;

    Drag3DWorld() {
        auto* go = Engine::GameObject::Create("prop");
        go->SetLayer(kLayer);
        go->GetTransform()->SetPosition({1, 0.5f, 4});
        go->AddComponent<Engine::BoxCollider>()->SetSize({2, 2, 2});
        drag = go->AddComponent<TracedDrag3D>();
        drag->Down += [this] { trace.push_back("Down"); };
        // The flag is read at the moment of the event: the traced text shows that Released is
        // raised while a drag still counts as under way.
        drag->Released += [this] { trace.push_back(drag->IsDragging() ? "Released(dragging)" : "Released"); };
        world.RunFrame();  // the element starts and takes its depth
    }
    Engine::Vector3 Screen() const { return camera.host->WorldToScreen(drag->Position()); }
};

TEST(Drag3DTest, FollowsThePointerKeepingTheGrabOffsetAtItsDepth) {
    Drag3DWorld w;
    Engine::Vector3 start = w.Screen();
    EXPECT_FLOAT_EQ(w.drag->Depth(), start.z);
    Engine::Vector2 grab{start.x + 30, start.y - 20};
    Script().Press(grab);
    w.world.RunFrame();
    EXPECT_TRUE(w.drag->IsDragging());
    // The offset is the element's screen point minus the pointer. The grab is at (+30, -20) from
    // that point, giving (-30, 20), and z holds the depth.
    EXPECT_NEAR(w.drag->GrabOffset().x, -30, 0.01);
    EXPECT_NEAR(w.drag->GrabOffset().y, 20, 0.01);
    EXPECT_NEAR(w.drag->GrabOffset().z, start.z, 0.01);

    Engine::Vector2 to{grab.x - 200, grab.y + 150};
    Script().MoveTo(to);
    w.world.RunFrames(2);
    Engine::Vector3 now = w.Screen();
    // The element's point is the pointer plus the offset, so it travels the same -200, +150 pixels
    // as the pointer instead of snapping its centre under it.
    EXPECT_NEAR(now.x, to.x - 30, 0.05);
    EXPECT_NEAR(now.y, to.y + 20, 0.05);
    EXPECT_NEAR(now.z, start.z, 1e-3);
    EXPECT_NEAR(w.drag->Position().z, 4, 1e-3);  // a camera looking along +z keeps the world depth
    EXPECT_NE(w.drag->Position().x, 1.0f);

    Script().Release(to);
    w.world.RunFrames(2);
    EXPECT_FALSE(w.drag->IsDragging());
    EXPECT_THAT(w.trace, ElementsAre("Down", "Released(dragging)"));
    // No longer dragging: the pointer moves alone.
    Engine::Vector3 rest = w.drag->Position();
    Script().MoveTo({100, 100});
    w.world.RunFrames(2);
    EXPECT_EQ(w.drag->Position(), rest);
}

TEST(Drag3DTest, AReleaseWithoutADragStillRaisesReleased) {
    Drag3DWorld w;
    w.drag->locked = true;  // a subclass that refuses the drag
    Engine::Vector3 start = w.Screen();
    Script().Press({start.x, start.y});
    w.world.RunFrame();
    EXPECT_FALSE(w.drag->IsDragging());
    Script().Release({start.x + 400, start.y});  // released off the collider: the press's object hears it
    w.world.RunFrames(2);
    EXPECT_THAT(w.trace, ElementsAre("Released"));
}

class Target : public Engine::Behaviour, public Vorlane::UI::IDragItemHoverable {
public:
    Target(Trace* trace, std::string name) : _trace(trace), _name(std::move(name)) {}
    void OnHoverEnter() override { _trace->push_back(_name + ".enter"); }
    void OnHoverOver() override { _trace->push_back(_name + ".over"); }
    void OnHoverExit() override { _trace->push_back(_name + ".exit"); }

private:
    Trace* _trace;
    std::string _name;
};

class Product : public Tablewise::CustomDragElement {
public:
    Product(Trace* trace, bool selected) : _trace(trace) {
        _isSelected = selected;
        // Both thresholds are in world units: going from x = -2 to 2 passes 0.5, while going from
        // y = 0 to 0.2 does not.
        HorizontalDragDetectionOffset = 0.5f;
        VerticalDragDetectionOffset = 0.5f;
    }
    void OnDroppedOver(Vorlane::UI::IDragItemHoverable* hoverable) override {
        // A null pointer stays null through dynamic_cast, so a drop on nothing takes the
        // drop(none) branch. Target declares no Name() itself, so the inherited one is read;
        // MakeTarget gives the object and _name the same string, which keeps drop and hover
        // entries consistent.
        auto* target = dynamic_cast<Target*>(hoverable);
        _trace->push_back(target ? "drop(" + target->Name() + ")" : "drop(none)");
    }
    Engine::Vector2 Touch() const { return TouchPosition; }

private:
    Trace* _trace;
};

// An orthographic UI camera at (0, 0, -10): world (x, y) is screen (540 + 100 x, 1170 + 100 y).
Engine::Vector2 ScreenOf(float x, float y) {
    return {540 + 100 * x, 1170 + 100 * y};
}

struct DragWorld {
    Engine::Testing::TestWorld world;
    UiTest::TestCamera camera;
    // The product and both targets keep a pointer to this vector, so a DragWorld must stay at the
    // address where it was built.
    Trace trace;
    Product* product = nullptr;

    explicit DragWorld(bool selected = true) {
        Vorlane::UI::InputManager::AfterSceneLoad();
        camera = UiTest::MakeCamera("ui", kLayer, 0, UiTest::Bit(kLayer));
        // Each target is 2 wide and 2 high, so A covers x from -3 to -1 and B from 1 to 3, both up
        // to y = 1. A point such as (0, 3) lies over neither.
        MakeTarget("A", -2);
        MakeTarget("B", 2);
        auto* go = Engine::GameObject::Create("product");
        go->SetLayer(kLayer);
        go->GetTransform()->SetPosition({-2, 0, 0});
        go->AddComponent<Engine::BoxCollider2D>()->SetSize({0.5f, 0.5f});
        product = go->AddComponent<Product>(&trace, selected);
    }
    void MakeTarget(const std::string& name, float x) {
        auto* go = Engine::GameObject::Create(name);
        go->SetLayer(kLayer);
        // At z = 1 the targets lie behind the product at z = 0 as seen from the camera at z = -10,
        // so the product is in front where it overlaps A.
        go->GetTransform()->SetPosition({x, 0, 1});
        go->AddComponent<Engine::BoxCollider2D>()->SetSize({2, 2});
        go->AddComponent<Target>(&trace, name);
    }
};

TEST(CustomDragElementTest, MovingFromOneTargetToAnotherInOneHoldStepThenDroppingOnNothing) {
    DragWorld w;
    Script().Press(ScreenOf(-2, 0));
    w.world.RunFrames(2);
    EXPECT_TRUE(w.product->IsPressed);
    // Entering a target also reports over in the same frame, so two frames give one enter and two
    // overs.
    EXPECT_THAT(w.trace, ElementsAre("A.enter", "A.over", "A.over"));
    EXPECT_FALSE(w.product->IsHorizontalMoved());

    w.trace.clear();
    Script().MoveTo(ScreenOf(2, 0.2f));
    w.world.RunFrame();
    EXPECT_THAT(w.trace, ElementsAre("A.exit", "B.enter", "B.over"));
    EXPECT_NEAR(w.product->Position().x, 2, 1e-4);
    EXPECT_NEAR(w.product->Position().y, 0.2f, 1e-4);
    EXPECT_EQ(w.product->Position().z, 0);
    EXPECT_TRUE(w.product->IsHorizontalMoved());
    EXPECT_TRUE(w.product->IsHorizontalTouchDragged());
    EXPECT_FALSE(w.product->IsVerticalMoved());  // 0.2 is inside the 0.5 threshold
    EXPECT_FALSE(w.product->IsVerticalTouchDragged());

    w.trace.clear();
    Script().MoveTo(ScreenOf(0, 3));
    w.world.RunFrame();
    EXPECT_THAT(w.trace, ElementsAre("B.exit"));
    EXPECT_TRUE(w.product->IsVerticalMoved());
    // Back over the start: the flags stay set until the next down.
    Script().MoveTo(ScreenOf(-2, 0.1f));
    w.world.RunFrame();
    EXPECT_TRUE(w.product->IsHorizontalMoved());
    // Going back to empty space leaves A again, which the pass over the start had entered, so
    // nothing is hovered at the release.
    Script().MoveTo(ScreenOf(0, 3));
    w.world.RunFrame();

    w.trace.clear();
    Script().Release(ScreenOf(0, 3));
    w.world.RunFrames(2);
    EXPECT_FALSE(w.product->IsPressed);
    EXPECT_THAT(w.trace, ElementsAre("drop(none)"));
}

TEST(CustomDragElementTest, ADropOverATargetReportsItThenExitsIt) {
    DragWorld w;
    Script().Press(ScreenOf(-2, 0));
    w.world.RunFrames(2);
    w.trace.clear();
    Script().Release(ScreenOf(-2, 0));
    w.world.RunFrames(2);
    // The drop comes before the exit, so the target is still the hovered one when the product
    // hears of it.
    EXPECT_THAT(w.trace, ElementsAre("drop(A)", "A.exit"));
}

TEST(CustomDragElementTest, AFocusLossCancelsWithoutADrop) {
    DragWorld w;
    Script().Press(ScreenOf(-2, 0));
    w.world.RunFrames(2);
    w.trace.clear();
    Script().LoseFocus();
    w.world.RunFrames(2);
    EXPECT_FALSE(w.product->IsPressed);
    // The cancel exits the target; the release that follows a cancel has no target to report.
    ASSERT_FALSE(w.trace.empty());
    // Reading front() of an empty vector is undefined, hence the ASSERT that stops the test first.
    // Beyond this entry the order is left open, and a drop(none) from the following release would
    // also pass.
    EXPECT_EQ(w.trace.front(), "A.exit");
    EXPECT_THAT(w.trace, ::testing::Not(::testing::Contains("drop(A)")));
}

TEST(CustomDragElementTest, NotSelectedItNeverMovesDetectsOrHoversButIsPressedFollows) {
    DragWorld w(false);
    Script().Press(ScreenOf(-2, 0));
    w.world.RunFrame();
    Script().MoveTo(ScreenOf(2, 2));
    w.world.RunFrames(2);
    EXPECT_TRUE(w.product->IsPressed);
    EXPECT_NEAR(w.product->Touch().x, 2, 1e-4);  // the touch is still followed
    EXPECT_EQ(w.product->Position(), Engine::Vector3(-2, 0, 0));
    EXPECT_FALSE(w.product->IsHorizontalMoved());
    EXPECT_FALSE(w.product->IsHorizontalTouchDragged());
    // The press landed over A, where a selected product records A.enter; not being selected
    // suppresses that. The release below still reports its drop.
    EXPECT_THAT(w.trace, IsEmpty());
    Script().Release(ScreenOf(2, 2));
    w.world.RunFrames(2);
    EXPECT_FALSE(w.product->IsPressed);
    EXPECT_THAT(w.trace, ElementsAre("drop(none)"));
}

TEST(CustomDragElementTest, ClearDropsDownSubscribersAndCancels) {
    DragWorld w;
    int downs = 0;
    w.product->Down += [&] { ++downs; };
    Script().Press(ScreenOf(-2, 0));
    w.world.RunFrames(2);
    EXPECT_EQ(downs, 0);  // the base never raises it
    w.trace.clear();
    w.product->Clear();
    // No frame runs after Clear(), so the press and the hover have to end inside the call, and it
    // reports no drop.
    EXPECT_FALSE(w.product->IsPressed);
    EXPECT_TRUE(w.product->Down.Empty());
    EXPECT_THAT(w.trace, ElementsAre("A.exit"));
}

}  // namespace
