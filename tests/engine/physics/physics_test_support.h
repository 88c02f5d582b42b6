/*
 * Places named objects with 3D colliders and logs the collision and trigger messages they receive.
 * Box and Ball build on Make, which sets up the object before a collider is added. MessageLog
 * turns each callback into a Heard entry that holds copied names and the physics step, so a test
 * can run steps first and then ask for counts, order or the first message of a kind.
 */
#pragma once
// Small builders and a message recorder shared by the physics tests.
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace Engine::PhysicsTest {

// The position is set after the parent is attached and before the caller adds components.
inline GameObject* Make(const std::string& name, Vector3 position, int layer = 0,
                        Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->SetLayer(layer);
    go->GetTransform()->SetPosition(position);
    return go;
}

inline BoxCollider* Box(const std::string& name, Vector3 position, Vector3 size, int layer = 0) {
    auto* box = Make(name, position, layer)->AddComponent<BoxCollider>();
    box->SetSize(size);
    return box;
}

inline SphereCollider* Ball(const std::string& name, Vector3 position, float radius, int layer = 0) {
    auto* s = Make(name, position, layer)->AddComponent<SphereCollider>();
    s->SetRadius(radius);
    return s;
}

// One message. For triggers the impulse is zero, and ownColliders, otherObject and otherBody stay
// empty.
struct Heard {
    std::string what;
    long long step;
    std::string other;
    Vector3 impulse{0, 0, 0};
    // One name per contact that has an own collider, so a collider with several contacts appears
    // several times.
    std::vector<std::string> ownColliders;
    // The names of `Collision::GetGameObject()` and of the other side's body object.
    std::string otherObject;
    std::string otherBody;
};

// Writes down every message its object gets.
class MessageLog : public Behaviour, public CollisionListener {
public:
    std::vector<Heard> heard;

    void OnCollisionBegin(const Collision& c) override { Note("CollisionBegin", c); }
    void OnCollisionPersist(const Collision& c) override { Note("CollisionPersist", c); }
    void OnCollisionEnd(const Collision& c) override { Note("CollisionEnd", c); }
    void OnTriggerBegin(Collider* other) override { NoteTrigger("TriggerBegin", other); }
    void OnTriggerPersist(Collider* other) override { NoteTrigger("TriggerPersist", other); }
    void OnTriggerEnd(Collider* other) override { NoteTrigger("TriggerEnd", other); }

    int Count(const std::string& what) const {
        int n = 0;
        for (auto& h : heard) n += h.what == what;
        return n;
    }
    // The kinds heard, with runs of the same kind folded into one.
    std::vector<std::string> Sequence() const {
        // Begin, Persist, Persist, End becomes three entries. Kinds that alternate are not folded,
        // since just the last entry is compared.
        std::vector<std::string> out;
        for (auto& h : heard)
            if (out.empty() || out.back() != h.what) out.push_back(h.what);
        return out;
    }
    // Null when nothing of that kind was heard. The pointer goes into the heard vector, so another
    // message can make it invalid.
    const Heard* First(const std::string& what) const {
        for (auto& h : heard)
            if (h.what == what) return &h;
        return nullptr;
    }

private:
    // A missing collider, object or body is written as "?", which lets a test tell it from a named
    // one.
    void Note(const char* what, const Collision& c) {
        Heard h{what,
                Physics::StepCount(),
                c.GetCollider() ? c.GetCollider()->GetGameObject()->Name() : "?",
                c.Impulse(),
                {}};
        for (auto& p : c.Contacts())
            if (p.ownCollider) h.ownColliders.push_back(p.ownCollider->GetGameObject()->Name());
        h.otherObject = c.GetGameObject() ? c.GetGameObject()->Name() : "?";
        h.otherBody = c.GetRigidbody() ? c.GetRigidbody()->GetGameObject()->Name() : "?";
        heard.push_back(h);
    }
    void NoteTrigger(const char* what, Collider* other) {
        heard.push_back({what, Physics::StepCount(), other ? other->GetGameObject()->Name() : "?", {}, {}});
    }
};

}  // namespace Engine::PhysicsTest
