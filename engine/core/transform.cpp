/*
 * Works out world poses from local ones on demand, edits the parent and child tree, and lists the
 * watched transforms that moved. A setter stores a local value and calls Touch, which marks the
 * subtree's cached poses stale and lists the watched transforms in it; the next read of a pose
 * recomputes it through the parents. Tree edits unlink first and link again after, and an object
 * with no parent sits in its scene's root list in World. Child lists and the moved list hold nulls
 * for entries taken out, so code reading them raw has to skip or squeeze those.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/context.h"
#include "engine/core/squeeze.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace Engine {

// Transform

namespace {
// One per engine context. Entries are nulled and not erased, because each listed transform
// remembers its index here and erasing would shift the others.
struct MovedList {
    std::vector<Transform*> list;
    std::uint64_t reparents = 0;
};
MovedList& Moved() {
    return Context::Get<MovedList>();
}
// Larger than any real index, so the "slot < size" checks on sibling slots fail for it too.
constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);
}  // namespace

namespace detail {

// Watches are counted: two calls for one transform add 2 to its own _watchedBelow and to that of
// each ancestor, and need two calls of UnwatchTransform to undo.
void WatchTransform(Transform* t) {
    ++t->_watchers;
    t->AddWatchedBelow(1);
    // Its pose is news to the watcher; listing it also keeps "a listed transform has its watched
    // subtree listed" true.
    t->MarkMoved();
}

void UnwatchTransform(Transform* t) {
    if (t->_watchers == 0) return;
    --t->_watchers;
    t->AddWatchedBelow(-1);
    // Only the last watcher's leaving takes the transform off the list; the others still have its
    // move to read.
    if (t->_watchers == 0 && t->_movedSlot != kNotListed) {
        Moved().list[t->_movedSlot] = nullptr;
        t->_movedSlot = kNotListed;
    }
}

// Hands over the list and starts an empty one. Resetting each slot lets the next move list the
// transform again. The result holds plain pointers that a later destruction no longer nulls, so it
// has to be used before any of them is freed.
std::vector<Transform*> TakeMovedTransforms() {
    auto taken = std::move(Moved().list);
    Moved().list.clear();
    SqueezeOutNulls(taken, [](Transform* t, std::size_t) { t->_movedSlot = kNotListed; });
    return taken;
}

std::uint64_t WatchedReparents() {
    return Moved().reparents;
}

}  // namespace detail

Transform::~Transform() {
    // Without this the next taker of the list would get a pointer to a freed transform.
    if (_movedSlot != kNotListed) Moved().list[_movedSlot] = nullptr;
}

// Adds to this transform and every ancestor, which keeps each count equal to the watches in its
// whole subtree. The sum is signed so that a delta of -1 takes 3 to 2.
void Transform::AddWatchedBelow(long delta) {
    for (Transform* t = this; t; t = t->_parent)
        t->_watchedBelow = static_cast<std::uint32_t>(static_cast<long>(t->_watchedBelow) + delta);
}

// Goes down only into children with watches below them, so a large unwatched subtree costs
// nothing. It reads the raw child list, hence the null check.
void Transform::MarkMoved() {
    if (_movedSlot != kNotListed) return;  // listed, and its watched subtree with it
    if (_watchers > 0) {
        _movedSlot = Moved().list.size();
        Moved().list.push_back(this);
    }
    for (Transform* c : _children)
        if (c && c->_watchedBelow) c->MarkMoved();
}

// Stopping at a dirty child is correct only while everything under a dirty transform is dirty too.
// UpdateWorld keeps that true by cleaning the parents before the child.
void Transform::InvalidateWorld() {
    _worldDirty = true;
    for (Transform* c : _children)
        if (c && !c->_worldDirty) c->InvalidateWorld();
}

void Transform::UpdateWorld() const {
    Matrix4 local = LocalMatrix();
    if (_parent) {
        // Recurses up to the nearest clean ancestor and caches each pose on the way back.
        const WorldPose& p = _parent->World();
        _worldPose.world = p.world * local;
        _worldPose.rotation = p.rotation * _localRotation;
        // Multiplied per axis, apart from the matrix: a parent scale of (2,1,1) and a local scale
        // of (3,1,1) give (6,1,1).
        _worldPose.lossyScale = p.lossyScale * _localScale;
    } else {
        _worldPose.world = local;
        _worldPose.rotation = _localRotation;
        _worldPose.lossyScale = _localScale;
    }
    _worldDirty = false;
}

// Scales first, then rotates, then translates: with position (1,0,0), scale 2 and no rotation, the
// point (1,0,0) lands at (3,0,0).
Matrix4 Transform::LocalMatrix() const {
    Matrix4 m = glm::translate(Matrix4(1.0f), _localPosition) * glm::mat4_cast(_localRotation);
    return glm::scale(m, _localScale);
}

// Inverted anew on each call, since only the forward pose is cached.
Matrix4 Transform::WorldToLocalMatrix() const {
    return glm::inverse(LocalToWorldMatrix());
}

// Converts to the parent's space before storing: under an unrotated parent at (10,0,0) with scale
// 2, a world position of (14,0,0) is stored as (2,0,0).
void Transform::SetPosition(Vector3 p) {
    if (_parent) {
        // A parent scaled to 0 has no inverse: the local position keeps its last value rather than
        // turning NaN for good (popping in from scale 0 is a common animation).
        Vector3 local = _parent->InverseTransformPoint(p);
        if (!std::isfinite(local.x) || !std::isfinite(local.y) || !std::isfinite(local.z)) return;
        p = local;
    }
    _localPosition = p;
    Touch();
}

void Transform::SetRotation(Quaternion q) {
    // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
    // stops rounding errors from growing over repeated turns.
    _localRotation = glm::normalize(_parent ? glm::inverse(_parent->Rotation()) * q : q);
    Touch();
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    return Vector3(LocalToWorldMatrix() * Vector4(p, 1.0f));
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    return Vector3(WorldToLocalMatrix() * Vector4(p, 1.0f));
}

// A w of 0 drops the translation but keeps the scale, whereas TransformDirection only rotates.
Vector3 Transform::TransformVector(Vector3 v) const {
    return Vector3(LocalToWorldMatrix() * Vector4(v, 0.0f));
}

Vector3 Transform::InverseTransformVector(Vector3 v) const {
    return Vector3(WorldToLocalMatrix() * Vector4(v, 0.0f));
}

// A Self delta is rotated but not scaled, so its length is in world units.
void Transform::Translate(Vector3 delta, Space space) {
    if (space == Space::Self)
        SetPosition(Position() + TransformDirection(delta));
    else
        SetPosition(Position() + delta);
}

// Multiplying on the right turns about the transform's own axes, on the left about the world's.
void Transform::Rotate(Vector3 eulers, Space space) {
    Quaternion r = Quat::Euler(eulers);
    if (space == Space::Self)
        SetLocalRotation(_localRotation * r);
    else
        SetRotation(r * Rotation());
}

void Transform::Rotate(Vector3 axis, float degrees, Space space) {
    Quaternion r = Quat::AngleAxis(degrees, axis);
    if (space == Space::Self)
        SetLocalRotation(_localRotation * r);
    else
        SetRotation(r * Rotation());
}

// Swings the offset from the point, then turns the transform by the same amount: (2,0,0) turned
// 180 degrees about the Y axis through (1,0,0) ends at (0,0,0).
void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    Quaternion r = Quat::AngleAxis(degrees, axis);
    SetPosition(point + r * (Position() - point));
    SetRotation(r * Rotation());
}

void Transform::LookAt(Vector3 target, Vector3 up) {
    Vector3 d = target - Position();
    // A target at the transform's own position gives no direction, so the rotation stays as it is.
    if (glm::length(d) > 1e-6f) SetRotation(Quat::LookRotation(d, up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent || parent == this) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle
    // A teardown frees its batch as it found it: nothing moves into or out of a dying tree.
    if (!IsAlive() || (parent && !parent->IsAlive())) {
        Log::Warning("An object cannot be moved into or out of an object being destroyed.", this);
        return;
    }
    GameObject* go = GetGameObject();
    auto& world = detail::World::Get();
    // Activity and world pose are read while the old parent is still linked; afterwards they would
    // come out relative to the new one.
    bool wasActive = go->ActiveInHierarchy();
    Vector3 pos = Position();
    Quaternion rot = Rotation();
    Vector3 scale = LossyScale();
    const std::uint32_t watched = _watchedBelow;
    Unlink();
    _parent = parent;
    if (parent) {
        parent->AddChild(this);
        int scene = parent->GetGameObject()->_scene;
        if (scene != go->_scene) {
            for (GameObject* o : go->Hierarchy()) o->_scene = scene;
        }
    } else {
        world.AddRoot(go, go->_scene);
    }
    // Unlink took the count off the old ancestors but left it here. Zeroing it first lets
    // AddWatchedBelow add it once to this transform and to each new ancestor.
    if (watched) {
        _watchedBelow = 0;
        AddWatchedBelow(watched);
        ++Moved().reparents;
    }
    // A new parent changes the world pose even when no local value changes, so the setters below
    // cannot be relied on for this.
    InvalidateWorld();
    if (_watchedBelow) MarkMoved();
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        Vector3 ps = parent ? parent->LossyScale() : Vector3(1.0f);
        // A world scale of 6 under a parent scale of 2 becomes 3; an axis where the parent's scale
        // is 0 takes the world value undivided.
        auto safe = [](float a, float b) { return b != 0.0f ? a / b : a; };
        _localScale = Vector3(safe(scale.x, ps.x), safe(scale.y, ps.y), safe(scale.z, ps.z));
        Touch();
    }
    // Comes last, when links, scene and pose are settled.
    bool isActive = go->ActiveInHierarchy();
    if (wasActive != isActive) world.PropagateActivation(go, isActive);
}

// Leaves this transform's own _watchedBelow alone, and needs _parent still set to reach the old
// ancestors.
void Transform::Unlink() {
    if (_watchedBelow) {
        // The old parents lose this subtree's watched transforms.
        for (Transform* t = _parent; t; t = t->_parent) t->_watchedBelow -= _watchedBelow;
    }
    if (_parent) {
        auto& siblings = _parent->_children;
        // The slot is trusted only if it still points at this transform. The search below shifts
        // later siblings without renumbering them, and this check catches their stale slots.
        if (_siblingSlot < siblings.size() && siblings[_siblingSlot] == this) {
            siblings[_siblingSlot] = nullptr;
            ++_parent->_childHoles;
        } else {
            siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        }
        _siblingSlot = kNotListed;
        _parent = nullptr;
    } else {
        detail::World::Get().RemoveRoot(GetGameObject());
    }
}

void Transform::SqueezeChildren() const {
    detail::SqueezeOutNulls(_children, [](Transform* t, std::size_t slot) { t->_siblingSlot = slot; });
    _childHoles = 0;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

Transform* Transform::GetChild(int index) const {
    // ChildCount leaves out the holes, so the range matches the squeezed list read next.
    if (index < 0 || index >= ChildCount()) return nullptr;
    return Children()[static_cast<size_t>(index)];
}

int Transform::SiblingIndex() const {
    if (!_parent) {
        auto& roots = detail::World::Get().RootsOf(GetGameObject()->_scene);
        auto it = std::find(roots.begin(), roots.end(), GetGameObject());
        // A root missing from its scene's list reports 0.
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto& list = _parent->Children();
    if (_siblingSlot < list.size() && list[_siblingSlot] == this) return static_cast<int>(_siblingSlot);
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

// The index is the final place, because the transform is taken out first: moving A to 1 in A, B, C
// gives B, A, C.
void Transform::SetSiblingIndex(int index) {
    if (_parent) {
        // Called for its squeeze alone: a null left in the list would be dereferenced by the
        // renumbering below.
        _parent->Children();  // squeezed
        auto& list = _parent->_children;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, this);
        for (std::size_t i = 0; i < list.size(); ++i) list[i]->_siblingSlot = i;
    } else {
        auto& world = detail::World::Get();
        GameObject* go = GetGameObject();
        world.RemoveRoot(go);
        world.AddRoot(go, go->_scene, index);
    }
}

void Transform::SetAsLastSibling() {
    // Past the end of any list: clamped for a child, appended by AddRoot for a root.
    SetSiblingIndex(1 << 30);
}

// Takes the first child matching each name and never backtracks: for "a/b" with two children named
// "a", only the first is searched for "b". Returns null as soon as a name is not found.
Transform* Transform::Find(const std::string& path) const {
    const Transform* current = this;
    size_t start = 0;
    while (current && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : current->Children())
            if (c->Name() == part) {
                next = c;
                break;
            }
        current = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(current);
}

// A transform counts as a child of itself; a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == ancestor) return true;
    return false;
}

void Transform::DetachChildren() {
    // A copy, because each SetParent changes the child list being walked.
    auto children = Children();
    for (Transform* c : children) c->SetParent(nullptr, true);
}

}  // namespace Engine
