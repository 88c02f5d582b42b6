#pragma once
// A draggable element that follows the held pointer and tells the drop target under it when the
// pointer enters, stays over and leaves it; what a drop does is the subclass's choice.
#include "engine/core/event.h"
#include "ui/element.h"
#include "ui/input/controls.h"

namespace Vorlane::UI {

// A drop target that takes the dragged element itself.
template <class TElement>
class IDropContainer : public IDragItemHoverable {
public:
    // Whether the target took it.
    virtual bool Adopt(TElement* dragElement) = 0;
};

// A drop target that takes the dragged element's data.
template <class TModel>
class IDataDropContainer : public IDragItemHoverable {
public:
    virtual bool Adopt(TModel data) = 0;
};

class DragElement : public Element, public IHoldable, public ICancelable {
public:
    // Every down.
    Engine::Event<> Down;

    void OnDown(InputPoint point) override;
    void OnHold(InputPoint point) override;
    // Drops over the target under the element (null over nothing), then leaves it.
    void OnRelease(InputPoint point) override;
    // Leaves the target without a drop; the pipeline's release follows with a drop over nothing.
    void OnCancel() override;

protected:
    // Whether holds move the element and look for targets.
    virtual bool IsSelected() { return true; }
    virtual void OnDroppedOver(IDragItemHoverable* hoverable) = 0;
    // The new world position for a pointer at `touchPosition`; here (x, y, the present world z).
    virtual Engine::Vector3 Move(Engine::Vector2 touchPosition);

    bool IsHorizontalMoved() const { return _isHorizontalMoved; }
    bool IsVerticalMoved() const { return _isVerticalMoved; }
    bool IsHorizontalTouchDragged() const { return _isHorizontalTouchDragged; }
    bool IsVerticalTouchDragged() const { return _isVerticalTouchDragged; }

    bool IsPressed = false;
    Engine::Vector2 TouchPosition{0, 0};
    Engine::Vector3 TouchPositionOnDown{0, 0, 0};
    Engine::Vector2 PositionOnDown{0, 0};
    float HorizontalDragDetectionOffset = 0;
    float VerticalDragDetectionOffset = 0;

private:
    void UpdateContainer();
    void LeaveContainer();

    bool _isHorizontalMoved = false;
    bool _isVerticalMoved = false;
    bool _isHorizontalTouchDragged = false;
    bool _isVerticalTouchDragged = false;
    // Held by reference: a target may be destroyed during the drag.
    ControlRef<IDragItemHoverable> _container;
};

// A drag element that carries a piece of data (C++ cannot give a class template the name of the
// plain class, hence the prefix).
template <class TData>
class DataDragElement : public DragElement {
public:
    const TData& Data() const { return _data; }
    void SetData(TData data) {
        _data = std::move(data);
        OnSetData(_data);
    }

protected:
    virtual void OnSetData(const TData& data) = 0;

private:
    TData _data{};
};

}  // namespace Vorlane::UI
