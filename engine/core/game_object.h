#pragma once
// Scene objects: their components and their place in the transform hierarchy.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_handle.h"
#include "engine/core/transform.h"

namespace Engine {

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

    // Null when the component's own creation destroyed it (or its object); a component added to an
    // object being destroyed is born dead and still returned.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        static_assert(!std::is_same_v<T, Transform>, "every object has exactly one transform");
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        // A component whose OnCreate destroys it or its object at once may be freed by the time the
        // call returns: the caller gets null for it.
        std::shared_ptr<LifeBlock> life = raw->Life();
        const bool bornAlive = IsAlive();
        AttachComponent(std::move(owned), CallbackMask<T>());
        return bornAlive && !life->alive ? nullptr : raw;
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
