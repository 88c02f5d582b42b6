// The gesture dispatcher fed with hand-made samples: which control gets which callback, in which order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "ui/exceptions.h"
#include "ui/input/input_point_handler.h"
#include "ui/trace_controls.h"

using namespace Vorlane::UI;
using namespace UiTest;
using Core::ClickableHandler;
using Core::HoldableHandler;
using Core::PressableHandler;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Feeds samples straight into the point handler, with no camera or raycast. The processors are
// registered as held, pressed, clicked, and the expected traces depend on that order.
class Dispatcher : public ::testing::Test {
protected:
    Dispatcher() {
        handler.AddProcessor<IHoldable, HoldableHandler>();
        handler.AddProcessor<IPressable, PressableHandler>();
        handler.AddProcessor<IClickable, ClickableHandler>();
    }

    // Only the frame number is set; the trace prints it after the @, which shows the sample a
    // callback was given.
    static InputPoint At(int frame) {
        InputPoint p;
        p.Frame = frame;
        return p;
    }
    // The controls are added in the order listed, which is the order the handler serves them in.
    static RawInputData Raw(std::initializer_list<IControl*> controls, int frame) {
        ControlSet set;
        for (IControl* c : controls) set.Add(c);
        return RawInputData(set, At(frame));
    }
    void Down(std::initializer_list<IControl*> over, int frame) { handler.DownHandling(Raw(over, frame)); }
    void Pressed(std::initializer_list<IControl*> over, int frame) {
        handler.PressedHandling(Raw(over, frame));
    }
    // As the input manager does: the up pass, then the end of the gesture.
    void Up(std::initializer_list<IControl*> over, int frame) {
        handler.UpHandling(Raw(over, frame));
        handler.Clear();
    }

    Engine::Testing::TestWorld world;
    Trace trace;
    // Declared last, so it is destroyed before the trace and the world it works with.
    Core::InputPointHandler handler;
};

TEST_F(Dispatcher, TapOnAButtonHoldsReleasesThenClicks) {
    auto* b = MakeControl<ButtonControl>(trace, "b");
    Down({b}, 1);
    Pressed({b}, 2);
    Pressed({b}, 3);
    Up({b}, 4);
    // Each pressed sample gives one hold, while the up sample gives a release and no further hold.
    // The release precedes the click because the held processor was registered first.
    EXPECT_THAT(trace, ElementsAre("b.Down@1", "b.Hold@2", "b.Hold@3", "b.Release@4", "b.Click"));
    EXPECT_FALSE(handler.HasGesture());
}

TEST_F(Dispatcher, CallbacksOfOneControlFollowTheProcessorOrder) {
    // Held, pressed, clicked: a control that is all three gets OnDown from the held and the pressed
    // handler (one method serves both interfaces), and OnRelease before OnUp before OnClick.
    auto* f = MakeControl<FullControl>(trace, "f");
    Down({f}, 1);
    Up({f}, 2);
    // There was no pressed sample between down and up, so OnHold is absent.
    EXPECT_THAT(trace, ElementsAre("f.Down@1", "f.Down@1", "f.Release@2", "f.Up@2", "f.Click"));
}

TEST_F(Dispatcher, OneFrameClickNeedsTheSwitch) {
    auto* b = MakeControl<ButtonControl>(trace, "b");
    Down({b}, 5);
    Pressed({b}, 5);
    Up({b}, 5);
    // The down and the up carry the same frame, 5, so the click is withheld; holding and releasing
    // are not affected.
    EXPECT_THAT(trace, ElementsAre("b.Down@5", "b.Hold@5", "b.Release@5"));
}

// Stands outside the fixture so that the config entry can be stored before the handler and its
// processor are made. The fixture makes both before a test body runs.
TEST(DispatcherConfig, OneFrameClickWithTheSwitchOn) {
    Engine::Testing::TestWorld world;
    Engine::Resources::SetJson("DataAssets/Config", {{"_allowOneFrameClick", true}});
    Trace trace;
    Core::InputPointHandler handler;
    handler.AddProcessor<IClickable, ClickableHandler>();
    auto* c = MakeControl<ClickControl>(trace, "c");
    ControlSet set;
    set.Add(c);
    InputPoint p;
    p.Frame = 3;
    handler.DownHandling(RawInputData(set, p));
    handler.UpHandling(RawInputData(set, p));
    EXPECT_THAT(trace, ElementsAre("c.Click"));
}

