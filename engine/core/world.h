#pragma once
// The engine's object and scene registry. Internal: game code uses GameObject, Scene and the scene
// manager instead.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/game_object.h"

namespace Engine::detail {

struct SceneData {
    int handle = 0;
    std::string name;
    std::string path;
    int buildIndex = -1;
    bool persistent = false;
    // Removed roots leave a null behind (so that tearing many down stays linear); Roots() squeezes
    // them out before anyone reads the list.
    std::vector<GameObject*>& Roots();
    std::vector<GameObject*> roots;
    bool holes = false;
};

class World {
public:
    // The engine context's object world.
    static World& Get();
    World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Tears down every object of every scene and starts over with one empty scene.
    void Reset();

    // Scenes.
    SceneData* FindScene(int handle);
    SceneData* FindSceneByName(const std::string& name);
    int CreateScene(std::string name, std::string path = {}, int buildIndex = -1);
    int PersistentScene();
    const std::vector<int>& LoadedScenes() const { return _loaded; }
    int ActiveScene() const { return _active; }
    bool SetActiveScene(int handle);
    // Tears the scene's objects down and forgets it.
    void UnloadSceneNow(int handle);
    void MoveToScene(GameObject* go, int handle);
    int TargetSceneForNew() const;

    // Objects created inside a build scope get their created and enabled callbacks when the
    // outermost scope ends, after the builder has set their values.
    void BeginBuild(int targetScene = 0);
    void EndBuild();
    bool IsBuilding() const { return !_buildTargets.empty(); }

    // Called by GameObject and Behaviour.
    void AddObject(GameObject* go);
    void OnComponentAttached(Component* c);
    void Awaken(Component* c);
    void PropagateActivation(GameObject* root, bool active);
    void ApplyEnabled(Behaviour* b);
    void RemoveRoot(GameObject* go);
    void AddRoot(GameObject* go, int scene, int index = -1);
    std::vector<GameObject*>& RootsOf(int scene);

    // Frame phases.
    void RunStarts();
    void RunFixedStep();
    void RunUpdate();
    void RunLateUpdate();
    void BroadcastFocus(bool hasFocus);
    void BroadcastPause(bool paused);
    void BroadcastQuit();

    // Destruction.
    void QueueDestroy(Object* target);
    void DestroyNow(Object* target);
    void ProcessPendingDestroys();
    bool HasPendingDestroys() const { return !_pendingDestroy.empty(); }

    std::vector<GameObject*> AllObjects(bool includeInactive) const;
    size_t ObjectCount() const { return _objectCount; }

    // Work deferred to the end of a teardown (cancellation notices of owner-bound tasks).
    void AfterTeardown(std::function<void()> action) { _afterTeardown.push_back(std::move(action)); }
    bool InTeardown() const { return _teardownDepth > 0; }

private:
    void Teardown(std::span<GameObject* const> roots, bool wholeScene = false);
    void TeardownCallbacks(Component* c);
    void EndTeardown();
    void TeardownComponent(Component* c);
    void Callback(Component* c, const char* what, const std::function<void()>& call);
    void RunAfterTeardown();
    void Compact();
    void Unlist(Behaviour* b);

    std::vector<std::unique_ptr<SceneData>> _scenes;
    std::vector<int> _loaded;
    int _active = 0;
    int _persistent = 0;
    std::vector<int> _buildTargets;
    std::vector<Ref<Component>> _deferred;

    std::size_t _objectCount = 0;  // made and not yet torn down
    // All behaviours (focus, pause, quit), and those with per-frame, late and physics-step callbacks.
    std::vector<Behaviour*> _lists[4];
    bool _needsCompact = false;
    std::vector<Ref<Behaviour>> _startQueue;
    std::vector<std::pair<std::shared_ptr<LifeBlock>, Object*>> _pendingDestroy;
    // The last round's emptied list, handed back to the next one so that a big frame of destroys
    // does not grow a new list from nothing.
    std::vector<std::pair<std::shared_ptr<LifeBlock>, Object*>> _spareDestroy;
    std::vector<std::function<void()>> _afterTeardown;
    // Objects torn down inside another teardown are freed when the outermost one ends, so that the
    // callbacks still on the stack never find their object freed under them.
    std::vector<GameObject*> _graveyard;
    std::vector<GameObject*> _spareGraveyard;  // the freeing list of the outermost teardown, reused
    // Working lists of the teardowns on the stack, one set per depth, kept for reuse.
    struct TeardownScratch {
        std::vector<GameObject*> taken, batch;
        std::vector<Component*> owned;
        std::vector<std::size_t> firstOf;
        std::vector<Transform*> stack;
    };
    std::vector<std::unique_ptr<TeardownScratch>> _scratch;
    int _teardownDepth = 0;
};

// Builds objects with their callbacks deferred until the scope ends.
class BuildScope {
public:
    explicit BuildScope(int targetScene = 0) { World::Get().BeginBuild(targetScene); }
    ~BuildScope() { World::Get().EndBuild(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

}  // namespace Engine::detail
