/*
 * Keeps the scenes of one engine context and the root objects listed in each, and runs the build
 * scopes that hold back callbacks. Scenes are named by integer handles looked up on each use, and
 * objects store the handle of their scene. Unloading hands a scene's roots to Teardown, then
 * forgets the scene and picks another active one. Build scopes form a stack of target scenes, and
 * closing the outermost one awakens the components deferred meanwhile.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <exception>

#include "engine/core/context.h"
#include "engine/core/squeeze.h"
#include "engine/core/log.h"
#include "engine/core/lifetime_hooks.h"

namespace Engine::detail {

World& World::Get() {
    return Context::Get<World>();
}

World::World() {
    _active = CreateScene("Untitled");
}

void World::Reset() {
    // A copy, since each unload erases its handle from _loaded.
    std::vector<int> scenes = _loaded;
    for (int handle : scenes) UnloadSceneNow(handle);
    // Emptied after the unloads, whose callbacks can still queue work.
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
    // Handles start at 1, so 0 stands for no scene.
    if (handle == 0) return nullptr;
    for (auto& s : _scenes)
        if (s->handle == handle) return s.get();
    return nullptr;
}

// Goes in load order, so the scene loaded first wins among equal names.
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
    // Made on first use, and again if it has been unloaded since.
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

// The innermost build scope decides; outside any scope it is the active scene.
int World::TargetSceneForNew() const {
    if (!_buildTargets.empty() && _buildTargets.back() != 0) return _buildTargets.back();
    return _active;
}

// Squeezes only when something was removed: A, null, C becomes A, C, and C's slot goes from 2 to
// 1.
std::vector<GameObject*>& SceneData::Roots() {
    if (holes) {
        holes = false;
        SqueezeOutNulls(roots, [](GameObject* go, std::size_t slot) { go->_rootSlot = slot; });
    }
    return roots;
}

std::vector<GameObject*>& World::RootsOf(int scene) {
    // Shared by every lookup of an unknown scene, so callers must not add to it.
    static std::vector<GameObject*> none;
    SceneData* s = FindScene(scene);
    return s ? s->Roots() : none;
}

void World::RemoveRoot(GameObject* go) {
    SceneData* s = FindScene(go->_scene);
    if (!s) return;
    std::size_t slot = go->_rootSlot;
    go->_rootSlot = static_cast<std::size_t>(-1);
    // The slot is checked before use. A match leaves a hole in constant time; otherwise the list
    // is searched and renumbered.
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
    // An index out of range, such as the default -1, appends.
    if (index < 0 || index >= static_cast<int>(roots.size())) {
        go->_rootSlot = roots.size();
        roots.push_back(go);
    } else {
        roots.insert(roots.begin() + index, go);
        for (std::size_t i = static_cast<std::size_t>(index); i < roots.size(); ++i) roots[i]->_rootSlot = i;
    }
}

// Moves roots only, as a child shares the scene of its parent.
void World::MoveToScene(GameObject* go, int handle) {
    if (!go || go->GetTransform()->Parent() || !FindScene(handle)) return;
    // A teardown frees its batch as it found it: a dying object listed in another scene would stay
    // listed there once freed.
    if (!go->IsAlive()) {
        Log::Warning("An object being destroyed cannot change scenes.", go);
        return;
    }
    // Must come before the scene handles change, because RemoveRoot finds the list through the
    // object's current scene.
    RemoveRoot(go);
    for (GameObject* o : go->Hierarchy()) o->_scene = handle;
    AddRoot(go, handle);
}

void World::UnloadSceneNow(int handle) {
    SceneData* s = FindScene(handle);
    if (!s) return;
    // The list is taken whole, so Teardown is told through its second argument not to remove the
    // roots one by one.
    std::vector<GameObject*> roots = std::move(s->Roots());
    s->roots.clear();
    Teardown(roots, true);
    // Callbacks may have created objects in the scene while it was torn down: they go too.
    for (int guard = 0; guard < 8; ++guard) {
        // Looked up afresh each round, since the callbacks may have unloaded the scene themselves.
        s = FindScene(handle);
        if (!s || s->Roots().empty()) break;
        // The Roots() call above has squeezed the list, so no null reaches Teardown.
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
        // Prefers the first loaded scene that is not the persistent one, falls back to the
        // persistent one if it is all that remains, and stays 0 when nothing is loaded.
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
    // A target of 0 is resolved now, so changing the active scene later does not redirect this
    // scope.
    _buildTargets.push_back(targetScene != 0 ? targetScene : TargetSceneForNew());
}

void World::EndBuild() {
    if (_buildTargets.empty()) return;
    _buildTargets.pop_back();
    // An inner scope only pops its target; its deferred components wait for the outermost end.
    if (!_buildTargets.empty()) return;
    // Taken out before the loop, so that a build scope opened by a callback fills and drains a
    // list of its own.
    auto deferred = std::move(_deferred);
    _deferred.clear();
    for (auto& ref : deferred) {
        Component* c = ref.Get();
        // Checked per component, as one awakened earlier may have destroyed or deactivated this
        // one's object.
        if (c && c->GetGameObject()->ActiveInHierarchy()) Awaken(c);
    }
}

// Objects come out scene by scene in load order. Reading through Roots() keeps the nulls of
// removed roots out of the walk.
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
