// Drag elements: following the pointer, hover calls on the targets under them, drops and cancels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls/pointer_fixture.h"
#include "engine/core/game_object.h"
#include "ui/controls/drag_element.h"

using namespace Vorlane::UI;
using namespace UiTest;
using ::testing::ElementsAre;

namespace {

using Trace = std::vector<std::string>;

// A drop target that writes each call to a trace shared with the piece, so the tests can check the
// order of calls across objects. The accepts flag only sets what Adopt returns; a refused drop is
// recorded too.
class Target : public Engine::Behaviour, public IDataDropContainer<int> {
public:
    Target(Trace* trace, std::string name, bool accepts = true)
        : _trace(trace), _name(std::move(name)), _accepts(accepts) {}
    void OnHoverEnter() override { _trace->push_back(_name + ".Enter"); }
    void OnHoverOver() override { _trace->push_back(_name + ".Over"); }
    void OnHoverExit() override { _trace->push_back(_name + ".Exit"); }
    bool Adopt(int data) override {
        _trace->push_back(_name + ".Adopt(" + std::to_string(data) + ")");
        return _accepts;
    }

private:
    Trace* _trace;
    std::string _name;
    bool _accepts;
};

class Piece : public DataDragElement<int> {
public:
    explicit Piece(Trace* trace) : _trace(trace) {}
    // Recorded before the base call, so "Cancel" stands in the trace ahead of anything the base
    // class sets off.
    void OnCancel() override {
        _trace->push_back("Cancel");
        DataDragElement<int>::OnCancel();
    }
    bool MovedX() const { return IsHorizontalMoved(); }
    bool DraggedY() const { return IsVerticalTouchDragged(); }
    bool Pressed() const { return IsPressed; }
    bool selected = true;

protected:
    // Lets a test switch selection off through the public field, which must happen before the
    // press it is meant to affect.
    bool IsSelected() override { return selected; }
    void OnSetData(const int& data) override { _trace->push_back("Data(" + std::to_string(data) + ")"); }
    // A null pointer stays null through the cast, so a release over nothing and a hoverable that
    // takes no int both end as "Dropped(null)".
    void OnDroppedOver(IDragItemHoverable* hoverable) override {
        auto* target = dynamic_cast<IDataDropContainer<int>*>(hoverable);
        if (!target) {
            _trace->push_back("Dropped(null)");
            return;
        }
        bool taken = target->Adopt(Data());
        _trace->push_back(taken ? "Taken" : "Refused");
    }

private:
    Trace* _trace;
};

// A piece at the origin in front of two targets, A at (0, 2) and B at (2, 2).
struct DragRig : PointerFixture {
    DragRig() {
        piece = Object("piece", {0, 0, -1}, {0.5f, 0.5f},
                       [&](Engine::GameObject* go) { go->AddComponent<Piece>(&trace); })
                    ->GetComponent<Piece>();
        piece->Down += [this] { trace.push_back("Down"); };
        Object("A", {0, 2, 0}, {1, 1}, [&](Engine::GameObject* go) { go->AddComponent<Target>(&trace, "A"); });
        Object("B", {2, 2, 0}, {1, 1},
               [&](Engine::GameObject* go) { go->AddComponent<Target>(&trace, "B", false); });
        // SetData records "Data(7)"; the trace is cleared after it, so each test starts with an
        // empty one.
        piece->SetData(7);
        trace.clear();
    }
    Piece* piece = nullptr;
    Trace trace;
};

TEST(DragElementTest, FollowsThePointerAndMovesFromOneTargetToAnotherInOneSample) {
    DragRig rig;
    // Pressed off centre on purpose: the piece then sits exactly at (0, 2), so its centre goes to
    // the pointer and the grab offset of 0.1 is not kept.
    rig.Press({0.1f, 0});
    rig.Move({0, 2});
    EXPECT_EQ(rig.piece->Position(), Engine::Vector3(0, 2, -1));  // its own z is kept
    rig.Move({2, 2});
    rig.Release();
    // A is left before B is entered, and B gets its Exit after the drop, even though it refused
    // the data.
    EXPECT_THAT(rig.trace, ElementsAre("Down", "A.Enter", "A.Over", "A.Exit", "B.Enter", "B.Over", "B.Adopt(7)",
                                       "Refused", "B.Exit"));
    EXPECT_TRUE(rig.piece->MovedX());
    EXPECT_TRUE(rig.piece->DraggedY());
    EXPECT_FALSE(rig.piece->Pressed());
}

TEST(DragElementTest, ReleasedOverNothingDropsOnNull) {
    DragRig rig;
    rig.Press({0, 0});
    rig.Move({0, 2});
    // A second sample at the same point gives another Over but no new Enter.
    rig.Move({0, 2});
    rig.Move({-3, -3});
    rig.Release();
    EXPECT_THAT(rig.trace, ElementsAre("Down", "A.Enter", "A.Over", "A.Over", "A.Exit", "Dropped(null)"));
}

TEST(DragElementTest, ACancelLeavesTheTargetThenTheReleaseDropsOnNull) {
    DragRig rig;
    rig.Press({0, 0});
    rig.Move({0, 2});
    // No Release is called here: the frame after the focus is lost brings both the cancel and the
    // drop. The drop gets null although the pointer was last over A.
    rig.Script().LoseFocus();
    rig.world.RunFrame();
    EXPECT_THAT(rig.trace, ElementsAre("Down", "A.Enter", "A.Over", "Cancel", "A.Exit", "Dropped(null)"));
}

TEST(DragElementTest, ATargetDestroyedDuringTheDragIsNotCalled) {
    DragRig rig;
    rig.Press({0, 0});
    rig.Move({0, 2});
    // The piece now covers y from 1.75 to 2.25 and A from 1.5 to 2.5, so a probe at 2.4 finds A
    // and not the piece in front of it.
    auto* a = Engine::Physics2D::ColliderAt({0, 2.4f})->GetGameObject();
    Engine::DestroyImmediate(a);
    rig.Move({-3, -3});
    rig.Release();
    EXPECT_THAT(rig.trace, ElementsAre("Down", "A.Enter", "A.Over", "Dropped(null)"));
}

TEST(DragElementTest, AnUnselectedElementStaysAndLooksForNoTarget) {
    DragRig rig;
    rig.piece->selected = false;
    rig.Press({0, 0});
    rig.Move({0, 2});
    rig.Move({0, 2});
    rig.Release();
    EXPECT_EQ(rig.piece->Position(), Engine::Vector3(0, 0, -1));
    // The press and the drop still arrive; only the movement and the hover calls are left out, so
    // the drop gets null even with the pointer over A.
    EXPECT_THAT(rig.trace, ElementsAre("Down", "Dropped(null)"));
    EXPECT_FALSE(rig.piece->DraggedY());
}

}  // namespace
