// The drag bases' callbacks run mode code that may destroy the dragged object, or the other side of the
// drag, in the middle of a gesture. Driven through the real input (scripted pointer, engine pointer
// messages and the UI pipeline): whatever the callback does, the gesture ends soundly and every object
// made is freed exactly once.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/testing/test_world.h"
#include "shell/widgets/drag_elements.h"
#include "ui/input/input_manager.h"
#include "ui/ui_cameras.h"

namespace {

// The bins, the food and the prop are all put on this layer, and the camera is made with the same
// layer and its bit, so whichever scene a case builds, its objects and its camera agree.
constexpr int kLayer = 8;

// The first three callbacks belong to the scene with a food and two bins, the last two to the
// scene with a Drag3D prop. A new value needs an entry in Name, in the list at the end of the file
// and, for the bin scene, in the test's custom flag.
enum class Where { Drop, HoverEnter, HoverExit, Drag3DDown, Drag3DReleased };
// Self is the dragged object. Other is the far side of the drag: the first bin in the bin scene,
// the camera's object in the prop scene.
enum class Action { DestroySelf, DestroySelfNow, DestroyOther };

const char* Name(Where w) {
    switch (w) {
        case Where::Drop: return "Drop";
        case Where::HoverEnter: return "HoverEnter";
        case Where::HoverExit: return "HoverExit";
        case Where::Drag3DDown: return "Drag3DDown";
        case Where::Drag3DReleased: return "Drag3DReleased";
    }
    return "";
}
const char* Name(Action a) {
    switch (a) {
        case Action::DestroySelf: return "DestroySelf";
        case Action::DestroySelfNow: return "DestroySelfNow";
        case Action::DestroyOther: return "DestroyOther";
    }
    return "";
}

// What one case does and to whom. The test owns it on its stack, and the bins, the food and the
// prop's handlers keep plain pointers or references to it, so those objects have to be destroyed
// before the test returns.
struct Plan {
    Where where = Where::Drop;
    Action action = Action::DestroySelf;
    Engine::Ref<Engine::GameObject> self;
    Engine::Ref<Engine::GameObject> other;
    int fired = 0;

