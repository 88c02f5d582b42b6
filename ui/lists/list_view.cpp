/*
 * Scrolls a single line of elements along one axis, for columns and rows alike. Elements get their
 * local positions when added or inserted, and scrolling then moves the container instead of them.
 * The touch callbacks record where the finger is; OnLateUpdate turns that into dragging,
 * spring-back or coasting. The floating element keeps its place in Items, but its transform is
 * rewritten each frame, so its slot is remembered in _floatingOffset and layout must read it
 * through SlotU. Layout operations and edge queries call DropDead first, so they don't measure a
 * destroyed row.
 */
#include "ui/lists/list_view.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics2d.h"
#include "engine/runtime/time.h"
#include "ui/controls/pointer_world.h"

namespace Vorlane::UI {

Engine::Vector3 ListView::FloatingElementPositionInContainer() const {
    // The offset was taken as container minus element, so subtracting it from the container gives
    // the slot's present world position.
    return Container ? Container->Position() - _floatingOffset : -_floatingOffset;
}

void ListView::SetVelocity(float velocity) {
    velocity = Engine::Mathf::Clamp(velocity, -_velocityMax, _velocityMax);
    // The cut-off ends a coast that would otherwise only approach 0.
    _velocity = std::fabs(velocity) <= 0.1f ? 0.0f : velocity;
}

Engine::Bounds ListView::Bounds() {
    auto* collider = BoxCollider();
    if (!collider) return Element::Bounds();
    Engine::Vector2 size = collider->Size();
    return Engine::Bounds(collider->WorldBounds().center, {size.x, size.y, 0});
}

float ListView::StartIndent() {
    _startIndent = Engine::Mathf::Clamp(_startIndent, 0.0f, HalfView());
    return _startIndent;
}

float ListView::EndIndent() {
    _endIndent = Engine::Mathf::Clamp(_endIndent, 0.0f, HalfView());
    return _endIndent;
}

float ListView::ElementMaxU(ListElement* element) const {
    return U(element->LocalPosition()) + Length(element) / 2;
}

float ListView::ElementMinU(ListElement* element) const {
    return U(element->LocalPosition()) - Length(element) / 2;
}

float ListView::SlotU(ListElement* element) const {
    // The negated offset is the slot relative to the container; the local position would give
    // where the floating element is currently held.
    return element == _floatingElement.Get() ? -U(_floatingOffset) : U(element->LocalPosition());
}

void ListView::DropDead() {
    // The counter covers the whole process, so an unchanged value proves that no row died and the
    // scan can be skipped.
    const std::uint64_t deaths = Engine::LifeBlock::deaths.load(std::memory_order_relaxed);
    if (deaths == _deathsSeen) return;
    _deathsSeen = deaths;
    for (int i = 0; i < Items.Count();) {
        if (Items[i]) {
            ++i;
            continue;
        }
        // The rows after it move up to where the dead one began, before the list announces the change.
        int next = i + 1;
        while (next < Items.Count() && !Items[next]) ++next;
        // With Space 1, a living row before the gap ending at u 2 and the next one starting at -2,
        // top is 1 and the later rows move by 3. With nothing living after the gap there is
        // nothing to move.
        if (next < Items.Count()) {
            ListElement* after = Items[next].Get();
            ListElement* before = i > 0 ? Items[i - 1].Get() : nullptr;
            float top = before ? SlotU(before) - Length(before) / 2 - Space : HalfView() - StartIndent();
            Shift(next, top - (SlotU(after) + Length(after) / 2));
        }
        // The index stays, as the next row now has it. In a run of dead rows the first pass closes
        // the gap and the following ones shift by 0.
        Items.RemoveAt(i);
    }
}

float ListView::StartItemEdge() {
    DropDead();
    ListElement* first = FirstElement();
    if (!first) return 0;
    return SlotU(first) + Length(first) / 2;
}

float ListView::EndItemEdge() {
    DropDead();
    ListElement* last = LastElement();
    if (!last) return 0;
    return SlotU(last) - Length(last) / 2;
}

float ListView::ContentLength() {
    return StartItemEdge() - EndItemEdge();
}

float ListView::StartPositionU() {
    float half = HalfView();
    // With half 5, indent 1 and a first edge at 4, this is 5 - 4 - 1 = 0: freshly laid out content
    // starts at 0.
    return std::max(-half, half - StartItemEdge() - StartIndent());
}

float ListView::EndPositionU() {
    // With half 5, indent 1 and a last edge at -10, this is 1 - (5 - 10) = 6, which brings that
    // edge to -4. Content shorter than the view would give less than the start position, so the
    // maximum collapses the range to one point.
    return std::max(StartPositionU(), EndIndent() - (HalfView() + EndItemEdge()));
}

float ListView::ContentU() const {
    return Container ? U(Container->LocalPosition()) : 0.0f;
}

bool ListView::StartLimitReached() {
    // The comparison includes equality, so content resting exactly at its start counts as at the
    // limit.
    return StartItemEdge() + ContentU() <= HalfView() - StartIndent();
}

bool ListView::EndLimitReached() {
    return EndItemEdge() + ContentU() >= -HalfView() + EndIndent();
}

bool ListView::LimitReached() {
    return StartLimitReached() || EndLimitReached();
}

float ListView::ContainerNormalizedPosition() {
    return Engine::Mathf::InverseLerp(StartPositionU(), EndPositionU(), ContentU());
}

void ListView::SetContainerNormalizedPosition(float value) {
    if (!Container) return;
    float u = Engine::Mathf::Lerp(StartPositionU(), EndPositionU(), value);
    Container->SetLocalPosition(WithU(Container->LocalPosition(), u));
}

void ListView::SetContainerNormalizedPositionIfChanged(float value) {
    if (!Engine::Mathf::Approximately(value, ContainerNormalizedPosition())) SetContainerNormalizedPosition(value);
}

Engine::Vector3 ListView::DeltaTouchPositionHandle(Engine::Vector3 delta) {
    float factor = LimitReached() ? 0.5f : 1.0f;
    Engine::Vector3 d(0, 0, delta.z);
    // Movement across the axis is dropped: in a column a step of (3, 4, 0) becomes (0, 4, 0), or
    // (0, 2, 0) at a limit.
    d[_axis] = delta[_axis] * factor;
    return d;
}

Engine::Vector3 ListView::PositionHandle(Engine::Vector3 position) {
    return WithU(position, Engine::Mathf::Clamp(U(position), StartPositionU(), EndPositionU()));
}

void ListView::Adopt(ListElement* element) {
    // The element keeps its local scale under the container.
    element->GetTransform()->SetParent(Container.Get(), false);
    element->GetTransform()->SetLocalRotation(Engine::Quat::Identity());
    element->SetListView(this);
}

void ListView::Place(ListElement* element, bool isFloating, bool append, int index,
                     const std::function<void(bool)>& setData) {
    DropDead();
    // Settled before the data is set, because the element is told whether it will float.
    bool floats = element && isFloating && !_floatingElement;
    // The data goes in before the element is measured, as its size may depend on it, and the list
    // is set first so that the element can reach it from OnSetData.
    if (element && setData) {
        element->SetListView(this);
        setData(floats);
    }
    if (append) {
        if (floats)
            AddFloating(element);
        else
            Add(element);
    } else {
        if (floats)
            InsertFloating(index, element);
        else
            Insert(index, element);
    }
}

void ListView::Add(ListElement* element) {
    if (!element) return;
    DropDead();
    Adopt(element);
    float length = Length(element);
    float u;
    int count = Items.Count();
    if (count == 0)
        u = HalfView() - StartIndent() - length / 2;
    else if (_floatingElement && count > 1 && LastElement() == _floatingElement.Get())
        // The floating element no longer sits in its slot: leave room for one as long as this one.
        u = ElementMinU(Items[count - 2].Get()) - 1.5f * length - 2 * Space;
    else
        u = ElementMinU(LastElement()) - length / 2 - Space;
    element->SetLocalPosition(WithU({0, 0, 0}, u));
    Items.Add(Engine::Ref<ListElement>(element));
    Engine::Bounds bounds = element->RecalculateBounds();
    // MinZ is kept relative to the container, because FloatingElementOffsetByZ is added to the
    // slot's z to bring the floating element in front.
    float containerZ = Container ? Container->Position().z : 0.0f;
    MinZ = std::min(MinZ, bounds.Min().z - containerZ);
}

void ListView::AddFloating(ListElement* element) {
    if (!element) return;
    Add(element);
    _floatingElement = Engine::Ref<ListElement>(element);
    // Must follow Add, which gives the element the slot position recorded here.
    _floatingOffset = (Container ? Container->Position() : Engine::Vector3(0)) - element->Position();
}

void ListView::Shift(int from, float du) {
    for (int i = std::max(from, 0); i < Items.Count(); ++i) {
        ListElement* e = Items[i].Get();
        if (!e) continue;
        e->SetLocalPosition(WithU(e->LocalPosition(), U(e->LocalPosition()) + du));
        // The offset is container minus slot, so it falls by du when the slot rises by du.
        if (e == _floatingElement.Get()) _floatingOffset = WithU(_floatingOffset, U(_floatingOffset) - du);
    }
}

void ListView::Insert(int index, ListElement* element) {
    DropDead();
    if (index > Items.Count()) {
        // The caller never receives the element when this throws, so it is given back first. An
        // index equal to Count is valid and appends.
        Recycler::Release(element);
        throw ArgumentOutOfRangeException("index");
    }
    if (!element) return;
    index = std::max(index, 0);
    Adopt(element);
    float length = Length(element);
    float u = index == 0 ? HalfView() - StartIndent() - length / 2
                         : ElementMinU(Items[index - 1].Get()) - length / 2 - Space;
    // Runs before the element enters Items, so that it moves only the later rows: length 2 and
    // Space 1 push them by -3.
    Shift(index, -(length + Space));
    element->SetLocalPosition(WithU({0, 0, 0}, u));
    Items.Insert(index, Engine::Ref<ListElement>(element));
    Engine::Bounds bounds = element->RecalculateBounds();
    float containerZ = Container ? Container->Position().z : 0.0f;
    MinZ = std::min(MinZ, bounds.Min().z - containerZ);
}

void ListView::InsertFloating(int index, ListElement* element) {
    if (!element) return;
    Insert(index, element);
    if (_floatingElement) return;
    _floatingElement = Engine::Ref<ListElement>(element);
    _floatingOffset = (Container ? Container->Position() : Engine::Vector3(0)) - element->Position();
}

void ListView::Remove(int index) {
    DropDead();
    if (index < 0 || index >= Items.Count()) return;
    ListElement* element = Items[index].Get();
    // Measured before the release, after which the element belongs to the recycler.
    float length = Length(element);
    if (element == _floatingElement.Get()) _floatingElement.Reset();
    Recycler::Release(element);
    Items.RemoveAt(index);
    // The row after the removed one now has this index, so the shift starts there.
    Shift(index, length + Space);
}

void ListView::Clear() {
    for (const Engine::Ref<ListElement>& element : Items) Recycler::Release(element);
    _floatingElement.Reset();
    Items.Clear();
    if (Container) {
        Engine::Vector3 p = Container->LocalPosition();
        Container->SetLocalPosition({0, 0, p.z});
        Container->SetLocalScale({1, 1, 1});
    }
    _deltaTouchPosition = {0, 0, 0};
}

void ListView::Show(int index, AnchorPosition anchorPosition) {
    DropDead();
    if (index < 0 || index >= Items.Count()) return;
    ListElement* element = Items[index].Get();
    float length = Length(element);
    // The content position that would bring the slot to the view's centre; the anchor's own u is
    // added to it.
    float s = -SlotU(element);
    float a;
    switch (anchorPosition) {
        case AnchorPosition::StartListArea: a = HalfView() - StartIndent() - length / 2; break;
        // The middle between the indents: with half 5, start indent 1 and end indent 3 the free
        // area runs from -2 to 4, and its middle is (3 - 1) / 2 = 1.
        case AnchorPosition::Center: a = (EndIndent() - StartIndent()) / 2; break;
        case AnchorPosition::EndListArea: a = EndIndent() - HalfView() + length / 2; break;
        default: throw ArgumentOutOfRangeException("anchorPosition");
    }
    _deltaTouchPosition = {0, 0, 0};
    // The clamp wins over the anchor, so an element near either end may stop short of it.
    if (Container) Container->SetLocalPosition(PositionHandle(WithU(Container->LocalPosition(), s + a)));
}

void ListView::StopScrolling() {
    _isPressed = false;
    _deltaTouchPosition = {0, 0, 0};
    SetVelocity(0);
}

void ListView::UpdateFloatingElementPosition() {
    ListElement* floating = _floatingElement.Get();
    if (!floating) return;
    Engine::Vector3 slot = FloatingElementPositionInContainer();
    float half = HalfView(), length = Length(floating);
    // The limits are in world space, like the slot, and half the element's length keeps its edges,
    // not just its centre, within the indents.
    float centre = U(Bounds().center);
    float low = centre - half + EndIndent() + length / 2;
    float high = centre + half - StartIndent() - length / 2;
    Engine::Vector3 at = WithU(slot, Engine::Mathf::Clamp(U(slot), low, high));
    at.z = slot.z + FloatingElementOffsetByZ();
    floating->SetPosition(at);
}

void ListView::OnDown(InputPoint point) {
    _isPressed = true;
    Engine::Vector3 p = PointerWorldPoint(Camera(), point);
    _touchPosition = {p.x, p.y};
    _deltaTouchPosition = {0, 0, 0};
    // All three points start equal, so the first step of a new drag is zero instead of a jump from
    // the previous touch.
    _startTouchPosition = _endTouchPosition = _touchPosition;
}

void ListView::OnHold(InputPoint point) {
    Engine::Vector3 p = PointerWorldPoint(Camera(), point);
    // Only recorded here; the content moves in OnLateUpdate, however many samples arrive in a
    // frame.
    _touchPosition = {p.x, p.y};
}

void ListView::OnRelease(InputPoint point) {
    // The velocity and last step stay, since coasting takes its speed and direction from them.
    _isPressed = false;
}

void ListView::OnStart() {
    if (!Container) return;
    Container->SetLocalPosition({0, 0, Container->LocalPosition().z});
    Container->SetLocalScale({1, 1, 1});
}

void ListView::OnLateUpdate() {
    DropDead();
    if (Items.Empty() || !Container) return;
    float dt = Engine::Time::DeltaTime();
    // At a frame time of 0 (the game paused) a speed would divide by zero: nothing moves, and the
    // finger's steps wait for the next frame with time.
    if (dt > 0) {
        Engine::Transform* content = Container.Get();
        if (_isPressed) {
            // The step is read before the new sample is stored, so content trails the finger by
            // one frame: a finger going from 0 to 3 moves nothing in that frame and 3 in the next.
            Engine::Vector2 step = _endTouchPosition - _startTouchPosition;
            _startTouchPosition = _endTouchPosition;
            _endTouchPosition = _touchPosition;
            Engine::Vector3 d = DeltaTouchPositionHandle({step.x, step.y, 0});
            _deltaTouchPosition = d;
            content->SetLocalPosition(content->LocalPosition() + d);
            SetVelocity(glm::length(d) / dt);
        } else if (LimitReached()) {
            // Forgetting the step ends the coast. The content then covers dt * 10 of the remaining
            // way to the allowed range, a fifth at a frame time of 0.02.
            _deltaTouchPosition = {0, 0, 0};
            Engine::Vector3 p = content->LocalPosition();
            content->SetLocalPosition(Engine::Vec::Lerp(p, PositionHandle(p), dt * 10));
        } else {
            // At a time factor of 2 and a frame time of 0.02 the speed loses 4% per frame, until
            // SetVelocity cuts it to 0.
            SetVelocity(Engine::Mathf::Lerp(_velocity, 0, dt * _timeLerp));
            content->SetLocalPosition(content->LocalPosition() +
                                      Engine::Vec::SafeNormalize(_deltaTouchPosition) * (_velocity * dt));
        }
    }
    // Runs after the container has moved, and also when paused, so the floating element is placed
    // from the slot's latest position.
    UpdateFloatingElementPosition();
}

}  // namespace Vorlane::UI
