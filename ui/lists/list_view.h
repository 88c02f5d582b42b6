#pragma once
// Scrolling lists: a column (VerticalListView) or row (HorizontalListView) of list elements in a view
// area. One finger drags the content; it coasts after release, springs back when pulled past an end,
// and one element may float (it stays inside the view while its slot scrolls away).
//
// Both lists share one implementation along their axis, in a coordinate u that grows towards the start
// of the content: u = y for the column, u = -x for the row (its content moves left to show later
// elements).
#include <cstdint>
#include <functional>

#include "engine/core/game_object.h"
#include "ui/element.h"
#include "ui/exceptions.h"
#include "ui/input/controls.h"
#include "ui/lists/list_element.h"
#include "ui/lists/observable_list.h"
#include "ui/recycler/recycler.h"

namespace Vorlane::UI {

class ListView : public Element, public IHoldable, public ICancelable, public IChildControlDetectable {
public:
    enum class AnchorPosition : int { StartListArea = 0, Center = 1, EndListArea = 2 };

    static constexpr float VelocityMax = 150;
    static constexpr float TimeLerp = 2;

    float Space = 0;
    // The content root that scrolling moves; elements are its children.
    Engine::Ref<Engine::Transform> Container;
    // The elements in order. A row destroyed outside the list reads as null until the list's next
    // operation or frame drops it and closes its gap.
    Core::ObservableList<Engine::Ref<ListElement>> Items;

    int Count() const { return Items.Count(); }
    ListElement* FirstElement() const { return Items.Empty() ? nullptr : Items[0].Get(); }
    virtual ListElement* LastElement() const {
        return Items.Empty() ? nullptr : Items[Items.Count() - 1].Get();
    }
    ListElement* FloatingElement() const { return _floatingElement.Get(); }
    // The container's world position minus the floating element's slot.
    Engine::Vector3 FloatingElementPositionOffset() const { return _floatingOffset; }
    Engine::Vector3 FloatingElementPositionInContainer() const;
    virtual float FloatingElementOffsetByZ() const { return MinZ - 0.1f; }
    // The smallest z of any element's bounds relative to the container (the front-most).
    float MinZ = 2147483648.0f;

    float Velocity() const { return _velocity; }
    // Clamped to the speed limit; 0 at a magnitude of 0.1 or less.
    void SetVelocity(float velocity);
    bool IsPressed() const { return _isPressed; }
    Engine::Vector3 DeltaTouchPosition() const { return _deltaTouchPosition; }

    // A box on the box collider's world centre with the collider's size; the edges are relative to
    // that centre (half the view area either way).
    Engine::Bounds Bounds() override;
    float MaxY() override { return Bounds().extents.y; }
    float MinY() override { return -Bounds().extents.y; }
    float MaxX() override { return Bounds().extents.x; }
    float MinX() override { return -Bounds().extents.x; }

    // Either end of the content at (or past) its indent.
    virtual bool LimitReached();
    // From the first element's start edge to the last element's end edge.
    virtual float ContentLength();
    // 0 with the first element at the start indent, 1 with the last at the end indent.
    virtual float ContainerNormalizedPosition();
    virtual void SetContainerNormalizedPosition(float value);
    // Writes only when the value is not approximately the present one.
    void SetContainerNormalizedPositionIfChanged(float value);

    // Elements from the recycler: floating when asked and the list has none yet.
    template <class TListElement>
    TListElement* Add(bool isFloating) {
        auto* element = Recycler::Get<TListElement>();
        Place(element, isFloating, true, 0);
        return element;
    }
    template <class TListElement, class TData>
    TListElement* Add(TData data, bool isFloating) {
        auto* element = Recycler::Get<TListElement>();
        if (!element) return nullptr;
        Place(element, isFloating, true, 0, [&](bool floats) { element->SetData(std::move(data), floats); });
        return element;
    }
    template <class TListElement>
    TListElement* Insert(int index, bool isFloating) {
        auto* element = Recycler::Get<TListElement>();
        Place(element, isFloating, false, index);
        return element;
    }
    template <class TListElement, class TData>
    TListElement* Insert(int index, TData data, bool isFloating) {
        auto* element = Recycler::Get<TListElement>();
        if (!element) return nullptr;
        Place(element, isFloating, false, index, [&](bool floats) { element->SetData(std::move(data), floats); });
        return element;
    }

    // Appends; nothing for none.
    virtual void Add(ListElement* element);
    // Appends and makes it the floating element (replacing one there may be).
    virtual void AddFloating(ListElement* element);
    // Places it at `index` (a negative index counts as 0) and moves the later elements along. Past
    // Count the element goes back to the recycler and ArgumentOutOfRangeException is thrown.
    virtual void Insert(int index, ListElement* element);
    // As Insert; it floats only when there is no floating element yet.
    virtual void InsertFloating(int index, ListElement* element);
    // Scrolls so that element `index` sits at the anchor; nothing outside the list. An anchor outside
    // the three throws ArgumentOutOfRangeException("anchorPosition").
    virtual void Show(int index, AnchorPosition anchorPosition);
    // Gives the element back and moves the later ones up; nothing outside the list.
    virtual void Remove(int index);
    // Every element back to the recycler; the content back at the start.
    virtual void Clear();
    void StopScrolling();

