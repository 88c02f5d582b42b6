#pragma once
// Scene objects, their components and the transform hierarchy.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_handle.h"

namespace Engine {

class GameObject;
class Transform;
class Behaviour;
class Routine;
class RoutineHandle;
namespace detail {
class World;
struct SceneData;
struct RoutineState;
struct RoutinePromise;
void DestroyHostedRoutines(Behaviour* host);
void StopHostedRoutines(Behaviour* host);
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
    friend struct detail::RoutineState;
    friend struct detail::RoutinePromise;
    friend class GameObject;
    friend void detail::DestroyHostedRoutines(Behaviour* host);
    friend void detail::StopHostedRoutines(Behaviour* host);
    bool _enabled = true;
    bool _live = false;
    bool _started = false;
    bool _startQueued = false;
    unsigned _callbacks = 0;
    std::size_t _slot[4] = {static_cast<std::size_t>(-1), static_cast<std::size_t>(-1),
                            static_cast<std::size_t>(-1), static_cast<std::size_t>(-1)};
    std::vector<std::shared_ptr<detail::RoutineState>> _routines;
};

enum class Space { World, Self };

namespace detail {
// Transforms watched by an engine system (the physics world watches those bearing its colliders and
// bodies) are listed here when they move, themselves or through a parent, until the system takes the
// list. Counts the reparentings of watched transforms too.
void WatchTransform(Transform* t);
void UnwatchTransform(Transform* t);
std::vector<Transform*> TakeMovedTransforms();
std::uint64_t WatchedReparents();
}  // namespace detail

class Transform final : public Component {
public:
    ~Transform() override;

    Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 p) {
        _localPosition = p;
        Touch();
    }
    Quaternion LocalRotation() const { return _localRotation; }
    void SetLocalRotation(Quaternion q) {
        _localRotation = glm::normalize(q);
        Touch();
    }
    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vector3 s) {
        _localScale = s;
        Touch();
    }
    Vector3 LocalEulerAngles() const { return Quat::ToEuler(_localRotation); }
    void SetLocalEulerAngles(Vector3 e) {
        _localRotation = Quat::Euler(e);
        Touch();
    }

    Vector3 Position() const { return Vector3(World().world[3]); }
    void SetPosition(Vector3 p);
    Quaternion Rotation() const { return World().rotation; }
    void SetRotation(Quaternion q);
    Vector3 EulerAngles() const { return Quat::ToEuler(Rotation()); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quat::Euler(e)); }
    Vector3 LossyScale() const { return World().lossyScale; }

    Vector3 Forward() const { return Rotation() * Vec3::Forward; }
    Vector3 Right() const { return Rotation() * Vec3::Right; }
    Vector3 Up() const { return Rotation() * Vec3::Up; }
    void SetForward(Vector3 f) { SetRotation(Quat::LookRotation(f)); }
    void SetUp(Vector3 u) { SetRotation(Quat::FromToRotation(Vec3::Up, u)); }

    Matrix4 LocalMatrix() const;
    Matrix4 LocalToWorldMatrix() const { return World().world; }
    Matrix4 WorldToLocalMatrix() const;
    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return Rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return glm::inverse(Rotation()) * d; }
    Vector3 TransformVector(Vector3 v) const;
    Vector3 InverseTransformVector(Vector3 v) const;

    void Translate(Vector3 delta, Space space = Space::Self);
    void Rotate(Vector3 eulers, Space space = Space::Self);
    void Rotate(Vector3 axis, float degrees, Space space = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float degrees);
    void LookAt(Vector3 target, Vector3 up = Vec3::Up);

    Transform* Parent() const { return _parent; }
    // Keeps the world pose unless told otherwise. A parent in another scene moves the object there.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Root();
    int ChildCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return _children; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A child by name, or by a path of names separated by "/".
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform* ancestor) const;
    void DetachChildren();

