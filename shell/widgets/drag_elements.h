#pragma once
// Bases of the mini-games' dragged objects: Drag3D follows the engine's pointer messages on its own
// collider and moves at its starting screen depth; CustomDragElement is fed by the UI input pipeline,
// moves in its own plane and hovers over drop targets.
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/picking/pointer_messages.h"
#include "ui/element.h"
#include "ui/input/controls.h"

namespace Tablewise {

class Drag3D : public Vorlane::UI::Element, public Engine::PointerListener {
public:
    Engine::Event<> Down;
    // Also raised for a release that had no drag.
    Engine::Event<> Released;

    bool IsDragging() const { return _isDragging; }

    void OnStart() override;
    void OnPointerPressed() override;
    void OnPointerReleased() override;

    // Subclasses override these and call the base where its behaviour is wanted too.
    void OnUpdate() override;
    // A screen point with a depth to the world point the element goes to.
    virtual Engine::Vector3 Move(Engine::Vector3 mousePosition);
    virtual void BeginDrag();
    virtual void EndDrag();

protected:
    // The element's screen position less the pointer's when the drag began.
    Engine::Vector3 Offset{0, 0, 0};
    // The screen depth of the element when it started.
    float ZPosition = 0;

private:
    bool _isDragging = false;
};

// A drop target that may take a dropped element.
template <class T>
class ICustomDropContainer : public Vorlane::UI::IDragItemHoverable {
public:
    virtual bool Adopt(T* dragElement) = 0;
};

class CustomDragElement : public Vorlane::UI::Element,
                          public Vorlane::UI::IHoldable,
                          public Vorlane::UI::ICancelable {
public:
    // For subscribers; the element never raises it.
    Engine::Event<> Down;
    bool IsPressed = false;

    virtual bool IsSelected() const { return _isSelected; }

    void OnDown(Vorlane::UI::InputPoint point) override;
    void OnHold(Vorlane::UI::InputPoint point) override;
    void OnRelease(Vorlane::UI::InputPoint point) override;
    void OnCancel() override;

    // Not pressed, no Down subscribers, then a cancel.
    void Clear();

    // The first drop target among the 2D colliders at the element's position, in the order the 2D
    // physics reports them; null when none.
    Vorlane::UI::IDragItemHoverable* FindContainer();

    bool IsHorizontalMoved() const { return _isHorizontalMoved; }
    bool IsVerticalMoved() const { return _isVerticalMoved; }
    bool IsHorizontalTouchDragged() const { return _isHorizontalTouchDragged; }
    bool IsVerticalTouchDragged() const { return _isVerticalTouchDragged; }

protected:
    // The target under the element when it was released, or null.
    virtual void OnDroppedOver(Vorlane::UI::IDragItemHoverable* hoverable) = 0;
    // A touch point to the position the element goes to: by default the touch x and y, depth kept.
    virtual Engine::Vector3 Move(Engine::Vector2 touchPosition);

    Engine::Vector2 TouchPosition{0, 0};
    Engine::Vector3 TouchPositionOnDown{0, 0, 0};
    Engine::Vector2 PositionOnDown{0, 0};
    float HorizontalDragDetectionOffset = 0;
    float VerticalDragDetectionOffset = 0;
    bool _isHorizontalMoved = false;
    bool _isVerticalMoved = false;
    bool _isHorizontalTouchDragged = false;
    bool _isVerticalTouchDragged = false;
    // Fixed when the object is made.
    bool _isSelected = true;

private:
    // The pointer's world point on the plane of the element's z.
    Engine::Vector2 TouchWorldPoint(const Vorlane::UI::InputPoint& point);
    void DetectDrag();
    void Hover();
    void ExitContainer();

    Vorlane::UI::ControlRef<Vorlane::UI::IDragItemHoverable> _container;
};

}  // namespace Tablewise
