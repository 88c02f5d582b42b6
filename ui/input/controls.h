#pragma once
// The control interfaces: what a component implements to receive the followed pointer. Every control
// must be an engine behaviour; it counts as enabled while that behaviour is enabled.
#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/game_object.h"
#include "ui/input/touch_state.h"

namespace Vorlane::UI {

class IControl {
public:
    virtual ~IControl() = default;
};

// Follows a gesture that began on it, wherever the pointer goes.
class IHoldable : public virtual IControl {
public:
    virtual void OnDown(InputPoint point) = 0;
    virtual void OnHold(InputPoint point) = 0;
    virtual void OnRelease(InputPoint point) = 0;
};

// Pressed while the pointer is down over it.
class IPressable : public virtual IControl {
public:
    virtual void OnDown(InputPoint point) = 0;
    virtual void OnUp(InputPoint point) = 0;
};

// A completed tap.
class IClickable : public virtual IControl {
public:
    virtual void OnClick() = 0;
};

// Told when its gesture is cancelled, before the release callbacks of that cancel.
class ICancelable : public virtual IControl {
public:
    virtual void OnCancel() = 0;
};

// An enabled one on an ancestor object also receives the down of the controls below it.
class IChildControlDetectable : public virtual IControl {};

// The search for detecting ancestors stops at it.
class IParentControlDetectionBlocker : public virtual IControl {};

// Mouse hover.
class IHoverable : public virtual IControl {
public:
    virtual void OnHoverEnter(Engine::Vector2 position) = 0;
    virtual void OnHoverOver(Engine::Vector2 position) = 0;
    virtual void OnHoverExit() = 0;
};

// Mouse wheel over it.
class IScrollable : public virtual IControl {
public:
    virtual void OnScroll(Engine::Vector2 scrollDelta) = 0;
};

// Declared for controls; the pipeline never calls it.
class IContextClickable : public virtual IControl {
public:
    virtual void OnContextClick() = 0;
};

// A collider whose controls include one lets the ray go on to the collider behind it.
class IThrough {
public:
    virtual ~IThrough() = default;
};

// A drop target under a dragged element; the drag elements call it, not the pipeline.
class IDragItemHoverable {
public:
    virtual ~IDragItemHoverable() = default;
    virtual void OnHoverEnter() = 0;
    virtual void OnHoverOver() = 0;
    virtual void OnHoverExit() = 0;
};

// A control kept beyond the current call: it reads as null once its behaviour is destroyed.
template <class T>
class ControlRef {
public:
    ControlRef() = default;
    ControlRef(std::nullptr_t) {}
    explicit ControlRef(T* control) : _control(control) {
        if (auto* object = dynamic_cast<Engine::Object*>(control)) _life = object->Life();
        if constexpr (std::is_base_of_v<IControl, T>) _identity = control;
    }
    T* Get() const { return _control && (!_life || _life->alive) ? _control : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // The raw addresses, for identity even after the control is gone (never dereferenced).
    T* Address() const { return _control; }
    IControl* Identity() const { return _identity; }
    // The same control, told apart from a later one built at a freed address.
    bool SameAs(const ControlRef& other) const { return _control == other._control && _life == other._life; }
    void Reset() {
        _control = nullptr;
        _identity = nullptr;
        _life.reset();
    }

private:
    T* _control = nullptr;
    IControl* _identity = nullptr;
    std::shared_ptr<Engine::LifeBlock> _life;
};

// A set of controls that keeps the order in which they were added. It remembers each control's
// life, so a pass whose callbacks destroy controls of the set can skip them.
class ControlSet {
public:
    using const_iterator = std::vector<IControl*>::const_iterator;

    // False when the control is already in the set.
    bool Add(IControl* control) {
        if (!control || Contains(control)) return false;
        _items.push_back(control);
        _refs.emplace_back(control);
        return true;
    }
    bool Remove(IControl* control) {
        auto it = std::find(_items.begin(), _items.end(), control);
        if (it == _items.end()) return false;
        _refs.erase(_refs.begin() + (it - _items.begin()));
        _items.erase(it);
        return true;
    }
    bool Contains(const IControl* control) const {
        return control && std::find(_items.begin(), _items.end(), control) != _items.end();
    }
    int Count() const { return static_cast<int>(_items.size()); }
    bool Empty() const { return _items.empty(); }
    void Clear() {
        _items.clear();
        _refs.clear();
    }
    const_iterator begin() const { return _items.begin(); }
    const_iterator end() const { return _items.end(); }
    IControl* operator[](int index) const { return _items[static_cast<size_t>(index)]; }
    // The control at `index`, reading as null once it is destroyed.
    const ControlRef<IControl>& RefAt(int index) const { return _refs[static_cast<size_t>(index)]; }

private:
    std::vector<IControl*> _items;
    std::vector<ControlRef<IControl>> _refs;
};

namespace ControlExtensions {
// The control as a scene behaviour; a control that is not one throws InvalidCastException.
Engine::Behaviour* GetComponent(const IControl* control);
// The behaviour's enabled flag; the object's active state is not consulted.
bool IsEnabled(const IControl* control);
template <class T>
T* GetComponent(const IControl* control) {
    return GetComponent(control)->GetComponent<T>();
}
Engine::Transform* GetTransform(const IControl* control);
Engine::Vector3 GetPosition(const IControl* control);
Engine::GameObject* GetGameObject(const IControl* control);
}  // namespace ControlExtensions

}  // namespace Vorlane::UI
