/*
 * Keeps a bar's handle and its parent's list view in step, in both directions. A change of the
 * list's items resizes and places the handle, a scroll seen in the per-frame update becomes the
 * bar's new value, and a new value moves the handle and scrolls the list. The list is looked up
 * once, at creation, and the subscription made then ends at destruction.
 */
#include "ui/lists/scroll_bar.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics2d.h"
#include "ui/lists/list_view.h"

namespace Vorlane::UI {

namespace {
int AxisOf(Direction type) {
    return type == Direction::Horizontal ? 0 : 1;
}
}  // namespace

Engine::Vector2 ScrollBar::Size() {
    auto* collider = BoxCollider();
    return collider ? collider->Size() : Engine::Vector2(0, 0);
}

Engine::Vector2 ScrollBar::ActiveSize() {
    Handle* handle = GetHandle();
    return handle ? Size() - handle->Size() : Size();
}

void ScrollBar::OnCreate() {
    if (Engine::Transform* parent = Parent()) _listView = parent->GetGameObject()->GetComponent<ListView>();
    if (auto* list = _listView.Get()) {
        Engine::Ref<ScrollBar> self(this);
        // The callback holds a reference to the bar that is tested before use, so a bar that is
        // gone is not called.
        _changedToken = list->Items.Changed.Subscribe([self] {
            if (self) self->OnListChanged();
        });
    } else {
        Engine::Log::Error("[ScrollBar] needs a list view on its parent object", this);
    }
    OnListChanged();
    BaseSlider::OnCreate();
}

void ScrollBar::OnDestroy() {
    if (auto* list = _listView.Get()) list->Items.Changed.Unsubscribe(_changedToken);
}

void ScrollBar::OnListChanged() {
    Handle* handle = GetHandle();
    ListView* list = _listView.Get();
    if (!handle || !handle->AdaptiveSize || !list) return;
    int axis = AxisOf(Type);
    float barSize = Size()[axis];
    float content = list->ContentLength();
    GetGameObject()->SetActive(content > barSize);
    float fraction = content > 0 ? Engine::Mathf::Clamp01(std::fabs(barSize / content)) : 1.0f;
    // The handle is resized before it is placed, because the travel left to it depends on its
    // size. With a bar of 200 and content of 800 the fraction is 0.25 and the handle 50, so its
    // centre runs from -75 to 75.
    handle->UpdateSize(fraction * barSize, Type);
    PlaceHandle(Value());
}

void ScrollBar::PlaceHandle(float value) {
    Handle* handle = GetHandle();
    if (!handle) return;
    int axis = AxisOf(Type);
    float active = ActiveSize()[axis];
    Engine::Vector3 p = handle->LocalPosition();
    p[axis] = Engine::Mathf::Lerp(-active / 2, active / 2, value);
    handle->SetLocalPosition(p);
}

void ScrollBar::OnUpdate() {
    ListView* list = _listView.Get();
    if (!list) return;
    float position = list->ContainerNormalizedPosition();
    if (!Engine::Mathf::Approximately(position, _oldNormalisedPosition)) {
        _oldNormalisedPosition = position;
        SetValue(position);
    }
}

float ScrollBar::ValueOnChange(float value) {
    float v = Engine::Mathf::Clamp01(value);
    if (GetHandle()) {
        PlaceHandle(v);
        if (auto* list = _listView.Get()) list->SetContainerNormalizedPositionIfChanged(v);
    }
    return v;
}

}  // namespace Vorlane::UI
