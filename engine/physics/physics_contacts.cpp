// Stepping the physics world, and the trigger and collision messages of each step.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/bullet_helpers.h"

namespace Engine::detail {

// ----- Stepping -----

void PhysicsWorld::Step(float seconds) {
    // Counted before the early return, so StepCount also rises for a call that moves nothing, such
    // as one with zero seconds or with no world built yet.
    ++_steps;
    if (!_world || seconds <= 0) return;
    Sync();
    // gDeactivationTime is a global of Bullet, not a setting of the world, so the delay is written
    // again before each step. A change through SetSleepDelay therefore counts from the next step
    // on.
    gDeactivationTime = sleepDelay;
    for (auto& [id, b] : _bodies) {
        Rigidbody* rb = b->rb;
        // A request may set only a position or only a rotation. The missing half comes from the
        // last known pose, so the body does not turn or jump on its own.
        if (rb->IsKinematic() && (b->movePos || b->moveRot)) {
            Vector3 p = b->movePos.value_or(b->knownPos);
            Quaternion q = b->moveRot.value_or(b->knownRot);
            // The motion state is where a kinematic body is going; the step gives it the velocity.
            b->motion->setWorldTransform(BodyTransformFor(*b, p, q));
        }
        // Bullet multiplies velocity by (1 - damping) to the power of the step's seconds, while
        // drag here means a factor of 1 / (1 + drag * seconds) per step. Taking the root cancels
        // Bullet's power. With drag 1 and 0.02 seconds, perStep is 0.980, its 50th power 0.371 and
        // the damping 0.629; Bullet then raises 0.371 to 0.02 and gets 0.980 back. Negative drag
        // counts as 0.
        auto damping = [&](float drag) {
            float perStep = 1.0f / (1.0f + std::max(0.0f, drag) * seconds);
            return 1.0f - std::pow(perStep, 1.0f / seconds);
        };
        b->body->setDamping(damping(rb->Drag()), damping(rb->AngularDrag()));
    }

    // With zero substeps allowed, Bullet takes one step of exactly the given seconds, with no
    // leftover time carried over and no interpolated poses.
    _world->stepSimulation(seconds, 0, seconds);

    for (auto& [id, b] : _bodies) {
        Rigidbody* rb = b->rb;
        btRigidBody* body = b->body.get();
        Transform* t = rb->GetTransform();
        if (rb->IsKinematic()) {
            // A kinematic body is moved by its requests alone, so without one neither its
            // Transform nor its known pose is touched.
            if (!b->movePos && !b->moveRot) continue;
            if (b->movePos) t->SetPosition(*b->movePos);
            if (b->moveRot) t->SetRotation(*b->moveRot);
            // A request is good for one step. Left set, it would pull the Transform back to the
            // old target on the next one.
            b->movePos.reset();
            b->moveRot.reset();
        } else {
            // A sleeping body has not moved, so its Transform is left unwritten.
            if (!body->isActive()) continue;
            btVector3 w = body->getAngularVelocity();
            float max = rb->MaxAngularVelocity();
            // Scales the spin down to the limit and keeps its axis: a speed of 14 with a limit of
            // 7 is halved. This happens after the solver ran, so the cap shapes the velocity the
            // next step starts from.
            if (w.length() > max) body->setAngularVelocity(w * (max / w.length()));
            Vector3 p;
            Quaternion q;
            ObjectPoseOf(*b, p, q);
            t->SetPosition(p);
            t->SetRotation(q);
        }
        // Read back from the Transform rather than copied from the values above, so the known pose
        // equals what the Transform reports, rounding included.
        b->knownPos = t->Position();
        b->knownRot = t->Rotation();
    }
    // Runs once the poses are written, and only queues messages. Listeners hear of them when
    // DispatchMessages is called.
    CollectContacts();
}

// Builds what one side of a pair shows to the other, and who on this side is told. The body's
// object comes first, then the object of each touched collider, each object once: a body on P
// touching with colliders on P and on its child C gives P, C. An owner without a body leaves
// side.body empty.
PhysicsWorld::PairSide PhysicsWorld::MakeSide(ColliderRec* first, const std::vector<ColliderRec*>& touched,
                                              OwnerRec* owner) const {
    PairSide side;
    side.collider = first ? Ref<Collider>(first->collider) : Ref<Collider>();
    BodyRec* body = OwnerBody(owner);
    if (body) {
        side.body = Ref<Rigidbody>(body->rb);
        side.recipients.push_back(Ref<GameObject>(body->rb->GetGameObject()));
    }
    for (ColliderRec* r : touched) {
        GameObject* go = r->collider->GetGameObject();
        bool known = false;
        for (auto& g : side.recipients) known = known || g.Get() == go;
        if (!known) side.recipients.push_back(Ref<GameObject>(go));
    }
    return side;
}

// Works in three passes: gather the touching points into one record per pair, match the records
// with _pairs from earlier steps to tell Begin from Persist, then end the pairs that were not seen
// this time.
void PhysicsWorld::CollectContacts() {
    struct Gathered {
        std::pair<std::uint64_t, std::uint64_t> key;
        bool trigger = false;
        OwnerRec* ownerA = nullptr;
        OwnerRec* ownerB = nullptr;
        std::vector<ColliderRec*> touchedA, touchedB;
        std::vector<ContactPoint> contactsA, contactsB;
        Vector3 impulseA{0, 0, 0};
        bool active = true;
    };
    std::vector<Gathered> gathered;
    // Maps a key to a position in gathered, not to a pointer, because the vector may move its
    // elements as it grows. Messages follow the order of gathered, that is, of first contact
    // found.
    std::map<std::pair<std::uint64_t, std::uint64_t>, size_t> index;

    // The id was put on the point by ContactAdded. It finds nothing when it is 0 or its collider
    // has been removed; then a lone collider stands for itself and a body is represented by its
    // first solid, or by null if it has none.
    auto colliderFor = [&](int id, OwnerRec* owner) -> ColliderRec* {
        if (ColliderRec* r = FindCollider(static_cast<std::uint32_t>(id))) return r;
        if (!owner->isBody) return static_cast<ColliderRec*>(owner);
        auto& solids = static_cast<BodyRec*>(owner)->solids;
        return solids.empty() ? nullptr : solids.front();
    };
    auto addUnique = [](std::vector<ColliderRec*>& list, ColliderRec* r) {
        if (std::find(list.begin(), list.end(), r) == list.end()) list.push_back(r);
    };

    int n = _dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
        OwnerRec* o0 = OwnerOf(m->getBody0());
        OwnerRec* o1 = OwnerOf(m->getBody1());
        if (!o0 || !o1) continue;
        bool active = m->getBody0()->isActive() || m->getBody1()->isActive();
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            // Bullet keeps points while the surfaces are still slightly apart. A pair with only
            // such points gets no record here and so counts as ended.
            if (pt.getDistance() > TouchDistance) continue;
            ColliderRec* c0 = colliderFor(pt.m_partId0, o0);
            ColliderRec* c1 = colliderFor(pt.m_partId1, o1);
            if (!c0 || !c1) continue;
            bool trigger = c0->trigger || c1->trigger;
            // Keep the side with the lower key first, so that a pair has one record whatever Bullet's order.
            bool swap = trigger ? c1->id < c0->id : OwnerKey(o1) < OwnerKey(o0);
            OwnerRec* oa = swap ? o1 : o0;
            OwnerRec* ob = swap ? o0 : o1;
            ColliderRec* ca = swap ? c1 : c0;
            ColliderRec* cb = swap ? c0 : c1;
            // Trigger pairs are told apart by collider, solid pairs by owner, so a body resting on
            // a floor with three boxes is one collision. Ids are 32 bits wide, so bit 40 marks a
            // trigger key without disturbing the id.
            auto key = trigger ? std::pair<std::uint64_t, std::uint64_t>(std::uint64_t(ca->id) | (1ull << 40),
                                                                         cb->id)
                               : std::pair<std::uint64_t, std::uint64_t>(OwnerKey(oa), OwnerKey(ob));
            // The value stored is the position the new record is about to get, so the push_back
            // below must come before anything else is added. For a known key emplace changes
            // nothing and yields the old position.
            auto [it, fresh] = index.emplace(key, gathered.size());
            if (fresh) {
                Gathered g;
                g.key = key;
                g.trigger = trigger;
                g.ownerA = oa;
                g.ownerB = ob;
                g.active = active;
                gathered.push_back(std::move(g));
            }
            Gathered& g = gathered[it->second];
            // Several points and manifolds can feed one record; a single awake one keeps the pair
            // talking.
            g.active = g.active || active;
            addUnique(g.touchedA, ca);
            addUnique(g.touchedB, cb);
            if (trigger) continue;
            // Bullet's normal points from body 1 towards body 0.
            Vector3 normalOn0 = Gv(pt.m_normalWorldOnB);
            // normalA points towards side A. Without a swap A is body 0 and the normal fits as it
            // is; with one, A is body 1 and it is reversed.
            Vector3 normalA = swap ? -normalOn0 : normalOn0;
            Vector3 point = (Gv(pt.m_positionWorldOnA) + Gv(pt.m_positionWorldOnB)) * 0.5f;
            float impulse = static_cast<float>(pt.getAppliedImpulse());
            ContactPoint a;
            a.point = point;
            a.normal = normalA;
            a.separation = static_cast<float>(pt.getDistance());
            a.impulse = normalA * impulse;
            a.ownCollider = Ref<Collider>(ca->collider);
            a.otherCollider = Ref<Collider>(cb->collider);
            // Side B sees the same point and separation, with normal, impulse and colliders
            // exchanged.
            ContactPoint b = a;
            b.normal = -normalA;
            b.impulse = -a.impulse;
            b.ownCollider = a.otherCollider;
            b.otherCollider = a.ownCollider;
            g.contactsA.push_back(a);
            g.contactsB.push_back(b);
            g.impulseA += a.impulse;
        }
    }

    for (auto& [key, state] : _pairs) state.seen = false;

    auto velocityOf = [&](OwnerRec* o) {
        BodyRec* b = OwnerBody(o);
        return b ? Gv(b->body->getLinearVelocity()) : Vector3(0);
    };

    for (Gathered& g : gathered) {
        // Looked up before operator[] can insert the key, otherwise no pair would ever look new.
        auto found = _pairs.find(g.key);
        bool fresh = found == _pairs.end();
        PairState& state = fresh ? _pairs[g.key] : found->second;
        state.seen = true;
        state.trigger = g.trigger;
        // Rebuilt even for pairs that then stay silent, so an End message later goes to the latest
        // recipients. The touched lists are never empty, as each record gets a collider on both
        // sides when it is made.
        state.a = MakeSide(g.touchedA.front(), g.touchedA, g.ownerA);
        state.b = MakeSide(g.touchedB.front(), g.touchedB, g.ownerB);
        // Two sleeping bodies keep touching without a word.
        if (!fresh && !g.active) continue;
        if (g.trigger) {
            auto kind = fresh ? PhysicsMessage::TriggerBegin : PhysicsMessage::TriggerPersist;
            for (auto& r : state.a.recipients) _pending.push_back({kind, r, state.b.collider, nullptr});
            for (auto& r : state.b.recipients) _pending.push_back({kind, r, state.a.collider, nullptr});
        } else {
            auto kind = fresh ? PhysicsMessage::CollisionBegin : PhysicsMessage::CollisionPersist;
            // Taken after the step, so these are the velocities the solver left, not those of the
            // approach. An owner without a body counts as standing still.
            Vector3 relative = velocityOf(g.ownerA) - velocityOf(g.ownerB);
            // One Collision is shared by all recipients of a side, and holds the other side's
            // collider and body.
            auto forA = std::make_shared<Collision>(state.b.collider, state.b.body, g.impulseA, relative,
                                                    g.contactsA);
            auto forB = std::make_shared<Collision>(state.a.collider, state.a.body, -g.impulseA, -relative,
                                                    g.contactsB);
            for (auto& r : state.a.recipients) _pending.push_back({kind, r, state.b.collider, forA});
            for (auto& r : state.b.recipients) _pending.push_back({kind, r, state.a.collider, forB});
        }
    }

    for (auto it = _pairs.begin(); it != _pairs.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        QueueEnd(it->second);
        it = _pairs.erase(it);
    }
}

