// The objects' lifecycle callbacks: created, enabled and disabled, the per-frame phases, and the
// lists of behaviours they go through.
#include "engine/core/world.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"
#include "engine/core/lifetime_hooks.h"

namespace Engine::detail {

LifetimeHooks& Lifetime() {
    static LifetimeHooks hooks;
    return hooks;
}

// Lifecycle

void World::AddObject(GameObject* go) {
    ++_objectCount;
}

// An exception is logged against the component and goes no further, so one failing callback does
// not stop the others in the same pass.
void World::Callback(Component* c, const char* what, const std::function<void()>& call) {
    try {
        call();
    } catch (...) {
        Log::Exception(std::current_exception(), c, what);
    }
}

void World::OnComponentAttached(Component* c) {
    if (!c->GetGameObject()->IsAlive()) {
        // Added to a dying object (from its teardown callbacks): it dies with it, unlisted and unheard.
        c->_tornDown = true;
        c->Life()->MarkDead();
        return;
    }
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        // A behaviour that declares only OnUpdate has callbacks 1 and mask 9, so it joins list 0
        // (all) and list 1 (update). Bits 2 and 4 lead to lists 2 and 3. The slot is remembered so
        // that Unlist needs no search.
        unsigned mask = b->_callbacks | 8u;  // bit 3: the list of all behaviours
        for (int list = 0; list < 4; ++list) {
            unsigned bit = list == 0 ? 8u : (1u << (list - 1));
            if (!(mask & bit)) continue;
            b->_slot[list] = _lists[list].size();
            _lists[list].push_back(b);
        }
    }
    // An inactive object's component is listed but not created yet; PropagateActivation awakens it
    // when the object becomes active.
    if (!c->GetGameObject()->ActiveInHierarchy()) return;
    if (IsBuilding())
        _deferred.emplace_back(c);
    else
        Awaken(c);
}

void World::Awaken(Component* c) {
    // OnCreate may destroy the component, so this reference is checked before `c` is touched
    // again.
    Ref<Component> alive(c);
    if (!c->_created) {
        // Set before the call, so that a nested Awaken from inside OnCreate cannot run it twice.
        c->_created = true;
        Callback(c, "OnCreate", [c] { c->OnCreate(); });
    }
    if (!alive) return;
    auto* b = dynamic_cast<Behaviour*>(c);
    // Tested after OnCreate because that callback may have disabled the behaviour, deactivated its
    // object or already made it live.
    if (!b || !b->_enabled || b->_live || !c->GetGameObject()->ActiveInHierarchy()) return;
    // Set before OnEnable, so a behaviour that disables itself there is seen as live by
    // ApplyEnabled and gets its OnDisable.
    b->_live = true;
    if (!b->_started && !b->_startQueued) {
        b->_startQueued = true;
        _startQueue.emplace_back(b);
    }
    Callback(c, "OnEnable", [b] { b->OnEnable(); });
}

void World::ApplyEnabled(Behaviour* b) {
    // A behaviour not yet created needs nothing here: Awaken reads the flag when its turn comes.
    if (!b->_created || !b->GetGameObject()->ActiveInHierarchy()) return;
    if (b->_enabled && !b->_live) {
        Awaken(b);
    } else if (!b->_enabled && b->_live) {
        b->_live = false;
        Callback(b, "OnDisable", [b] { b->OnDisable(); });
    }
}

void World::PropagateActivation(GameObject* root, bool active) {
    // Objects switched off themselves keep their subtree as it is.
    std::vector<GameObject*> affected;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        // The root is exempt because its own flag is already off when it is being deactivated.
        if (go != root && !go->ActiveSelf()) continue;
        affected.push_back(go);
        auto& children = go->GetTransform()->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back((*it)->GetGameObject());
    }
    // The references are gathered before any callback runs, since callbacks may add or destroy
    // components and objects while this loop is going.
    std::vector<Ref<Component>> components;
    for (GameObject* go : affected)
        for (auto& c : go->Components()) components.emplace_back(c.get());
    if (active) {
        for (auto& ref : components) {
            Component* c = ref.Get();
            // An earlier callback in this loop may have destroyed the component or switched its
            // object off again.
            if (!c || !c->GetGameObject()->ActiveInHierarchy()) continue;
            if (IsBuilding() && !c->_created)
                _deferred.push_back(ref);
            else
                Awaken(c);
        }
    } else {
        for (auto& ref : components) {
            auto* b = dynamic_cast<Behaviour*>(ref.Get());
            if (!b) continue;
            // The hook hears of each behaviour still alive here, including disabled ones that get
            // no OnDisable.
            if (Lifetime().hostDeactivated) Lifetime().hostDeactivated(b);
            if (b->_live) {
                b->_live = false;
                Callback(b, "OnDisable", [b] { b->OnDisable(); });
            }
        }
    }
}