TEST_F(Dispatcher, DragOffAndBackOnAPressable) {
    auto* p = MakeControl<PressControl>(trace, "p");
    auto* c = MakeControl<ClickControl>(trace, "c");
    Down({p}, 1);
    Pressed({p}, 2);  // still over
    Pressed({}, 3);   // left
    Pressed({}, 4);
    Pressed({p}, 5);  // back
    Pressed({p}, 6);
    Up({}, 7);  // released elsewhere
    // Leaving the control counts as an up at the first sample off it, frame 3, and coming back as
    // a new down at frame 5. Frames 4 and 6 change nothing. The final up at 7 arrives although the
    // pointer is elsewhere, because the control was still down.
    EXPECT_THAT(trace, ElementsAre("p.Down@1", "p.Up@3", "p.Down@5", "p.Up@7"));

    // Off and back on a clickable: the release over it still clicks, a release elsewhere does not.
    trace.clear();
    Down({c}, 10);
    Pressed({}, 11);
    Pressed({c}, 12);
    Up({c}, 13);
    Down({c}, 20);
    Pressed({}, 21);
    Up({}, 22);
    // One click from two gestures: the first ends over c at frame 13, the second ends off it at
    // frame 22.
    EXPECT_THAT(trace, ElementsAre("c.Click"));
}

TEST_F(Dispatcher, HoldAndReleaseComeWhereverThePointerIs) {
    auto* h = MakeControl<HoldControl>(trace, "h");
    auto* other = MakeControl<HoldControl>(trace, "other");
    Down({h}, 1);
    Pressed({}, 2);
    Pressed({other}, 3);
    Up({other}, 4);
    // The receivers are fixed at the down. The control named other comes under the pointer only
    // later, so it gets neither a hold nor a release.
    EXPECT_THAT(trace, ElementsAre("h.Down@1", "h.Hold@2", "h.Hold@3", "h.Release@4"));
}

TEST_F(Dispatcher, CancelTellsCancelablesThenReleasesAtTheLastPressedSample) {
    auto* b = MakeControl<ButtonControl>(trace, "b");
    auto* p = MakeControl<PressControl>(trace, "p");
    Down({b, p}, 1);
    Pressed({b, p}, 2);
    Pressed({b, p}, 3);
    handler.Cancel();
    // A cancel has no sample of its own, so the release and the up carry frame 3, the last pressed
    // one. The cancel callback comes before them, and no click follows.
    EXPECT_THAT(trace, ElementsAre("b.Down@1", "p.Down@1", "b.Hold@2", "b.Hold@3", "b.Cancel", "b.Release@3",
                                   "p.Up@3"));
    EXPECT_FALSE(handler.HasGesture());
    // The gesture is over: later samples reach nobody.
    trace.clear();
    Pressed({b}, 4);
    Up({b}, 5);
    EXPECT_THAT(trace, IsEmpty());
}

TEST_F(Dispatcher, EnabledIsTestedOnlyAtTheDown) {
    auto* b = MakeControl<ButtonControl>(trace, "b");
    auto* off = MakeControl<ButtonControl>(trace, "off");
    off->SetEnabled(false);
    // The disabled control is left out of the gesture as a whole, even though it is listed in each
    // later sample.
    Down({b, off}, 1);
    b->SetEnabled(false);  // disabled during the gesture: still served until it ends
    Pressed({b, off}, 2);
    Up({b, off}, 3);
    EXPECT_THAT(trace, ElementsAre("b.Down@1", "b.Hold@2", "b.Release@3", "b.Click"));
}

TEST_F(Dispatcher, AClickThatOpensAPopupGivesASecondRelease) {
    // The popup's open start cancels inside the up pass: the clicked control is released again with
    // the last pressed sample, and the handlers later in the pass have been reset.
    auto* b = MakeControl<ButtonControl>(trace, "b");
    auto* later = MakeControl<ButtonControl>(trace, "later");
    // The hook runs inside b's click, while the up pass still has the other button to serve.
    b->onClick = [this] { handler.Cancel(); };
    Down({b, later}, 1);
    Pressed({b, later}, 2);
    Up({b, later}, 3);
    // The pass finishes one control before it turns to the next, so b has released and clicked
    // before anything reaches later. After the cancel, later gets its release with frame 2 but
    // neither a release with frame 3 nor a click.
    EXPECT_THAT(trace, ElementsAre("b.Down@1", "later.Down@1", "b.Hold@2", "later.Hold@2", "b.Release@3",
                                   "b.Click", "b.Cancel", "later.Cancel", "b.Release@2", "later.Release@2"));
}