private:
    friend class GameObject;
    friend class detail::World;
    friend void detail::WatchTransform(Transform* t);
    friend void detail::UnwatchTransform(Transform* t);
    friend std::vector<Transform*> detail::TakeMovedTransforms();

    // The world pose, kept until this transform or a parent changes. A dirty transform has only
    // dirty descendants, so marking stops where it finds one.
    struct WorldPose {
        Matrix4 world{1.0f};
        Quaternion rotation{1, 0, 0, 0};
        Vector3 lossyScale{1, 1, 1};
    };
    const WorldPose& World() const {
        if (_worldDirty) UpdateWorld();
        return _worldPose;
    }
    void UpdateWorld() const;
    void InvalidateWorld();
    void Touch() {
        if (!_worldDirty) InvalidateWorld();
        if (_watchedBelow) MarkMoved();
    }
    void MarkMoved();
    // Takes the transform out of its parent's children (or its scene's roots), with its watch counts.
    void Unlink();
    void AddWatchedBelow(long delta);

    Vector3 _localPosition{0, 0, 0};
    Quaternion _localRotation{1, 0, 0, 0};
    Vector3 _localScale{1, 1, 1};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    mutable WorldPose _worldPose;
    mutable bool _worldDirty = true;
    // Watchers of this transform, watched transforms in its subtree (itself included), and its place in
    // the list of moved transforms.
    std::uint32_t _watchers = 0;
    std::uint32_t _watchedBelow = 0;
    std::size_t _movedSlot = static_cast<std::size_t>(-1);
};

class GameObject final : public Object {
public:
    // A new object in the active scene (or in the scene being built), under `parent` when given.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    const std::string& Name() const override { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    int Layer() const { return _layer; }
    void SetLayer(int layer);
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return _tag == tag; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    Transform* GetTransform() const { return _transform; }
    Scene GetScene() const { return Scene(_scene); }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        static_assert(!std::is_same_v<T, Transform>, "every object has exactly one transform");
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        AttachComponent(std::move(owned), CallbackMask<T>());
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    // This object and its descendants in hierarchy order (parents before children).
    std::vector<GameObject*> Hierarchy(bool includeInactive = true) const;

    ~GameObject() override;

private:
    friend class detail::World;
    friend struct detail::SceneData;
    friend class Transform;
    explicit GameObject(std::string name);
    void AttachComponent(std::unique_ptr<Component> component, unsigned callbacks);

    // Which per-frame callbacks a behaviour type declares itself: only those are called, so that a
    // scene full of behaviours pays nothing for the callbacks they do not have.
    template <class T>
    static constexpr unsigned CallbackMask() {
        if constexpr (!std::is_base_of_v<Behaviour, T>) {
            return 0;
        } else {
            unsigned mask = 0;
            if (!std::is_same_v<decltype(&T::OnUpdate), void (Behaviour::*)()>) mask |= 1;
            if (!std::is_same_v<decltype(&T::OnLateUpdate), void (Behaviour::*)()>) mask |= 2;
            if (!std::is_same_v<decltype(&T::OnFixedStep), void (Behaviour::*)()>) mask |= 4;
            return mask;
        }
    }

    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    int _scene = 0;
    // In a teardown batch (its callbacks run, or will, from that batch).
    bool _inBatch = false;
    // Index in its scene's root list when it is a root (a hint: checked before use).
    std::size_t _rootSlot = static_cast<std::size_t>(-1);
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    for (GameObject* go : Hierarchy(includeInactive))
        if (T* t = go->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    for (GameObject* go : Hierarchy(includeInactive))
        for (T* t : go->GetComponents<T>()) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = _transform; t; t = t->Parent()) {
        GameObject* go = t->GetGameObject();
        if (!includeInactive && !go->ActiveInHierarchy()) continue;
        if (T* found = go->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return _gameObject->GetComponentInParent<T>(includeInactive);
}

// Deferred to the end of the frame; the object stays alive until then.
void Destroy(Object* target);
void Destroy(GameObject* target);
// Tears down at once.
void DestroyImmediate(Object* target);

// Every object of every loaded scene in hierarchy order.
std::vector<GameObject*> AllObjects(bool includeInactive = true);

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    for (GameObject* go : AllObjects(includeInactive))
        if (T* t = go->GetComponent<T>()) return t;
    return nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (GameObject* go : AllObjects(includeInactive))
        for (T* t : go->GetComponents<T>()) out.push_back(t);
    return out;
}
GameObject* FindObject(const std::string& name);

}  // namespace Engine
