#pragma once
// Fluent setters: each changes the named components, keeps the others and returns its own target, so
// that calls chain. Rotations are Euler angles in degrees; "local" is relative to the parent.
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace Vorlane {

struct TransformExtensions {
    static Engine::Transform* SetPosition(Engine::Transform* t, Engine::Vector3 position);
    static Engine::Transform* SetPositionX(Engine::Transform* t, float x);
    static Engine::Transform* SetPositionY(Engine::Transform* t, float y);
    static Engine::Transform* SetPositionZ(Engine::Transform* t, float z);
    static Engine::Transform* SetPositionXY(Engine::Transform* t, float x, float y);

    static Engine::Transform* SetLocalPosition(Engine::Transform* t, Engine::Vector3 position);
    static Engine::Transform* SetLocalPosition(Engine::Transform* t, float x, float y, float z);
    static Engine::Transform* SetLocalPositionX(Engine::Transform* t, float x);
    static Engine::Transform* SetLocalPositionY(Engine::Transform* t, float y);
    static Engine::Transform* SetLocalPositionZ(Engine::Transform* t, float z);
    static Engine::Transform* SetLocalPositionXY(Engine::Transform* t, float x, float y);

    static Engine::Transform* SetLocalScale(Engine::Transform* t, Engine::Vector3 scale);
    // The z scale is kept.
    static Engine::Transform* SetLocalScaleXY(Engine::Transform* t, float x, float y);

    static Engine::Transform* SetLocalRotation(Engine::Transform* t, Engine::Vector3 euler);
    // Reads the local Euler angles, replaces one and writes the rotation back.
    static Engine::Transform* SetLocalRotationY(Engine::Transform* t, float angle);
    static Engine::Transform* SetLocalRotationZ(Engine::Transform* t, float angle);
};

// The same on a component, through its transform; each returns the component with its own type.
struct BehaviourExtensions {
    // The world pose is kept.
    template <class T>
    static T* SetParent(T* c, Engine::Transform* parent) {
        c->GetTransform()->SetParent(parent, true);
        return c;
    }
    template <class T>
    static T* SetPosition(T* c, Engine::Vector3 position) {
        TransformExtensions::SetPosition(c->GetTransform(), position);
        return c;
    }
    template <class T>
    static T* SetPositionX(T* c, float x) {
        TransformExtensions::SetPositionX(c->GetTransform(), x);
        return c;
    }
    template <class T>
    static T* SetPositionY(T* c, float y) {
        TransformExtensions::SetPositionY(c->GetTransform(), y);
        return c;
    }
    template <class T>
    static T* SetPositionXY(T* c, float x, float y) {
        TransformExtensions::SetPositionXY(c->GetTransform(), x, y);
        return c;
    }
    template <class T>
    static T* SetLocalPosition(T* c, Engine::Vector3 position) {
        c->GetTransform()->SetLocalPosition(position);
        return c;
    }
    template <class T>
    static T* SetLocalPositionX(T* c, float x) {
        TransformExtensions::SetLocalPositionX(c->GetTransform(), x);
        return c;
    }
    template <class T>
    static T* SetLocalPositionY(T* c, float y) {
        TransformExtensions::SetLocalPositionY(c->GetTransform(), y);
        return c;
    }
    template <class T>
    static T* SetLocalScale(T* c, Engine::Vector3 scale) {
        c->GetTransform()->SetLocalScale(scale);
        return c;
    }
};

// The same on a scene object.
struct SceneObjectExtensions {
    // The world pose is kept.
    static Engine::GameObject* SetParent(Engine::GameObject* go, Engine::Transform* parent);
    static Engine::GameObject* SetLocalPosition(Engine::GameObject* go, Engine::Vector3 position);
    static Engine::GameObject* SetLocalScale(Engine::GameObject* go, Engine::Vector3 scale);
    static Engine::GameObject* SetLocalRotation(Engine::GameObject* go, Engine::Vector3 euler);
};

}  // namespace Vorlane