TEST_F(Dispatcher, ACancelDuringThePressedPassEndsThePass) {
    struct Canceller : HoldControl {
        using HoldControl::HoldControl;
        Core::InputPointHandler* handler = nullptr;
        // The hold is traced first and the gesture then cleared from within the callback. Clear is
        // silent, unlike Cancel: it sends no cancel and no release.
        void OnHold(InputPoint p) override {
            HoldControl::OnHold(p);
            handler->Clear();
        }
    };
    auto* second = MakeControl<HoldControl>(trace, "second");
    auto* c = MakeControl<Canceller>(trace, "c");
    c->handler = &handler;
    Down({c, second}, 5);
    Pressed({c, second}, 6);
    // The second control was due in the same pass but gets no hold, since its handler was reset
    // before its turn.
    EXPECT_THAT(trace, ElementsAre("c.Down@5", "second.Down@5", "c.Hold@6"));
}

TEST_F(Dispatcher, DetectingAncestorsReceiveTheDownInOrder) {
    // handle -> slider -> list, all detecting their children: handle, slider, list in this order.
    auto* list = MakeControl<DetectingHold>(trace, "list");
    auto* slider = MakeControl<DetectingHold>(trace, "slider", list->GetTransform());
    auto* handle = MakeControl<HoldControl>(trace, "handle", slider->GetTransform());
    Down({handle}, 1);
    // Only the handle was under the pointer; the slider and the list were found by walking up its
    // transform parents.
    EXPECT_THAT(trace, ElementsAre("handle.Down@1", "slider.Down@1", "list.Down@1"));

    // A blocker between them ends the search; a disabled ancestor is passed over.
    handler.Clear();
    trace.clear();
    auto* top = MakeControl<DetectingHold>(trace, "top");
    auto* blocker = MakeControl<BlockingHold>(trace, "blocker", top->GetTransform());
    auto* off = MakeControl<DetectingHold>(trace, "off", blocker->GetTransform());
    off->SetEnabled(false);
    auto* leaf = MakeControl<HoldControl>(trace, "leaf", off->GetTransform());
    Down({leaf}, 2);
    // The walk passes the disabled one and stops at the blocker, which still receives the down
    // itself. The top control is beyond it and gets nothing.
    EXPECT_THAT(trace, ElementsAre("leaf.Down@2", "blocker.Down@2"));
}

TEST_F(Dispatcher, AControlReachedTwiceGetsEveryCallbackTwice) {
    auto* parent = MakeControl<DetectingHold>(trace, "parent");
    auto* a = MakeControl<HoldControl>(trace, "a", parent->GetTransform());
    auto* b = MakeControl<HoldControl>(trace, "b", parent->GetTransform());
    Down({a, b}, 1);
    Pressed({a, b}, 2);
    Up({a, b}, 3);
    // The parent is collected once through a and once through b. Its two downs come right after
    // the child that led to it, whereas in the later passes its entries are grouped at the place
    // where it was first reached.
    EXPECT_THAT(trace, ElementsAre("a.Down@1", "parent.Down@1", "b.Down@1", "parent.Down@1", "a.Hold@2",
                                   "parent.Hold@2", "parent.Hold@2", "b.Hold@2", "a.Release@3",
                                   "parent.Release@3", "parent.Release@3", "b.Release@3"));
}

