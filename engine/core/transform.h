#pragma once
// The transform hierarchy: local poses, world poses kept until something above changes, and the
// list of watched transforms that moved.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Engine {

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
    int ChildCount() const { return static_cast<int>(_children.size() - _childHoles); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const {
        if (_childHoles) SqueezeChildren();
        return _children;
    }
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
    void AddChild(Transform* child) {
        child->_siblingSlot = _children.size();
        _children.push_back(child);
    }
    void SqueezeChildren() const;
    void AddWatchedBelow(long delta);

    Vector3 _localPosition{0, 0, 0};
    Quaternion _localRotation{1, 0, 0, 0};
    Vector3 _localScale{1, 1, 1};
    Transform* _parent = nullptr;
    // A child taken out leaves a null behind (so that taking many out of one parent stays linear);
    // Children() squeezes them out before anyone reads the list.
    mutable std::vector<Transform*> _children;
    mutable std::size_t _childHoles = 0;
    mutable std::size_t _siblingSlot = static_cast<std::size_t>(-1);  // a hint: checked before use
    mutable WorldPose _worldPose;
    mutable bool _worldDirty = true;
    // Watchers of this transform, watched transforms in its subtree (itself included), and its place in
    // the list of moved transforms.
    std::uint32_t _watchers = 0;
    std::uint32_t _watchedBelow = 0;
    std::size_t _movedSlot = static_cast<std::size_t>(-1);
};

}  // namespace Engine
