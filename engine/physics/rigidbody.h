#pragma once
// Rigid bodies. A body moves its object and every collider on it or below it that has no body of its
// own. Disabling the component (or deactivating its object) takes the body out of the simulation;
// its colliders then act as static ones. Angular velocities are in radians per second.
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace Engine {

namespace detail {
class PhysicsWorld;
}

// How a force is applied: Continuous (a force over the step, mass-dependent), Acceleration (over the
// step, mass-independent), Impulse (at once, mass-dependent), VelocityChange (at once, mass-independent).
enum class ForceType { Continuous, Acceleration, Impulse, VelocityChange };

// World axes a body may not move along or turn about.
enum class Freeze : unsigned {
    None = 0,
    PositionX = 1,
    PositionY = 2,
    PositionZ = 4,
    RotationX = 8,
    RotationY = 16,
    RotationZ = 32,
    Position = 7,
    Rotation = 56,
    All = 63,
};
constexpr Freeze operator|(Freeze a, Freeze b) {
    return static_cast<Freeze>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr Freeze operator&(Freeze a, Freeze b) {
    return static_cast<Freeze>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr bool Any(Freeze f) {
    return f != Freeze::None;
}

class Rigidbody final : public Behaviour {
public:
    ~Rigidbody() override;

    float Mass() const { return _mass; }
    // Kept above zero.
    void SetMass(float mass);
    // Linear and angular drag: the velocity loses the share drag × step / (1 + drag × step) each step.
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool use);

    // A kinematic body is moved by code only (its transform, or MovePosition and MoveRotation), pushes
    // dynamic bodies and is pushed by nothing. Switching either way keeps the pose and stops the body.
    bool IsKinematic() const { return _kinematic; }
    void SetKinematic(bool kinematic);
    Freeze Constraints() const { return _constraints; }
    void SetConstraints(Freeze constraints);

    Vector3 Velocity() const;
    void SetVelocity(Vector3 velocity);
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(Vector3 radiansPerSecond);
    float MaxAngularVelocity() const { return _maxAngularVelocity; }
    void SetMaxAngularVelocity(float radiansPerSecond);

    // In the body's local space. By default the volume-weighted centre of its colliders.
    Vector3 CenterOfMass() const;
    void SetCenterOfMass(Vector3 local);
    void ResetCenterOfMass();
    Vector3 WorldCenterOfMass() const;

    // The body's pose (its object's world pose).
    Vector3 Position() const;
    Quaternion Rotation() const;
    // Puts the body (and its object) there at once.
    void SetPosition(Vector3 position);
    void SetRotation(Quaternion rotation);
    // A kinematic body travels there during the next step, pushing what is in the way; a dynamic body
    // is put there at once.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    void AddForce(Vector3 force, ForceType type = ForceType::Continuous);
    void AddRelativeForce(Vector3 localForce, ForceType type = ForceType::Continuous);
    void AddTorque(Vector3 torque, ForceType type = ForceType::Continuous);
    void AddRelativeTorque(Vector3 localTorque, ForceType type = ForceType::Continuous);
    void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceType type = ForceType::Continuous);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();
    float SleepLinearThreshold() const { return _sleepLinear; }
    float SleepAngularThreshold() const { return _sleepAngular; }
    void SetSleepThresholds(float linear, float angular);

    void OnEnable() override;
    void OnDisable() override;

    std::uint32_t PhysicsId() const { return _physicsId; }

private:
    friend class detail::PhysicsWorld;
    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _kinematic = false;
    Freeze _constraints = Freeze::None;
    float _maxAngularVelocity = 50.0f;
    bool _customCenter = false;
    Vector3 _centerOfMass{0, 0, 0};
    float _sleepLinear = 0.05f;
    float _sleepAngular = 0.05f;
    std::uint32_t _physicsId = 0;
};

}  // namespace Engine
