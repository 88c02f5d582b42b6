#include "engine/core/world.h"

#include <algorithm>
#include <exception>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/runtime/lifetime_hooks.h"

namespace Engine::detail {

World& World::Get() {
    return Context::Get<World>();
}

World::World() {
    _active = CreateScene("Untitled");
}

void World::Reset() {
    std::vector<int> scenes = _loaded;
    for (int handle : scenes) UnloadSceneNow(handle);
    _pendingDestroy.clear();
    _startQueue.clear();
    _deferred.clear();
    _buildTargets.clear();
    Compact();
    for (auto& l : _lists) l.clear();
    _scenes.clear();
    _loaded.clear();
    _persistent = 0;
    _active = CreateScene("Untitled");
}

// Scenes

SceneData* World::FindScene(int handle) {
    if (handle == 0) return nullptr;
    for (auto& s : _scenes)
        if (s->handle == handle) return s.get();
    return nullptr;
}

SceneData* World::FindSceneByName(const std::string& name) {
    for (int h : _loaded) {
        SceneData* s = FindScene(h);
        if (s && s->name == name) return s;
    }
    return nullptr;
}

int World::CreateScene(std::string name, std::string path, int buildIndex) {
    auto data = std::make_unique<SceneData>();
    // Over the process, so that a handle kept from an earlier context never names a new scene.
    static int nextScene = 1;
    data->handle = nextScene++;
    data->name = std::move(name);
    data->path = std::move(path);
    data->buildIndex = buildIndex;
    int handle = data->handle;
    _scenes.push_back(std::move(data));
    _loaded.push_back(handle);
    return handle;
}

int World::PersistentScene() {
    if (!FindScene(_persistent)) {
        _persistent = CreateScene("KeptAcrossLoads");
        FindScene(_persistent)->persistent = true;
    }
    return _persistent;
}

bool World::SetActiveScene(int handle) {
    if (!FindScene(handle)) return false;
    _active = handle;
    return true;
}

int World::TargetSceneForNew() const {
    if (!_buildTargets.empty() && _buildTargets.back() != 0) return _buildTargets.back();
    return _active;
}

std::vector<GameObject*>& SceneData::Roots() {
    if (holes) {
        holes = false;
        std::size_t out = 0;
        for (GameObject* go : roots) {
            if (!go) continue;
            go->_rootSlot = out;
            roots[out++] = go;
        }
        roots.resize(out);
    }
    return roots;
}

std::vector<GameObject*>& World::RootsOf(int scene) {
    static std::vector<GameObject*> none;
    SceneData* s = FindScene(scene);
    return s ? s->Roots() : none;
}

void World::RemoveRoot(GameObject* go) {
    SceneData* s = FindScene(go->_scene);
    if (!s) return;
    std::size_t slot = go->_rootSlot;
    go->_rootSlot = static_cast<std::size_t>(-1);
    if (slot < s->roots.size() && s->roots[slot] == go) {
        s->roots[slot] = nullptr;
        s->holes = true;
        return;
    }
    auto& roots = s->Roots();
    roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
    for (std::size_t i = 0; i < roots.size(); ++i) roots[i]->_rootSlot = i;
}

void World::AddRoot(GameObject* go, int scene, int index) {
    SceneData* s = FindScene(scene);
    if (!s) {
        // The scene has gone: the object lands in the active scene.
        scene = _active;
        s = FindScene(scene);
    }
    go->_scene = scene;
    if (!s) return;
    auto& roots = s->Roots();
    if (index < 0 || index >= static_cast<int>(roots.size())) {
        go->_rootSlot = roots.size();
        roots.push_back(go);
    } else {
        roots.insert(roots.begin() + index, go);
        for (std::size_t i = static_cast<std::size_t>(index); i < roots.size(); ++i) roots[i]->_rootSlot = i;
    }
}

void World::MoveToScene(GameObject* go, int handle) {
    if (!go || go->GetTransform()->Parent() || !FindScene(handle)) return;
    RemoveRoot(go);
    for (GameObject* o : go->Hierarchy()) o->_scene = handle;
    AddRoot(go, handle);
}

void World::UnloadSceneNow(int handle) {
    SceneData* s = FindScene(handle);
    if (!s) return;
    std::vector<GameObject*> roots = std::move(s->Roots());
    s->roots.clear();
    Teardown(roots, true);
    // Callbacks may have created objects in the scene while it was torn down: they go too.
    for (int guard = 0; guard < 8; ++guard) {
        s = FindScene(handle);
        if (!s || s->Roots().empty()) break;
        std::vector<GameObject*> more = std::move(s->roots);
        s->roots.clear();
        Teardown(more, true);
    }
    _loaded.erase(std::remove(_loaded.begin(), _loaded.end(), handle), _loaded.end());
    _scenes.erase(
        std::remove_if(_scenes.begin(), _scenes.end(), [&](auto& d) { return d->handle == handle; }),
        _scenes.end());
    if (_persistent == handle) _persistent = 0;
    if (_active == handle) {
        _active = 0;
        for (int h : _loaded)
            if (h != _persistent) {
                _active = h;
                break;
            }
        if (_active == 0 && !_loaded.empty()) _active = _loaded.front();
    }
}

// Build scopes

void World::BeginBuild(int targetScene) {
    _buildTargets.push_back(targetScene != 0 ? targetScene : TargetSceneForNew());
}

void World::EndBuild() {
    if (_buildTargets.empty()) return;
    _buildTargets.pop_back();
    if (!_buildTargets.empty()) return;
    auto deferred = std::move(_deferred);
    _deferred.clear();
    for (auto& ref : deferred) {
        Component* c = ref.Get();
        if (c && c->GetGameObject()->ActiveInHierarchy()) Awaken(c);
    }
}

// Lifecycle

void World::AddObject(GameObject* go) {
    ++_objectCount;
}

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
        unsigned mask = b->_callbacks | 8u;  // bit 3: the list of all behaviours
        for (int list = 0; list < 4; ++list) {
            unsigned bit = list == 0 ? 8u : (1u << (list - 1));
            if (!(mask & bit)) continue;
            b->_slot[list] = _lists[list].size();
            _lists[list].push_back(b);
        }
    }
    if (!c->GetGameObject()->ActiveInHierarchy()) return;
    if (IsBuilding())
        _deferred.emplace_back(c);
    else
        Awaken(c);
}

