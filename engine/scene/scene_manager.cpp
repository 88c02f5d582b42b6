/*
 * Carries scene changes from request to completion. LoadSceneAsync and UnloadSceneAsync check the
 * name at once but only queue a request with its AsyncOperation. Advance later builds or unloads
 * the scene, marks the operation done and raises the events, and the Task forms finish by
 * subscribing to that completion. LoadFirstScene bypasses the queue. The build list and the queue
 * live in the engine context, while the world keeps the scenes and hands out integer handles for
 * them.
 */
#include "engine/scene/scene_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/awaitables.h"
#include "engine/core/context.h"

namespace Engine {


namespace {
struct BuildEntry {
    std::string name;
    std::string path;
    SceneManager::Builder builder;
};
// One queued load or unload; the operation is shared with the caller, who may drop it while the
// queue still holds it.
struct Request {
    bool load;
    std::string name;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> op;
};
struct SceneState {
    std::vector<BuildEntry> build;
    std::vector<Request> queue;
};
SceneState& S() {
    return Context::Get<SceneState>();
}
// With duplicate names the first registered entry wins. The pointer leads into the build vector,
// so adding an entry can invalidate it.
const BuildEntry* FindBuild(const std::string& name) {
    for (auto& e : S().build)
        if (e.name == name) return &e;
    return nullptr;
}

// The scene exists before its builder runs, and the scope ties the build to its handle. A throwing
// builder is logged and the handle still returned, so a partly built scene counts as loaded.
int BuildScene(const BuildEntry& entry, int buildIndex) {
    auto& world = detail::World::Get();
    int handle = world.CreateScene(entry.name, entry.path, buildIndex);
    if (entry.builder) {
        detail::BuildScope scope(handle);
        try {
            entry.builder(Scene(handle));
        } catch (...) {
            Log::Exception(std::current_exception(), nullptr, "building scene " + entry.name);
        }
    }
    return handle;
}
}  // namespace

int SceneManager::AddToBuild(std::string name, std::string assetPath, Builder builder) {
    // The list only grows at its end, so an index once returned stays valid: the first entry gets
    // 0, the second 1.
    S().build.push_back({std::move(name), std::move(assetPath), std::move(builder)});
    return static_cast<int>(S().build.size()) - 1;
}

bool SceneManager::IsInBuild(const std::string& assetPath) {
    return BuildIndexOf(assetPath) >= 0;
}

int SceneManager::BuildIndexOf(const std::string& assetPath) {
    for (size_t i = 0; i < S().build.size(); ++i)
        if (S().build[i].path == assetPath) return static_cast<int>(i);
    return -1;
}

int SceneManager::SceneCountInBuild() {
    return static_cast<int>(S().build.size());
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    if (!FindBuild(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build.");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    S().queue.push_back({true, name, mode, op});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    auto* data = detail::World::Get().FindSceneByName(name);
    if (!data) {
        Log::Error("Scene '" + name + "' cannot be unloaded because it is not loaded.");
        return nullptr;
    }
    // Asking twice for the same unload is refused the second time.
    for (auto& r : S().queue)
        if (!r.load && r.name == name) return nullptr;
    auto op = std::make_shared<AsyncOperation>();
    // An unload knows its scene from the start; a load's operation gets one only when Advance has
    // built it.
    op->_scene = Scene(data->handle);
    S().queue.push_back({false, name, LoadSceneMode::Additive, op});
    return op;
}

// Both complete in phase 12 of the frame that carries the operation out.
Task<Scene> SceneManager::LoadAsync(std::string name, LoadSceneMode mode) {
    auto op = LoadSceneAsync(name, mode);
    if (!op)
        return Task<Scene>::FromException(
            std::make_exception_ptr(SceneLoadException("Scene '" + name + "' is not in the build")));
    TaskCompletionSource<Scene> done;
    AsyncOperation* raw = op.get();  // the event lives in the operation, so no owning capture
    // The scene is read when the event fires, since the operation has no scene yet at this point.
    op->Completed.Subscribe([done, raw]() mutable { done.TrySetResult(raw->GetScene()); });
    return done.GetTask();
}

Task<> SceneManager::UnloadAsync(std::string name) {
    auto op = UnloadSceneAsync(name);
    if (!op)
        return Task<>::FromException(
            std::make_exception_ptr(SceneLoadException("Scene '" + name + "' is not loaded")));
    TaskCompletionSource<> done;
    op->Completed.Subscribe([done]() mutable { done.TrySetResult(); });
    return done.GetTask();
}

void SceneManager::LoadFirstScene() {
    if (S().build.empty()) return;
    auto& world = detail::World::Get();
    // A copy, because unloading changes the world's own list. It is taken before the new scene is
    // built, so that scene is not among those unloaded below.
    std::vector<int> old = world.LoadedScenes();
    int handle = BuildScene(S().build.front(), 0);
    // The new scene becomes active before the old ones go, unlike a Single load in Advance, which
    // unloads first.
    world.SetActiveScene(handle);
    for (int h : old) {
        auto* d = world.FindScene(h);
        if (d && !d->persistent) world.UnloadSceneNow(h);
    }
    SceneLoaded.Raise(Scene(handle), LoadSceneMode::Single);
}

void SceneManager::Advance() {
    auto& world = detail::World::Get();
    // Requests queued by handlers during one round run in the next round of the same call. The
    // limit of 16 stops handlers that keep requesting scenes from holding the frame forever; what
    // is left waits for the next call.
    for (int round = 0; round < 16 && !S().queue.empty(); ++round) {
        // The batch is taken out first, so a handler that queues a request adds to the fresh queue
        // and not to the vector being iterated.
        auto queue = std::move(S().queue);
        S().queue.clear();
        for (auto& r : queue) {
            if (r.load) {
                const BuildEntry* entry = FindBuild(r.name);
                if (!entry) continue;
                if (r.mode == LoadSceneMode::Single) {
                    std::vector<int> old = world.LoadedScenes();
                    for (int h : old) {
                        auto* d = world.FindScene(h);
                        // Looked up again for each handle, since a SceneUnloaded handler may have
                        // changed the world; the persistent scene outlives Single loads.
                        if (!d || d->persistent) continue;
                        Scene gone(h);
                        world.UnloadSceneNow(h);
                        SceneUnloaded.Raise(gone);
                    }
                }
                int handle = BuildScene(*entry, BuildIndexOf(entry->path));
                // An additive load leaves the active scene alone unless the active handle is 0.
                if (r.mode == LoadSceneMode::Single || world.ActiveScene() == 0) world.SetActiveScene(handle);
                // The operation is filled in before any event, so SceneLoaded handlers already see
                // it done with its scene. Completed follows after SceneLoaded.
                r.op->_scene = Scene(handle);
                r.op->_done = true;
                SceneLoaded.Raise(Scene(handle), r.mode);
            } else {
                // The scene may have gone since the request, for example through a Single load
                // earlier in the batch. The operation then still completes, but SceneUnloaded is
                // not raised.
                auto* d = world.FindSceneByName(r.name);
                if (d) {
                    Scene gone(d->handle);
                    world.UnloadSceneNow(d->handle);
                    SceneUnloaded.Raise(gone);
                }
                r.op->_done = true;
            }
            r.op->Completed.RaiseOnce();
        }
    }
}

Scene SceneManager::GetActiveScene() {
    return Scene(detail::World::Get().ActiveScene());
}

bool SceneManager::SetActiveScene(Scene scene) {
    return detail::World::Get().SetActiveScene(scene.Handle());
}

Scene SceneManager::GetSceneByName(const std::string& name) {
    auto* d = detail::World::Get().FindSceneByName(name);
    return d ? Scene(d->handle) : Scene();
}

Scene SceneManager::CreateScene(const std::string& name) {
    return Scene(detail::World::Get().CreateScene(name));
}

int SceneManager::LoadedSceneCount() {
    return static_cast<int>(detail::World::Get().LoadedScenes().size());
}

Scene SceneManager::GetSceneAt(int index) {
    auto& loaded = detail::World::Get().LoadedScenes();
    // An index outside the loaded list gives a default Scene, so with two scenes loaded only 0 and
    // 1 yield one of them.
    if (index < 0 || index >= static_cast<int>(loaded.size())) return Scene();
    return Scene(loaded[static_cast<size_t>(index)]);
}

void SceneManager::MoveGameObjectToScene(GameObject* go, Scene scene) {
    detail::World::Get().MoveToScene(go, scene.Handle());
}

void SceneManager::KeepAcrossLoads(GameObject* go) {
    if (!go) return;
    // Passing a child moves its topmost ancestor, so the object is not torn from its hierarchy.
    Transform* root = go->GetTransform()->Root();
    auto& world = detail::World::Get();
    world.MoveToScene(root->GetGameObject(), world.PersistentScene());
}

}  // namespace Engine