// Frame phases

void World::RunStarts() {
    // The queue is moved out before it is walked, so behaviours awakened by an OnStart land in a
    // fresh queue and are started by the next round of this same call.
    while (!_startQueue.empty()) {
        auto queue = std::move(_startQueue);
        _startQueue.clear();
        for (auto& ref : queue) {
            Behaviour* b = ref.Get();
            if (!b) continue;
            // Cleared before the live test: a behaviour disabled before its start is dropped here,
            // and Awaken can queue it again when it is re-enabled.
            b->_startQueued = false;
            if (b->_started || !b->_live) continue;
            b->_started = true;
            Callback(b, "OnStart", [b] { b->OnStart(); });
        }
    }
}

namespace {
// Dead behaviours are taken off the lists by their teardown, so liveness needs no check here.
template <class F>
void ForEachRunning(std::vector<Behaviour*>& list, F&& f) {
    // The count is fixed at the start, so behaviours added during the pass wait for the next one.
    // Null entries are slots emptied by Unlist.
    size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (b && b->IsActiveAndEnabled() && b->HasStarted()) f(b);
    }
}
template <void (Behaviour::*Method)()>
void CallEach(std::vector<Behaviour*>& list, const char* what) {
    // Same walk as ForEachRunning, but with the method as a template argument and the try block
    // inline, so no std::function is built for each behaviour.
    size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        // Only a hint to the processor to load a behaviour eight places ahead; it does not change
        // the result.
        if (i + 8 < list.size() && list[i + 8]) __builtin_prefetch(list[i + 8]);
        Behaviour* b = list[i];
        if (!b || !b->IsActiveAndEnabled() || !b->HasStarted()) continue;
        try {
            (b->*Method)();
        } catch (...) {
            Log::Exception(std::current_exception(), b, what);
        }
    }
}
}  // namespace

void World::RunFixedStep() {
    CallEach<&Behaviour::OnFixedStep>(_lists[3], "OnFixedStep");
}

void World::RunUpdate() {
    CallEach<&Behaviour::OnUpdate>(_lists[1], "OnUpdate");
}

void World::RunLateUpdate() {
    CallEach<&Behaviour::OnLateUpdate>(_lists[2], "OnLateUpdate");
}

void World::BroadcastFocus(bool hasFocus) {
    ForEachRunning(_lists[0], [&](Behaviour* b) {
        Callback(b, "OnApplicationFocus", [&] { b->OnApplicationFocus(hasFocus); });
    });
}

void World::BroadcastPause(bool paused) {
    ForEachRunning(_lists[0], [&](Behaviour* b) {
        Callback(b, "OnApplicationPause", [&] { b->OnApplicationPause(paused); });
    });
}

void World::BroadcastQuit() {
    auto& all = _lists[0];
    size_t n = all.size();
    for (size_t i = 0; i < n && i < all.size(); ++i) {
        Behaviour* b = all[i];
        // Disabled and not yet started behaviours are told too; being alive and created is enough.
        if (b && b->IsAlive() && b->_created)
            Callback(b, "OnApplicationQuit", [b] { b->OnApplicationQuit(); });
    }
}

void World::Unlist(Behaviour* b) {
    for (int list = 0; list < 4; ++list) {
        size_t slot = b->_slot[list];
        // The slot counts only if it still holds this behaviour, which also covers lists it never
        // joined. The entry is nulled, not erased, so a running pass and the other stored slots
        // keep their indices.
        if (slot < _lists[list].size() && _lists[list][slot] == b) {
            _lists[list][slot] = nullptr;
            _needsCompact = true;
        }
    }
}

// Closes the gaps in order and rewrites the slots: [A, null, C] becomes [A, C] with C at slot 1.
// Called in the middle of a pass, it would shift entries below the loop index and make the pass
// skip some.
void World::Compact() {
    if (!_needsCompact) return;
    _needsCompact = false;
    for (int list = 0; list < 4; ++list) {
        auto& l = _lists[list];
        size_t out = 0;
        for (size_t i = 0; i < l.size(); ++i) {
            Behaviour* b = l[i];
            if (!b) continue;
            b->_slot[list] = out;
            l[out++] = b;
        }
        l.resize(out);
    }
}

}  // namespace Engine::detail
