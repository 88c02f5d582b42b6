#pragma once
// Key-framed curves of a transform's world position and rotation: sampled over time, evaluated at any
// time (the end values hold outside the keys).
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/render/curve.h"

namespace Vorlane::PhysicsReplay {

class TimelinedVector3 {
public:
    // One key per component curve; a second key at a time already keyed is dropped.
    void Add(Engine::Vector3 v, float time);
    Engine::Vector3 Get(float time) const;
    void Clear();

    const Engine::Curve& X() const { return _x; }
    const Engine::Curve& Y() const { return _y; }
    const Engine::Curve& Z() const { return _z; }

private:
    Engine::Curve _x, _y, _z;
};

class TimelinedQuaternion {
public:
    void Add(Engine::Quaternion q, float time);
    // The four components are evaluated apart and not normalised.
    Engine::Quaternion Get(float time) const;
    void Clear();

private:
    Engine::Curve _x, _y, _z, _w;
};

struct TransformData {
    TransformData() = default;
    TransformData(Engine::Vector3 position, Engine::Quaternion rotation)
        : Position(position), Rotation(rotation) {}
    // The transform's world position and rotation.
    explicit TransformData(const Engine::Transform* transform);

    Engine::Vector3 Position{0, 0, 0};
    Engine::Quaternion Rotation{1, 0, 0, 0};
};

class TransformRecord {
public:
    // The transform's world position and world rotation at `time`.
    void Add(const Engine::Transform* transform, float time);
    TransformData Get(float time) const;
    void Clear();

    const TimelinedVector3& PositionCurves() const { return _position; }

private:
    TimelinedVector3 _position;
    TimelinedQuaternion _rotation;
};

struct TransformExtensions {
    // World position, then world rotation. The rotation is normalised first; one of (nearly) zero
    // length, or not finite, leaves the present rotation, since evaluated curves need not be unit.
    static void SetData(Engine::Transform* target, const TransformData& data);
};

}  // namespace Vorlane::PhysicsReplay
