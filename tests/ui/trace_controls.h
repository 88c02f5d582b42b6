/*
 * Turns each input callback into one text entry made of the control's tag, a dot and the
 * callback's name, plus the frame where an input point is noted. Controls built on the same trace
 * append to one list, so its order is the order of calls across all of them. The classes differ in
 * the control interfaces they combine, which lets a test choose what the input code can find on an
 * object. MakeControl creates the object and connects it to the trace in one step.
 */
#pragma once
// Controls that write every callback they get into a shared trace, for the input tests.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "ui/input/controls.h"

namespace UiTest {

using Trace = std::vector<std::string>;

// The trace belongs to the caller and is written through a plain pointer, so it must not be null
// and must outlive each control that can still get a callback.
class TraceBase : public Engine::Behaviour {
public:
    TraceBase(Trace* trace, std::string tag) : _trace(trace), _tag(std::move(tag)) {}

protected:
    void Note(const std::string& what) { _trace->push_back(_tag + "." + what); }
    // With tag "a" and frame 4, a down becomes "a.Down@4". The frame is the only part of the point
    // that is kept, so expected lists do not depend on positions.
    void Note(const std::string& what, const Vorlane::UI::InputPoint& p) {
        _trace->push_back(_tag + "." + what + "@" + std::to_string(p.Frame));
    }

private:
    Trace* _trace;
    std::string _tag;
};

// Also the base of the detecting, blocking and through controls below. They add interfaces but no
// overrides, so their entries read the same as here.
class HoldControl : public TraceBase, public Vorlane::UI::IHoldable {
public:
    using TraceBase::TraceBase;
    void OnDown(Vorlane::UI::InputPoint p) override { Note("Down", p); }
    void OnHold(Vorlane::UI::InputPoint p) override { Note("Hold", p); }
    void OnRelease(Vorlane::UI::InputPoint p) override { Note("Release", p); }
};

class PressControl : public TraceBase, public Vorlane::UI::IPressable {
public:
    using TraceBase::TraceBase;
    void OnDown(Vorlane::UI::InputPoint p) override { Note("Down", p); }
    void OnUp(Vorlane::UI::InputPoint p) override { Note("Up", p); }
};

class ClickControl : public TraceBase, public Vorlane::UI::IClickable {
public:
    using TraceBase::TraceBase;
    void OnClick() override {
        // Noted before the handler runs, so entries caused by the handler come after the click.
        Note("Click");
        if (onClick) onClick();
    }
    // Optional: while it is empty, a click is only noted.
    std::function<void()> onClick;
};

// Holdable, pressable, clickable and cancelable, like most of the game's buttons.
class FullControl : public TraceBase,
                    public Vorlane::UI::IHoldable,
                    public Vorlane::UI::IPressable,
                    public Vorlane::UI::IClickable,
                    public Vorlane::UI::ICancelable {
public:
    using TraceBase::TraceBase;
    // This one override serves both IHoldable and IPressable, so a down sent through each
    // interface leaves two equal entries. Release and Up still tell the two apart.
    void OnDown(Vorlane::UI::InputPoint p) override { Note("Down", p); }
    void OnHold(Vorlane::UI::InputPoint p) override { Note("Hold", p); }
    void OnRelease(Vorlane::UI::InputPoint p) override { Note("Release", p); }
    void OnUp(Vorlane::UI::InputPoint p) override { Note("Up", p); }
    void OnClick() override {
        Note("Click");
        if (onClick) onClick();
    }
    void OnCancel() override { Note("Cancel"); }
    std::function<void()> onClick;
};

// Holdable, clickable and cancelable (no pressable), so each callback shows once.
class ButtonControl : public TraceBase,
                      public Vorlane::UI::IHoldable,
                      public Vorlane::UI::IClickable,
                      public Vorlane::UI::ICancelable {
public:
    using TraceBase::TraceBase;
    void OnDown(Vorlane::UI::InputPoint p) override { Note("Down", p); }
    void OnHold(Vorlane::UI::InputPoint p) override { Note("Hold", p); }
    void OnRelease(Vorlane::UI::InputPoint p) override { Note("Release", p); }
    void OnClick() override {
        Note("Click");
        if (onClick) onClick();
    }
    void OnCancel() override { Note("Cancel"); }
    std::function<void()> onClick;
};

// A holdable control that also receives the downs of the controls below it.
class DetectingHold : public HoldControl, public Vorlane::UI::IChildControlDetectable {
public:
    using HoldControl::HoldControl;
};

// A detecting holdable control that ends the search for further detecting ancestors.
class BlockingHold : public HoldControl,
                     public Vorlane::UI::IChildControlDetectable,
                     public Vorlane::UI::IParentControlDetectionBlocker {
public:
    using HoldControl::HoldControl;
};

class ThroughHold : public HoldControl, public Vorlane::UI::IThrough {
public:
    using HoldControl::HoldControl;
};

// Hover entries carry neither the point nor a frame, so a pointer that moves within the control
// just repeats the same "Over" entry.
class HoverControl : public TraceBase, public Vorlane::UI::IHoverable, public Vorlane::UI::IScrollable {
public:
    using TraceBase::TraceBase;
    void OnHoverEnter(Engine::Vector2 p) override { Note("Enter"); }
    void OnHoverOver(Engine::Vector2 p) override { Note("Over"); }
    void OnHoverExit() override { Note("Exit"); }
    // Only the vertical part of the scroll is written; a purely horizontal one shows up with the
    // value of y, not of x.
    void OnScroll(Engine::Vector2 d) override { Note("Scroll" + Engine::Format("({0})", d.y)); }
};

// A control that is not a behaviour: the pipeline refuses it.
class PlainControl : public Engine::Component, public Vorlane::UI::IHoldable {
public:
    // The bodies are empty and there is no trace constructor, so MakeControl cannot build this
    // class; it has to be added to an object directly.
    void OnDown(Vorlane::UI::InputPoint) override {}
    void OnHold(Vorlane::UI::InputPoint) override {}
    void OnRelease(Vorlane::UI::InputPoint) override {}
};

// The name serves both as object name and as trace tag, so controls sharing a trace need different
// names to be told apart. The trace is passed on by address, not copied.
template <class T>
T* MakeControl(Trace& trace, const std::string& name, Engine::Transform* parent = nullptr) {
    auto* go = Engine::GameObject::Create(name, parent);
    return go->AddComponent<T>(&trace, name);
}

}  // namespace UiTest
