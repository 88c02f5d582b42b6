/*
 * Turns the pointer's state into messages for the listener components that share an object with
 * the collider under it. Each pass finds that collider by casting through the cameras, compares it
 * with the one remembered from the pass before, and sends exit and enter, then press, drag,
 * release and tap as they apply. The hovered and pressed colliders stay in the context between
 * passes.
 */
#include "engine/picking/pointer_messages.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/core/context.h"

namespace Engine {

namespace {
struct PointerPass {
    Ref<Component> hovered;
    Ref<Component> pressed;
};
PointerPass& P() {
    return Context::Get<PointerPass>();
}

enum class Message { Pressed, Dragged, Released, Tapped, Entered, Exited };

void Send(Component* collider, Message m) {
    if (!collider) return;
    std::vector<Ref<Component>> listeners;
    // Listeners are gathered as `Ref`s before the first call, since a handler may change the
    // component list or destroy a later listener; a destroyed one reads as null and is skipped.
    for (auto& c : collider->GetGameObject()->Components())
        if (dynamic_cast<PointerListener*>(c.get())) listeners.emplace_back(c.get());
    for (auto& ref : listeners) {
        Component* c = ref.Get();
        if (!c) continue;
        auto* l = dynamic_cast<PointerListener*>(c);
        try {
            switch (m) {
                case Message::Pressed:
                    l->OnPointerPressed();
                    break;
                case Message::Dragged:
                    l->OnPointerDragged();
                    break;
                case Message::Released:
                    l->OnPointerReleased();
                    break;
                case Message::Tapped:
                    l->OnPointerTapped();
                    break;
                case Message::Entered:
                    l->OnPointerEntered();
                    break;
                case Message::Exited:
                    l->OnPointerExited();
                    break;
            }
        } catch (...) {
            // Exceptions are caught per listener, so one failing handler does not keep the message
            // from the rest.
            Log::Exception(std::current_exception(), c, "pointer message");
        }
    }
}

Component* CastThrough(Camera* cam, Vector2 screen) {
    std::uint32_t mask = cam->CullingMask() & Layers::DefaultQueryMask;
    Ray ray = cam->RayThroughScreen(screen);
    float reach = cam->FarClip() - cam->NearClip();
    Component* best = nullptr;
    float bestDistance = INFINITY;
    if (auto hit = Physics::CastRay(ray, reach, mask)) {
        best = hit->collider;
        bestDistance = hit->distance;
    }
    // 2D colliders lie in the plane z = their transform's z; among equal distances the most recently
    // enabled wins, as in the 2D queries.
    if (std::abs(ray.direction.z) > 1e-9f) {
        Collider2D* best2d = nullptr;
        float best2dDistance = INFINITY;
        for (Collider2D* c : Physics2D::All()) {
            if (!((mask >> c->GetGameObject()->Layer()) & 1u)) continue;
            // Solves origin.z + t × direction.z = the collider's z: from z = -10 with a direction
            // z of 0.5, a collider at z = 0 gives t = 20. A negative t lies behind the ray's
            // start.
            float t = (c->GetTransform()->Position().z - ray.origin.z) / ray.direction.z;
            if (t < 0 || t > reach) continue;
            if (t > best2dDistance || (t == best2dDistance && c->EnableOrder() < best2d->EnableOrder()))
                continue;
            if (!c->ContainsPoint(Vector2(ray.GetPoint(t)))) continue;
            best2d = c;
            best2dDistance = t;
        }
        // On equal distances the 3D collider stays; with no 3D hit `bestDistance` is still
        // infinite, so the 2D hit wins.
        if (best2d && best2dDistance < bestDistance) best = best2d;
    }
    return best;
}

void RunPass() {
    auto& p = P();
    const PointerState& pointer = Input::Pointer();
    Component* under = pointer.present ? PointerMessages::ColliderUnder(pointer.position) : nullptr;

    if (p.hovered.Get() != under) {
        Component* old = p.hovered.Get();
        // Stored before the messages go out, so that a handler asking for `Hovered` gets the new
        // collider.
        p.hovered = Ref<Component>(under);
        Send(old, Message::Exited);
        Send(under, Message::Entered);
    }
    if (pointer.wentDown && under) {
        p.pressed = Ref<Component>(under);
        Send(under, Message::Pressed);
    }
    // Drags go to the collider that was pressed, even after the pointer has left it.
    if (pointer.held && !pointer.wentUp) Send(p.pressed.Get(), Message::Dragged);
    // A press also ends when the pointer disappears, then without a tap. Pressing A, sliding to B
    // and letting go sends A a release but no tap either.
    if ((pointer.wentUp || !pointer.present) && p.pressed.WasSet()) {
        Ref<Component> pressed = p.pressed;
        p.pressed.Reset();
        Send(pressed.Get(), Message::Released);
        // A release handler may have destroyed the object.
        if (pressed && pressed.Get() == under && pointer.wentUp) Send(pressed.Get(), Message::Tapped);
    }
}
}  // namespace

void PointerMessages::Run() {
    RunPass();
}

Component* PointerMessages::Hovered() {
    return P().hovered.Get();
}
Component* PointerMessages::Pressed() {
    return P().pressed.Get();
}

Component* PointerMessages::ColliderUnder(Vector2 screenPoint) {
    std::vector<Camera*> cameras = Camera::ByDepth();
    // Walks the `ByDepth` list from its end and stops at the first hit; a camera whose ray hits
    // nothing lets the next one try.
    for (auto it = cameras.rbegin(); it != cameras.rend(); ++it) {
        Camera* cam = *it;
        if (cam->TargetTexture()) continue;
        Rect r = cam->PixelRect();
        if (screenPoint.x < r.x || screenPoint.y < r.y || screenPoint.x > r.XMax() ||
            screenPoint.y > r.YMax())
            continue;
        if (Component* c = CastThrough(cam, screenPoint)) return c;
    }
    return nullptr;
}

}  // namespace Engine