void World::Awaken(Component* c) {
    Ref<Component> alive(c);
    if (!c->_created) {
        c->_created = true;
        Callback(c, "OnCreate", [c] { c->OnCreate(); });
    }
    if (!alive) return;
    auto* b = dynamic_cast<Behaviour*>(c);
    if (!b || !b->_enabled || b->_live || !c->GetGameObject()->ActiveInHierarchy()) return;
    b->_live = true;
    if (!b->_started && !b->_startQueued) {
        b->_startQueued = true;
        _startQueue.emplace_back(b);
    }
    Callback(c, "OnEnable", [b] { b->OnEnable(); });
}

void World::ApplyEnabled(Behaviour* b) {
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
        if (go != root && !go->ActiveSelf()) continue;
        affected.push_back(go);
        auto& children = go->GetTransform()->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back((*it)->GetGameObject());
    }
    std::vector<Ref<Component>> components;
    for (GameObject* go : affected)
        for (auto& c : go->Components()) components.emplace_back(c.get());
    if (active) {
        for (auto& ref : components) {
            Component* c = ref.Get();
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
            StopHostedRoutines(b);
            if (b->_live) {
                b->_live = false;
                Callback(b, "OnDisable", [b] { b->OnDisable(); });
            }
        }
    }
}

// Frame phases

void World::RunStarts() {
    while (!_startQueue.empty()) {
        auto queue = std::move(_startQueue);
        _startQueue.clear();
        for (auto& ref : queue) {
            Behaviour* b = ref.Get();
            if (!b) continue;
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
    size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (b && b->IsActiveAndEnabled() && b->HasStarted()) f(b);
    }
}
template <void (Behaviour::*Method)()>
void CallEach(std::vector<Behaviour*>& list, const char* what) {
    size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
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
        if (b && b->IsAlive() && b->_created)
            Callback(b, "OnApplicationQuit", [b] { b->OnApplicationQuit(); });
    }
}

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
        Teardown({go});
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
        auto pending = std::move(_pendingDestroy);
        _pendingDestroy.clear();
        for (auto& [life, target] : pending) {
            life->destroyQueued = false;
            if (life->alive) DestroyNow(target);
        }
    }
    Compact();
}

void World::TeardownCallbacks(Component* c) {
    if (Behaviour* b = c->_behaviour) {
        DestroyHostedRoutines(b);
        if (b->_live) {
            b->_live = false;
            Callback(b, "OnDisable", [b] { b->OnDisable(); });
        }
    }
}

void World::Teardown(const std::vector<GameObject*>& roots, bool wholeScene) {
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
            for (auto it = t->_children.rbegin(); it != t->_children.rend(); ++it) stack.push_back(*it);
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
        CancelBoundPromises(*go->Life());
        for (auto& c : go->_components) CancelBoundPromises(*c->Life());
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
    CancelBoundPromises(*c->Life());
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
        auto dead = std::move(_graveyard);
        _graveyard.clear();
        // Children made under a dying parent were born dead; they go with it.
        for (std::size_t i = 0; i < dead.size(); ++i) {
            for (Transform* t : dead[i]->_transform->_children) {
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

void World::Unlist(Behaviour* b) {
    for (int list = 0; list < 4; ++list) {
        size_t slot = b->_slot[list];
        if (slot < _lists[list].size() && _lists[list][slot] == b) {
            _lists[list][slot] = nullptr;
            _needsCompact = true;
        }
    }
}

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

std::vector<GameObject*> World::AllObjects(bool includeInactive) const {
    std::vector<GameObject*> out;
    for (int h : _loaded) {
        for (auto& s : _scenes) {
            if (s->handle != h) continue;
            for (GameObject* root : s->Roots())
                for (GameObject* go : root->Hierarchy(includeInactive)) out.push_back(go);
        }
    }
    return out;
}

}  // namespace Engine::detail