TEST_F(Dispatcher, AClickableThatMovesDoesNotClick) {
    struct Case {
        Engine::Vector3 move;
        bool clicks;
    };
    // The limit is tested on x and y separately, not as a distance: (0.5, 0.5) is about 0.71 away
    // and still clicks, while 0.51 on x alone does not. Exactly 0.5 is allowed, and movement in z
    // does not count.
    for (Case k : {Case{{0.5f, 0.5f, 0}, true}, Case{{0.51f, 0, 0}, false}, Case{{0, -0.6f, 0}, false},
                   Case{{0, 0, 3}, true}}) {
        // A separate trace for each case keeps the click count to that case's own control.
        Trace t;
        auto* c = MakeControl<ClickControl>(t, "c");
        Down({c}, 1);
        c->GetTransform()->SetPosition(k.move);
        Pressed({c}, 2);
        c->GetTransform()->SetPosition({0, 0, 0});  // back in place, but the drag was seen
        Up({c}, 3);
        EXPECT_EQ(t.size(), k.clicks ? 1u : 0u) << Engine::ToString(k.move);
    }
}

TEST_F(Dispatcher, ProcessorsRefuseDuplicatesAndCanBeSwitchedOff) {
    // The second registration of a type is dropped with a warning, so the count stays at 3 and
    // callbacks are not doubled.
    handler.AddProcessor<IHoldable, HoldableHandler>();
    EXPECT_TRUE(
        world.Log().Contains(Engine::LogLevel::Warning,
                             "[InputHandler] Processor for type Vorlane::UI::IHoldable already exists."));
    EXPECT_EQ(handler.ProcessorCount(), 3);
    // Asking about a type that was never registered throws rather than answering false. The call
    // is repeated below to read the message.
    EXPECT_THROW(handler.IsActiveProcessor<ICancelable>(), Vorlane::MissingComponentException);
    try {
        handler.IsActiveProcessor<ICancelable>();
    } catch (const Vorlane::MissingComponentException& e) {
        EXPECT_STREQ(e.what(), "Processor for type Vorlane::UI::ICancelable not found.");
    }

    // Switched off mid-gesture: its handlers are reset and call nothing more.
    auto* b = MakeControl<ButtonControl>(trace, "b");
    Down({b}, 1);
    // Switching the processor off sends no release for the hold in progress, so the trace has
    // nothing from it after the down. The clickable processor is independent and still clicks.
    handler.ActiveProcessor<IHoldable>(false);
    EXPECT_FALSE(handler.IsActiveProcessor<IHoldable>());
    Pressed({b}, 2);
    Up({b}, 3);
    EXPECT_THAT(trace, ElementsAre("b.Down@1", "b.Click"));
    // While off, a new gesture gets no held handler.
    trace.clear();
    Down({b}, 4);
    Up({b}, 5);
    EXPECT_THAT(trace, ElementsAre("b.Click"));
}

TEST_F(Dispatcher, AControlThatIsNotABehaviourIsRefused) {
    auto* go = Engine::GameObject::Create("plain");
    auto* plain = go->AddComponent<PlainControl>();
    // A control must also be a behaviour to take part in a gesture; the down pass refuses one that
    // is not.
    EXPECT_THROW(Down({plain}, 1), Vorlane::InvalidCastException);
}

TEST_F(Dispatcher, ADestroyedControlGetsNothingMore) {
    auto* h = MakeControl<HoldControl>(trace, "h");
    auto* p = MakeControl<PressControl>(trace, "p");
    Down({h, p}, 1);
    // The control vanishes between two passes while the gesture still refers to it. It gets no
    // hold and no release, and the other control's gesture goes on to its up.
    Engine::DestroyImmediate(h->GetGameObject());
    Pressed({p}, 2);
    Up({p}, 3);
    EXPECT_THAT(trace, ElementsAre("h.Down@1", "p.Down@1", "p.Up@3"));
}

// A button (holdable, clickable, cancelable) that may also detect its children, with a hook on its
// down and its click.
class HookButton : public ButtonControl, public IChildControlDetectable {
public:
    using ButtonControl::ButtonControl;
    // The base runs first so that the down is traced before the hook can destroy the button.
    void OnDown(InputPoint p) override {
        ButtonControl::OnDown(p);
        if (onDown) onDown();
    }
    std::function<void()> onDown;
};