    // The drag step along the axis only, at half speed past an end.
    virtual Engine::Vector3 DeltaTouchPositionHandle(Engine::Vector3 delta);
    // The content position kept between the two ends.
    virtual Engine::Vector3 PositionHandle(Engine::Vector3 position);
    // Keeps the floating element inside the view area and in front of the others.
    virtual void UpdateFloatingElementPosition();

    void OnDown(InputPoint point) override;
    void OnHold(InputPoint point) override;
    void OnRelease(InputPoint point) override;
    void OnCancel() override { StopScrolling(); }

    void OnStart() override;
    void OnLateUpdate() override;

protected:
    // `axis` 1 and `sign` 1 for a column, `axis` 0 and `sign` -1 for a row.
    ListView(int axis, float sign) : _axis(axis), _sign(sign) {}

    // Indents read clamped to 0 .. half the view length and stored back.
    float StartIndent();
    float EndIndent();
    void SetIndents(float start, float end) {
        _startIndent = start;
        _endIndent = end;
    }

    // The axis coordinate u of a vector, and the vector with its u replaced.
    float U(Engine::Vector3 v) const { return _sign * v[_axis]; }
    Engine::Vector3 WithU(Engine::Vector3 v, float u) const {
        v[_axis] = _sign * u;
        return v;
    }
    float Length(ListElement* element) const { return element->Size()[_axis]; }
    float HalfView() { return Size()[_axis] / 2; }
    float ElementMaxU(ListElement* element) const;
    float ElementMinU(ListElement* element) const;
    // Edges of the content in u, from the first and the last element (their slots when floating).
    float StartItemEdge();
    float EndItemEdge();
    // The content's u with the first element at the start indent, and with the last at the end one.
    float StartPositionU();
    float EndPositionU();
    float ContentU() const;
    bool StartLimitReached();
    bool EndLimitReached();

private:
    // Drops the rows destroyed outside the list, moving the later ones up as Remove does.
    void DropDead();
    // The u of an element's slot (the floating one stands elsewhere).
    float SlotU(ListElement* element) const;
    void Adopt(ListElement* element);
    void Place(ListElement* element, bool isFloating, bool append, int index,
               const std::function<void(bool)>& setData = {});
    // Moves elements [from, Count) by `du` along u; the floating offset follows its slot.
    void Shift(int from, float du);

    int _axis;
    float _sign;
    float _startIndent = 0;
    float _endIndent = 0;
    Engine::Ref<ListElement> _floatingElement;
    // Deaths over the process when the rows were last looked at.
    std::uint64_t _deathsSeen = 0;
    Engine::Vector3 _floatingOffset{0, 0, 0};
    Engine::Vector2 _startTouchPosition{0, 0};
    Engine::Vector2 _endTouchPosition{0, 0};
    Engine::Vector2 _touchPosition{0, 0};
    Engine::Vector3 _deltaTouchPosition{0, 0, 0};
    bool _isPressed = false;
    float _velocityMax = VelocityMax;
    float _timeLerp = TimeLerp;
    float _velocity = 0;
};

class VerticalListView : public ListView {
public:
    explicit VerticalListView(float topIndent = 0, float bottomIndent = 0) : ListView(1, 1) {
        SetIndents(topIndent, bottomIndent);
    }
    float TopIndent() { return StartIndent(); }
    float BottomIndent() { return EndIndent(); }
    float TopItemMaxY() { return StartItemEdge(); }
    float LastItemMinY() { return EndItemEdge(); }
    // The content's y with the first element at the top indent, and with the last at the bottom one.
    float ContainerMinPosition() { return StartPositionU(); }
    float ContainerMaxPosition() { return EndPositionU(); }
    bool TopLimitReached() { return StartLimitReached(); }
    bool BottomLimitReached() { return EndLimitReached(); }
};

class HorizontalListView : public ListView {
public:
    explicit HorizontalListView(float leftIndent = 0, float rightIndent = 0) : ListView(0, -1) {
        SetIndents(leftIndent, rightIndent);
    }
    float LeftIndent() { return StartIndent(); }
    float RightIndent() { return EndIndent(); }
    float FirstItemMinX() { return -StartItemEdge(); }
    float LastItemMaxX() { return -EndItemEdge(); }
    // The content's x with the first element at the left indent, and with the last at the right one.
    float ContainerMaxPosition() { return -StartPositionU(); }
    float ContainerMinPosition() { return -EndPositionU(); }
    bool LeftLimitReached() { return StartLimitReached(); }
    bool RightLimitReached() { return EndLimitReached(); }
};

}  // namespace Vorlane::UI
