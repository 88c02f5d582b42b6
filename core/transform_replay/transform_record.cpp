/*
 * Records a transform's position and rotation as keys on one curve per component, samples them at
 * a given time and writes a sample onto a transform. Position and rotation are keyed together, so
 * the seven curves of a record are given the same times. A sampled rotation comes from four
 * independent curves and is brought to unit length only in SetData.
 */
#include "core/transform_replay/transform_record.h"

#include <cmath>

namespace Vorlane::PhysicsReplay {

void TimelinedVector3::Add(Engine::Vector3 v, float time) {
    _x.AddKey(time, v.x);
    _y.AddKey(time, v.y);
    _z.AddKey(time, v.z);
}

Engine::Vector3 TimelinedVector3::Get(float time) const {
    return {_x.Evaluate(time), _y.Evaluate(time), _z.Evaluate(time)};
}

// Fresh curves carry no keys, so times used before can be keyed again.
void TimelinedVector3::Clear() {
    _x = Engine::Curve();
    _y = Engine::Curve();
    _z = Engine::Curve();
}

void TimelinedQuaternion::Add(Engine::Quaternion q, float time) {
    _x.AddKey(time, q.x);
    _y.AddKey(time, q.y);
    _z.AddKey(time, q.z);
    _w.AddKey(time, q.w);
}

Engine::Quaternion TimelinedQuaternion::Get(float time) const {
    // glm's constructor order is (w, x, y, z).
    return Engine::Quaternion(_w.Evaluate(time), _x.Evaluate(time), _y.Evaluate(time), _z.Evaluate(time));
}

void TimelinedQuaternion::Clear() {
    _x = Engine::Curve();
    _y = Engine::Curve();
    _z = Engine::Curve();
    _w = Engine::Curve();
}

TransformData::TransformData(const Engine::Transform* transform)
    : Position(transform->Position()), Rotation(transform->Rotation()) {}

void TransformRecord::Add(const Engine::Transform* transform, float time) {
    _position.Add(transform->Position(), time);
    _rotation.Add(transform->Rotation(), time);
}

TransformData TransformRecord::Get(float time) const {
    return {_position.Get(time), _rotation.Get(time)};
}

void TransformRecord::Clear() {
    _position.Clear();
    _rotation.Clear();
}

void TransformExtensions::SetData(Engine::Transform* target, const TransformData& data) {
    target->SetPosition(data.Position);
    const Engine::Quaternion& q = data.Rotation;
    float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // The position is already applied here and stays. The finite test is needed as well, since a
    // NaN length would pass the comparison.
    if (!std::isfinite(length) || length < 1e-6f) return;
    target->SetRotation(Engine::Quaternion(q.w / length, q.x / length, q.y / length, q.z / length));
}

}  // namespace Vorlane::PhysicsReplay
