/*
 * Builds objects with their transforms, tracks their active state and answers scene queries,
 * leaving the running of callbacks to detail::World. A change here first updates the object's own
 * fields and only then calls the world, which reads those fields to decide what to run. Scene
 * holds just a handle and looks its data up on each call, so a handle without a scene yields empty
 * results.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace Engine {

// Component

Transform* Component::GetTransform() const {
    return _gameObject ? _gameObject->GetTransform() : nullptr;
}

const std::string& Component::Name() const {
    // A static empty string gives the returned reference something lasting to point to when there
    // is no object.
    static const std::string none;
    return _gameObject ? _gameObject->Name() : none;
}

// Behaviour

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // The flag is stored first because ApplyEnabled reads it. A dead behaviour keeps the new flag
    // but gets no callback.
    if (IsAlive()) detail::World::Get().ApplyEnabled(this);
}

// GameObject

GameObject::GameObject(std::string name) : _name(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    auto& world = detail::World::Get();
    auto* go = new GameObject(std::move(name));
    auto transform = std::unique_ptr<Transform>(new Transform());
    transform->_gameObject = go;
    go->_transform = transform.get();
    go->_components.push_back(std::move(transform));
    world.AddObject(go);
    if (parent) {
        // A child takes its parent's scene, even when new root objects would currently go
        // elsewhere.
        go->_scene = parent->GetGameObject()->_scene;
        go->_transform->_parent = parent;
        parent->AddChild(go->_transform);
        if (!parent->IsAlive()) {
            // Made under a dying parent (from its teardown callbacks): it dies with the parent.
            go->Life()->MarkDead();
            go->_transform->Life()->MarkDead();
            go->_transform->_tornDown = true;
        }
    } else {
        go->_scene = world.TargetSceneForNew();
        world.AddRoot(go, go->_scene);
    }
    // The transform bypasses AttachComponent, so it is marked created by hand; otherwise a later
    // activation would send it through the creation step in World::Awaken.
    go->_transform->_created = true;
    return go;
}

void GameObject::SetLayer(int layer) {
    _layer = std::clamp(layer, 0, 31);
}

bool GameObject::ActiveInHierarchy() const {
    for (const Transform* t = _transform; t; t = t->Parent())
        if (!t->GetGameObject()->_activeSelf) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active || !IsAlive()) return;
    // The effective state is compared before and after the change. Under an inactive parent both
    // are false, so only the flag changes and no callbacks run.
    bool was = ActiveInHierarchy();
    _activeSelf = active;
    bool now = ActiveInHierarchy();
    if (was != now) detail::World::Get().PropagateActivation(this, now);
}

void GameObject::AttachComponent(std::unique_ptr<Component> component, unsigned callbacks) {
    Component* raw = component.get();
    raw->_gameObject = this;
    if (auto* b = dynamic_cast<Behaviour*>(raw)) {
        // The mask must be in place before the world is told, since OnComponentAttached picks the
        // update lists from it.
        b->_callbacks = callbacks;
        raw->_behaviour = b;
    }
    // Stored before the world is told, so that OnCreate can already find the component through
    // GetComponent.
    _components.push_back(std::move(component));
    detail::World::Get().OnComponentAttached(raw);
}

std::vector<GameObject*> GameObject::Hierarchy(bool includeInactive) const {
    std::vector<GameObject*> out;
    std::vector<const Transform*> stack{_transform};
    // Once the ancestors are known to be active, the loop needs to test only each object's own
    // flag.
    if (!includeInactive && !ActiveInHierarchy()) return out;
    while (!stack.empty()) {
        const Transform* t = stack.back();
        stack.pop_back();
        GameObject* go = t->GetGameObject();
        if (!includeInactive && !go->_activeSelf) continue;
        out.push_back(go);
        auto& children = t->Children();
        // Pushed in reverse so that the first child is popped first: a root with children B and C
        // gives root, B, B's descendants, then C.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

void Destroy(Object* target) {
    if (target) detail::World::Get().QueueDestroy(target);
}
void Destroy(GameObject* target) {
    Destroy(static_cast<Object*>(target));
}
void DestroyImmediate(Object* target) {
    if (target) detail::World::Get().DestroyNow(target);
}

std::vector<GameObject*> AllObjects(bool includeInactive) {
    return detail::World::Get().AllObjects(includeInactive);
}

GameObject* FindObject(const std::string& name) {
    // Inactive objects are not found, and among equal names the first in the list wins. Each call
    // builds the full list.
    for (GameObject* go : AllObjects(false))
        if (go->Name() == name) return go;
    return nullptr;
}

// Scene handle

bool Scene::IsValid() const {
    return detail::World::Get().FindScene(_handle) != nullptr;
}
bool Scene::IsLoaded() const {
    return IsValid();
}
const std::string& Scene::Name() const {
    static const std::string none;
    auto* s = detail::World::Get().FindScene(_handle);
    return s ? s->name : none;
}
const std::string& Scene::Path() const {
    static const std::string none;
    auto* s = detail::World::Get().FindScene(_handle);
    return s ? s->path : none;
}
int Scene::BuildIndex() const {
    auto* s = detail::World::Get().FindScene(_handle);
    return s ? s->buildIndex : -1;
}
std::vector<GameObject*> Scene::RootObjects() const {
    auto* s = detail::World::Get().FindScene(_handle);
    return s ? s->Roots() : std::vector<GameObject*>{};
}
int Scene::RootCount() const {
    auto* s = detail::World::Get().FindScene(_handle);
    return s ? static_cast<int>(s->Roots().size()) : 0;
}

}  // namespace Engine