    // Runs last in the callback that acts.
    void Act(Where at) {
        // Callbacks other than the chosen one pass through, and the chosen one acts once even if
        // the gesture reaches it again. The count goes up before the destroying call, so a
        // callback raised from inside that call finds it set and does not destroy a second time.
        if (at != where || fired > 0) return;
        ++fired;
        switch (action) {
            case Action::DestroySelf: Engine::Destroy(self.Get()); return;
            case Action::DestroySelfNow: Engine::DestroyImmediate(self.Get()); return;
            // In a hover callback of the first bin this destroys the very object whose method is
            // still running. Nothing of that object may be touched afterwards, hence the return
            // straight away.
            case Action::DestroyOther: Engine::DestroyImmediate(other.Get()); return;
        }
    }
};

// A hover target that passes its enter and exit on to the plan. Both bins are of this type but
// only the one made with first set reports, so hovering the shelf cannot set off the plan.
class Bin : public Engine::Behaviour, public Vorlane::UI::IDragItemHoverable {
public:
    Bin(Plan* plan, bool first) : _plan(plan), _first(first) {}
    void OnHoverEnter() override {
        if (_first) _plan->Act(Where::HoverEnter);
    }
    void OnHoverOver() override {}
    void OnHoverExit() override {
        if (_first) _plan->Act(Where::HoverExit);
    }

private:
    Plan* _plan;
    bool _first;
};

class Food : public Tablewise::CustomDragElement {
public:
    explicit Food(Plan* plan) : _plan(plan) {}
    // Acts whichever target the food is dropped over; the target itself is not looked at.
    void OnDroppedOver(Vorlane::UI::IDragItemHoverable*) override { _plan->Act(Where::Drop); }

private:
    Plan* _plan;
};

// World (x, y) is screen (540 + 100 x, 1170 + 100 y) for the orthographic UI camera.
Engine::Vector2 ScreenOf(float x, float y) {
    // The food's start at (-2, 0) is pixel (340, 1170) and the shelf at (2, 0) is pixel (740,
    // 1170).
    return {540 + 100 * x, 1170 + 100 * y};
}

class DragReentrancy : public ::testing::TestWithParam<std::tuple<Where, Action>> {};

TEST_P(DragReentrancy, TheGestureEndsSoundlyAndEveryObjectIsFreedOnce) {
    auto [where, action] = GetParam();
    Engine::Testing::TestWorld world;
    Plan plan;
    plan.where = where;
    plan.action = action;
    auto& script = Engine::Input::Script();
    const bool custom = where == Where::Drop || where == Where::HoverEnter || where == Where::HoverExit;
    Vorlane::UI::InputManager::AfterSceneLoad();
    // Counted after AfterSceneLoad, so anything that call creates belongs to the baseline and is
    // not taken for part of the camera.
    const size_t before = Engine::detail::World::Get().ObjectCount();
    UiTest::TestCamera camera = UiTest::MakeCamera("ui", kLayer, 0, UiTest::Bit(kLayer), custom);
    const size_t around = Engine::detail::World::Get().ObjectCount();
    const size_t cameraObjects = around - before;

    if (custom) {
        // The food starts over the first bin; the second lies to the right.
        Engine::GameObject* bins[2] = {};
        for (int i = 0; i < 2; ++i) {
            bins[i] = Engine::GameObject::Create(i == 0 ? "bin" : "shelf");
            bins[i]->SetLayer(kLayer);
            bins[i]->GetTransform()->SetPosition({i == 0 ? -2.0f : 2.0f, 0, 1});
            bins[i]->AddComponent<Engine::BoxCollider2D>()->SetSize({2, 2});
            bins[i]->AddComponent<Bin>(&plan, i == 0);
        }
        auto* go = Engine::GameObject::Create("food");
        go->SetLayer(kLayer);
        go->GetTransform()->SetPosition({-2, 0, 0});
        go->AddComponent<Engine::BoxCollider2D>()->SetSize({0.5f, 0.5f});
        go->AddComponent<Food>(&plan);
        // Self stays the food even in the hover cases, where the callback runs on a bin:
        // DestroySelf there means the bin destroys what is being dragged over it.
        plan.self = go;
        plan.other = bins[0];
        script.Press(ScreenOf(-2, 0));
        world.RunFrames(2);
        script.MoveTo(ScreenOf(2, 0));  // leaves the bin for the shelf
        world.RunFrames(2);
        script.MoveTo(ScreenOf(-2, 0));  // and back over the bin
        world.RunFrames(2);
        script.Release(ScreenOf(-2, 0));
        world.RunFrames(2);
    } else {
        auto* go = Engine::GameObject::Create("prop");
        go->SetLayer(kLayer);
        go->GetTransform()->SetPosition({0, 0, 4});
        go->AddComponent<Engine::BoxCollider>()->SetSize({2, 2, 2});
        auto* drag = go->AddComponent<Tablewise::Drag3D>();
        drag->Down += [&plan] { plan.Act(Where::Drag3DDown); };
        drag->Released += [&plan] { plan.Act(Where::Drag3DReleased); };
        plan.self = go;
        plan.other = camera.host->GetGameObject();  // the camera the prop follows the pointer with
        world.RunFrame();
        // ScreenOf holds for the orthographic camera, so the press point over the prop is asked of
        // the camera in use.
        Engine::Vector3 at = camera.host->WorldToScreen(go->GetTransform()->Position());
        script.Press({at.x, at.y});
        world.RunFrames(2);
        script.MoveTo({at.x + 120, at.y + 80});
        world.RunFrames(2);
        script.Release({at.x + 120, at.y + 80});
        world.RunFrames(2);
        // The reference is empty if the plan destroyed the prop. Where the prop outlived its
        // camera, the drag must still have ended with the release.
        if (auto* still = plan.self ? plan.self->GetComponent<Tablewise::Drag3D>() : nullptr) {
            EXPECT_FALSE(still->IsDragging());
        }
    }
    // Zero would mean that the gesture never reached the chosen callback, and the checks below
    // would then prove nothing.
    EXPECT_EQ(plan.fired, 1) << Name(where) << " / " << Name(action);
    if (action != Action::DestroyOther) {
        EXPECT_FALSE(plan.self) << "the dragged object is gone";
    }

    // A second gesture over what is left hears nothing from the dead.
    script.Press(ScreenOf(-2, 0));
    world.RunFrames(2);
    script.Release(ScreenOf(-2, 0));
    world.RunFrames(2);

    // Found by name, because the pointers taken above may point to objects the plan has already
    // destroyed.
    for (Engine::GameObject* go : Engine::AllObjects())
        if (go->Name() == "bin" || go->Name() == "shelf" || go->Name() == "food" || go->Name() == "prop")
            Engine::DestroyImmediate(go);
    world.RunFrames(2);
    // Destroying the other side of a Drag3D gesture takes the camera's objects away, so their
    // number is added back; in the other cases it is 0. A sum above the earlier count means an
    // object was left behind, a sum below it that one too many went.
    const size_t cameraGone = action == Action::DestroyOther && !custom ? cameraObjects : 0;
    EXPECT_EQ(Engine::detail::World::Get().ObjectCount() + cameraGone, around);
}

// Five callbacks by three actions make 15 cases, each named after its pair, such as
// HoverExit_DestroyOther.
INSTANTIATE_TEST_SUITE_P(
    Callbacks, DragReentrancy,
    ::testing::Combine(::testing::Values(Where::Drop, Where::HoverEnter, Where::HoverExit, Where::Drag3DDown,
                                         Where::Drag3DReleased),
                       ::testing::Values(Action::DestroySelf, Action::DestroySelfNow, Action::DestroyOther)),
    [](const auto& info) {
        return std::string(Name(std::get<0>(info.param))) + "_" + Name(std::get<1>(info.param));
    });

}  // namespace
