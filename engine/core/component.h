#pragma once
// Components, and behaviours: the components with an enabled flag and the per-frame lifecycle.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace Engine {

class GameObject;
class Transform;
class Behaviour;
class Routine;
class RoutineHandle;
namespace detail {
class World;
struct SceneData;
}  // namespace detail

// Something attached to a scene object. Plain components get the created and destroyed callbacks;
// the rest of the lifecycle belongs to behaviours.
class Component : public Object {
public:
    GameObject* GetGameObject() const { return _gameObject; }
    Transform* GetTransform() const;
    const std::string& Name() const override;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Called once, when the object is first active.
    virtual void OnCreate() {}
    // Called once, during the teardown, after the object has been marked dead.
    virtual void OnDestroy() {}

    bool IsCreated() const { return _created; }

private:
    friend class GameObject;
    friend class detail::World;
    GameObject* _gameObject = nullptr;
    Behaviour* _behaviour = nullptr;  // this, when it is a behaviour (saves a cast in the teardown)
    bool _created = false;
    // Its teardown has begun: whoever began it runs its disabled and destroyed callbacks.
    bool _tornDown = false;
};

// A component with an enabled flag and the per-frame lifecycle.
class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and its enable callback has run.
    bool IsActiveAndEnabled() const { return _live; }

    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // First run: before the first per-frame call and before the next physics step.
    virtual void OnStart() {}
    virtual void OnFixedStep() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnApplicationFocus(bool hasFocus) {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}

    // Frame routines hosted on this behaviour (see engine/runtime/routine.h).
    RoutineHandle StartRoutine(Routine routine);
    void StartRoutine(const RoutineHandle& stopped);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    bool HasStarted() const { return _started; }

private:
    friend class detail::World;
    friend class GameObject;
    bool _enabled = true;
    bool _live = false;
    bool _started = false;
    bool _startQueued = false;
    unsigned _callbacks = 0;
    std::size_t _slot[4] = {static_cast<std::size_t>(-1), static_cast<std::size_t>(-1),
                            static_cast<std::size_t>(-1), static_cast<std::size_t>(-1)};
};

}  // namespace Engine