TEST_F(Dispatcher, ControlsDestroyedByTheCallbacksOfAPassAreSkipped) {
    // Each callback destroys a control the pass has not finished with; the pass goes on with what
    // is left and never touches the destroyed control again. The parent detects both children, so
    // it is reached twice and released twice.
    struct Case {
        const char* name;
        // Given the collected control a, the collected control b and a's detecting parent.
        std::function<void(HookButton* a, HookButton* b, HookButton* parent)> arm;
        std::vector<std::string> expected;
    };
    // Destroys the whole object together with its children, so destroying the parent also removes
    // a and b.
    auto destroy = [](Engine::Component* c) { Engine::DestroyImmediate(c->GetGameObject()); };
    // The parent gets downs and releases but no click, although it is a clickable button itself:
    // detecting a child's down does not make it clicked. In the first case b is gone before its
    // turn, so the parent is reached only through a and is released once instead of twice.
    const std::vector<Case> cases{
        {"a's down destroys b, collected after it",
         [&](HookButton* a, HookButton* b, HookButton*) { a->onDown = [=] { destroy(b); }; },
         {"a.Down@1", "parent.Down@1", "a.Release@2", "a.Click", "parent.Release@2"}},
        {"a's down destroys a itself: its detecting parent still gets the down",
         [&](HookButton* a, HookButton*, HookButton*) { a->onDown = [=] { destroy(a); }; },
         {"a.Down@1", "parent.Down@1", "b.Down@1", "parent.Down@1", "parent.Release@2", "parent.Release@2",
          "b.Release@2", "b.Click"}},
        {"a's down destroys its detecting parent, and with it a and b",
         [&](HookButton* a, HookButton*, HookButton* parent) { a->onDown = [=] { destroy(parent); }; },
         {"a.Down@1"}},
        {"a's click destroys a itself",
         [&](HookButton* a, HookButton*, HookButton*) { a->onClick = [=] { destroy(a); }; },
         {"a.Down@1", "parent.Down@1", "b.Down@1", "parent.Down@1", "a.Release@2", "a.Click",
          "parent.Release@2", "parent.Release@2", "b.Release@2", "b.Click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        auto* parent = MakeControl<HookButton>(trace, "parent");
        auto* a = MakeControl<HookButton>(trace, "a", parent->GetTransform());
        auto* b = MakeControl<HookButton>(trace, "b", parent->GetTransform());
        // The hooks copy the pointers they need, since the parameters of arm no longer exist when
        // a callback fires.
        c.arm(a, b, parent);
        ControlSet set;
        for (IControl* control : std::initializer_list<IControl*>{a, b}) set.Add(control);
        handler.DownHandling(RawInputData(set, At(1)));
        handler.UpHandling(RawInputData(set, At(2)));
        handler.Clear();
        EXPECT_EQ(trace, c.expected);
        // The parent is looked up by name because a case may have destroyed it, which leaves the
        // local pointer unusable. Removing what is left keeps one case's objects out of the next.
        if (Engine::GameObject* left = Engine::FindObject("parent")) Engine::DestroyImmediate(left);
    }
}

TEST_F(Dispatcher, AControlDestroyedByItsOwnHoverCallbackGetsNothingMore) {
    struct Hooked : HoverControl {
        using HoverControl::HoverControl;
        // As in the button above, the base call comes first so that the callback is traced before
        // its hook destroys something.
        void OnScroll(Engine::Vector2 d) override {
            HoverControl::OnScroll(d);
            if (onScroll) onScroll();
        }
        void OnHoverEnter(Engine::Vector2 p) override {
            HoverControl::OnHoverEnter(p);
            if (onEnter) onEnter();
        }
        std::function<void()> onScroll, onEnter;
    };
    Core::InputHoverHandler hover;
    auto* a = MakeControl<Hooked>(trace, "a");
    auto* b = MakeControl<Hooked>(trace, "b");
    auto* c = MakeControl<Hooked>(trace, "c");
    // Scroll comes before enter, so a is gone before it could be entered. Entering b then destroys
    // c before c has had its turn in the same pass.
    a->onScroll = [a] { Engine::DestroyImmediate(a->GetGameObject()); };
    b->onEnter = [c] { Engine::DestroyImmediate(c->GetGameObject()); };
    ControlSet set;
    for (IControl* control : std::initializer_list<IControl*>{a, b, c}) set.Add(control);
    hover.Process(RawHoverInputData(set, InputHover(InputPoint(), {0, 0})));
    // An empty sample makes the handler send exits to what it still holds as hovered; only b is
    // left to receive one.
    hover.Process(RawHoverInputData(ControlSet(), InputHover(InputPoint(), {0, 0})));
    EXPECT_THAT(trace, ElementsAre("a.Scroll(0)", "b.Scroll(0)", "b.Enter", "b.Over", "b.Exit"));
}

TEST_F(Dispatcher, ADisabledControlStillPassesTheDownToItsDetectingParents) {
    auto* parent = MakeControl<DetectingHold>(trace, "parent");
    auto* blocker = MakeControl<BlockingHold>(trace, "blocker", parent->GetTransform());
    auto* child = MakeControl<HoldControl>(trace, "child", blocker->GetTransform());
    child->SetEnabled(false);
    blocker->SetEnabled(false);  // a disabled blocker does not end the walk either
    Down({child}, 1);
    Up({child}, 2);
    // The disabled child gets no callbacks of its own, but the walk still starts from it. The
    // parent it finds is served until the release like a control that was hit directly.
    EXPECT_THAT(trace, ElementsAre("parent.Down@1", "parent.Release@2"));
}

TEST_F(Dispatcher, HoverEntersOnceAndExitsWhenLeft) {
    Core::InputHoverHandler hover;
    auto* a = MakeControl<HoverControl>(trace, "a");
    auto* b = MakeControl<HoverControl>(trace, "b");
    // The wheel value is the y part of the scroll, and the trace prints it in brackets.
    auto sample = [&](std::initializer_list<IControl*> over, float wheel) {
        ControlSet set;
        for (IControl* c : over) set.Add(c);
        hover.Process(RawHoverInputData(set, InputHover(InputPoint(), {0, wheel})));
    };
    sample({a}, 0);
    sample({a, b}, 1);
    sample({b}, 0);
    sample({}, 0);
    // For a control under the pointer each sample gives a scroll, even of 0, and an over; the
    // enter comes only in the first. In the third sample a's exit follows b's callbacks, so
    // leaving is handled after the controls still under the pointer.
    EXPECT_THAT(trace, ElementsAre("a.Scroll(0)", "a.Enter", "a.Over", "a.Scroll(1)", "a.Over", "b.Scroll(1)",
                                   "b.Enter", "b.Over", "b.Scroll(0)", "b.Over", "a.Exit", "b.Exit"));
}

TEST(RaycastResultTest, ThroughControlsLetThePointerReachTheColliderBehind) {
    Engine::Testing::TestWorld world;
    Trace trace;
    auto* front = MakeControl<ThroughHold>(trace, "front");
    auto* back = MakeControl<HoldControl>(trace, "back");
    // A second control on the same object shows that the controls of one collider are collected
    // together, in the order they were added.
    auto* backSecond = back->GetGameObject()->AddComponent<PressControl>(&trace, "back2");
    auto* third = MakeControl<HoldControl>(trace, "third");
    Engine::GameObject* bare = Engine::GameObject::Create("bare");

    // The list runs from front to back. The first object lets the pointer through and the second
    // does not, so the third is never reached: one control from the front and two from the back
    // give 3.
    std::vector<Engine::GameObject*> objects{front->GetGameObject(), back->GetGameObject(),
                                             third->GetGameObject()};
    RaycastResult through(objects, {1, 2, 3});
    EXPECT_TRUE(through.IsValid);
    ASSERT_EQ(through.Controls.Count(), 3);
    EXPECT_EQ(through.Controls[0], static_cast<IControl*>(front));
    EXPECT_EQ(through.Controls[1], static_cast<IControl*>(back));
    EXPECT_EQ(through.Controls[2], static_cast<IControl*>(backSecond));
    EXPECT_EQ(through.WorldPosition, Engine::Vector3(1, 2, 3));

    std::vector<Engine::GameObject*> plain{back->GetGameObject(), third->GetGameObject()};
    EXPECT_EQ(RaycastResult(plain, {}).Controls.Count(), 2);

    // A collider without controls in front hides everything behind it, and the result is still valid.
    std::vector<Engine::GameObject*> blocked{bare, front->GetGameObject()};
    RaycastResult hidden(blocked, {});
    EXPECT_TRUE(hidden.IsValid);
    EXPECT_TRUE(hidden.Controls.Empty());
    // Validity says whether something was hit, not whether a control was found, so only the empty
    // result is invalid.
    EXPECT_FALSE(RaycastResult::Empty().IsValid);
}

}  // namespace
