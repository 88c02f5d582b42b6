// Destruction: the deferred queue, and teardowns in three steps (mark the batch dead, run the
// disabled and destroyed callbacks, free once no teardown is on the stack).
#include "engine/core/world.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"
#include "engine/core/lifetime_hooks.h"

namespace Engine::detail {

namespace {
void OwnerGone(LifeBlock& life) {
    if (Lifetime().ownerGone) Lifetime().ownerGone(life);
}
}  // namespace

// Destruction

void World::QueueDestroy(Object* target) {
    auto& life = target->Life();
    if (!life->alive || life->destroyQueued) return;
    life->destroyQueued = true;
    _pendingDestroy.emplace_back(life, target);
}

void World::DestroyNow(Object* target) {
    if (!target->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(target)) {
        Teardown({&go, 1});
    } else if (auto* c = dynamic_cast<Component*>(target)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Warning("A transform cannot be destroyed on its own; destroy its object instead.", c);
            return;
        }
        TeardownComponent(c);
    }
}

void World::ProcessPendingDestroys() {
    for (int round = 0; round < 64 && !_pendingDestroy.empty(); ++round) {
        // Destroys queued by the callbacks go to the spare list (empty, capacity kept) for the next round.
        auto pending = std::move(_pendingDestroy);
        _pendingDestroy = std::move(_spareDestroy);
        _pendingDestroy.clear();
        for (auto& [life, target] : pending) {
            life->destroyQueued = false;
            if (life->alive) DestroyNow(target);
            life.reset();  // the block goes while its object is still in the cache
        }
        pending.clear();
        if (pending.capacity() > _spareDestroy.capacity()) _spareDestroy = std::move(pending);
    }
    Compact();
}

void World::TeardownCallbacks(Component* c) {
    if (Behaviour* b = c->_behaviour) {
        if (Lifetime().hostGone) Lifetime().hostGone(b);
        if (b->_live) {
            b->_live = false;
            Callback(b, "OnDisable", [b] { b->OnDisable(); });
        }
    }
}

void World::Teardown(std::span<GameObject* const> roots, bool wholeScene) {
    const auto depth = static_cast<std::size_t>(_teardownDepth);
    while (_scratch.size() <= depth) _scratch.push_back(std::make_unique<TeardownScratch>());
    TeardownScratch& sc = *_scratch[depth];
    auto& [taken, batch, owned, firstOf, stack] = sc;
    taken.clear();
    batch.clear();
    owned.clear();
    firstOf.clear();
    for (GameObject* root : roots) {
        if (!root->IsAlive() || root->_inBatch) continue;
        taken.push_back(root);
        // Parents before children, children in order.
        stack.assign(1, root->_transform);
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            GameObject* go = t->GetGameObject();
            if (go->_inBatch) continue;
            go->_inBatch = true;
            batch.push_back(go);
            auto& children = t->Children();
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
        }
    }
    if (batch.empty()) return;
    ++_teardownDepth;
    // 1. Everything in the batch reads as gone before any callback runs. Components whose own
    // teardown is under way already (one that destroys its object from its callbacks) are left to it.
    for (GameObject* go : batch) {
        go->Life()->MarkDead();
        firstOf.push_back(owned.size());
        for (auto& c : go->_components) {
            c->Life()->MarkDead();
            if (c->_tornDown) continue;
            c->_tornDown = true;
            owned.push_back(c.get());
        }
    }
    firstOf.push_back(owned.size());
    // 2. Disabled and destroyed callbacks, parents before children. Components added meanwhile are
    // born dead and get none.
    for (std::size_t i = 0; i + 1 < firstOf.size(); ++i) {
        for (std::size_t k = firstOf[i]; k < firstOf[i + 1]; ++k) TeardownCallbacks(owned[k]);
        GameObject* go = batch[i];
        for (std::size_t k = firstOf[i]; k < firstOf[i + 1]; ++k) {
            Component* c = owned[k];
            if (c->_created && c != go->_transform) Callback(c, "OnDestroy", [c] { c->OnDestroy(); });
        }
    }
    for (GameObject* go : batch) {
        OwnerGone(*go->Life());
        for (auto& c : go->_components) OwnerGone(*c->Life());
    }
    // 3. Unlink, then free once no teardown is on the stack.
    for (GameObject* root : taken) {
        Transform* t = root->GetTransform();
        if (t->Parent())
            t->Unlink();
        else if (!wholeScene)
            RemoveRoot(root);
    }
    for (GameObject* go : batch) {
        for (auto& c : go->_components)
            if (Behaviour* b = c->_behaviour) Unlist(b);
        --_objectCount;
        _graveyard.push_back(go);
    }
    EndTeardown();
}

void World::TeardownComponent(Component* c) {
    if (c->_tornDown) return;
    ++_teardownDepth;
    c->_tornDown = true;
    c->Life()->MarkDead();
    TeardownCallbacks(c);
    if (Behaviour* b = c->_behaviour) Unlist(b);
    if (c->_created) Callback(c, "OnDestroy", [c] { c->OnDestroy(); });
    OwnerGone(*c->Life());
    // The object may have been torn down by the callbacks; it is not freed before EndTeardown.
    GameObject* go = c->GetGameObject();
    auto& list = go->_components;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
    EndTeardown();
}

void World::EndTeardown() {
    if (--_teardownDepth > 0) return;
    ++_teardownDepth;
    while (!_graveyard.empty()) {
        // Only the outermost teardown gets here, so the spare list is free to take the dead.
        auto dead = std::move(_spareGraveyard);
        dead.clear();
        dead.swap(_graveyard);
        // Children made under a dying parent were born dead; they go with it.
        for (std::size_t i = 0; i < dead.size(); ++i) {
            for (Transform* t : dead[i]->_transform->Children()) {
                GameObject* child = t->GetGameObject();
                if (child->_inBatch) continue;
                child->_inBatch = true;
                child->Life()->MarkDead();
                for (auto& c : child->_components) {
                    c->Life()->MarkDead();
                    if (Behaviour* b = c->_behaviour) Unlist(b);
                }
                --_objectCount;
                dead.push_back(child);
            }
        }
        for (auto it = dead.rbegin(); it != dead.rend(); ++it) delete *it;
        dead.clear();
        _spareGraveyard = std::move(dead);
    }
    --_teardownDepth;
    RunAfterTeardown();
}

void World::RunAfterTeardown() {
    if (_teardownDepth > 0) return;
    while (!_afterTeardown.empty()) {
        auto actions = std::move(_afterTeardown);
        _afterTeardown.clear();
        for (auto& a : actions) {
            try {
                a();
            } catch (...) {
                Log::Exception(std::current_exception(), nullptr, "teardown");
            }
        }
    }
}

}  // namespace Engine::detail