// Uses the sides stored at the last step that saw the pair, since no contact is left to read. The
// Collision therefore has zero impulse, zero velocity and no points.
void PhysicsWorld::QueueEnd(PairState& state) {
    // A destroyed collider's pairs end without a word: there is nothing left to tell about it.
    if (!state.a.collider || !state.b.collider) return;
    if (state.trigger) {
        for (auto& r : state.a.recipients)
            _pending.push_back({PhysicsMessage::TriggerEnd, r, state.b.collider, nullptr});
        for (auto& r : state.b.recipients)
            _pending.push_back({PhysicsMessage::TriggerEnd, r, state.a.collider, nullptr});
    } else {
        auto forA = std::make_shared<Collision>(state.b.collider, state.b.body, Vector3(0), Vector3(0),
                                                std::vector<ContactPoint>{});
        auto forB = std::make_shared<Collision>(state.a.collider, state.a.body, Vector3(0), Vector3(0),
                                                std::vector<ContactPoint>{});
        for (auto& r : state.a.recipients)
            _pending.push_back({PhysicsMessage::CollisionEnd, r, state.b.collider, forA});
        for (auto& r : state.b.recipients)
            _pending.push_back({PhysicsMessage::CollisionEnd, r, state.a.collider, forB});
    }
}

void PhysicsWorld::DispatchMessages() {
    std::vector<PhysicsMessage> messages;
    // A listener may call Physics::Simulate, which adds to _pending and dispatches again. Taking
    // the queue out first keeps this loop's vector unchanged and prevents a message from being
    // sent twice.
    messages.swap(_pending);
    for (auto& m : messages) {
        GameObject* go = m.recipient.Get();
        if (!go) continue;
        // Handlers may add, remove or destroy components, so the listeners are noted before the
        // first call and each reference is checked again just before its own.
        std::vector<Ref<Component>> listeners;
        for (auto& c : go->Components())
            if (dynamic_cast<CollisionListener*>(c.get())) listeners.emplace_back(c.get());
        for (auto& ref : listeners) {
            Component* c = ref.Get();
            if (!c) continue;
            auto* l = dynamic_cast<CollisionListener*>(c);
            try {
                switch (m.kind) {
                    case PhysicsMessage::TriggerBegin:
                        // The other collider may have been destroyed since the message was queued,
                        // so listeners must expect null here.
                        l->OnTriggerBegin(m.other.Get());
                        break;
                    case PhysicsMessage::TriggerPersist:
                        l->OnTriggerPersist(m.other.Get());
                        break;
                    case PhysicsMessage::TriggerEnd:
                        l->OnTriggerEnd(m.other.Get());
                        break;
                    case PhysicsMessage::CollisionBegin:
                        l->OnCollisionBegin(*m.collision);
                        break;
                    case PhysicsMessage::CollisionPersist:
                        l->OnCollisionPersist(*m.collision);
                        break;
                    case PhysicsMessage::CollisionEnd:
                        l->OnCollisionEnd(*m.collision);
                        break;
                }
            } catch (...) {
                // A throwing listener is logged and the loop goes on, so the remaining listeners
                // still get the message.
                Log::Exception(std::current_exception(), c, "physics message");
            }
        }
    }
}

}  // namespace Engine::detail
