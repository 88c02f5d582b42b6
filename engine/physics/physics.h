#pragma once
// 3D physics on the Bullet library: the world's settings, manual stepping and the queries. Layers
// are object layers 0..31; a mask has bit n set for layer n. The default mask of every query leaves
// out layer 2, the layer that queries skip unless asked for it.
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace Engine {

class Collider;
class Rigidbody;
class Transform;

namespace Layers {
inline constexpr std::uint32_t All = 0xFFFFFFFFu;
inline constexpr int IgnoreQueries = 2;
inline constexpr std::uint32_t DefaultQueryMask = All & ~(1u << IgnoreQueries);
}  // namespace Layers

// Whether a query sees trigger colliders. Default follows Physics::QueriesHitTriggers().
enum class TriggerHits { Default, Collide, Ignore };

struct RayHit {
    Vector3 point{0, 0, 0};
    // Faces the ray's origin.
    Vector3 normal{0, 0, 0};
    float distance = 0;
    // Valid for the duration of the call that returned the hit (see engine/README.md on raw pointers).
    Collider* collider = nullptr;
    // The triangle of a triangle-mesh collider (index into its triangle list / 3); -1 for other shapes.
    int triangleIndex = -1;

    Rigidbody* AttachedRigidbody() const;
    Transform* GetTransform() const;
};

class Physics {
public:
    static constexpr float Unlimited = std::numeric_limits<float>::infinity();

    static Vector3 Gravity();
    static void SetGravity(Vector3 gravity);

    // On by default: every physics step of the frame loop simulates the world and sends the messages.
    // Off: the loop steps nothing; code calls Simulate itself.
    static bool AutoSimulation();
    static void SetAutoSimulation(bool automatic);
    // One step of `seconds`: poses in from the transforms, the simulation, poses out, then the trigger
    // and collision messages of the step.
    static void Simulate(float seconds);
    // Simulation steps run since the engine was reset.
    static long long StepCount();
    // Queries bring the world up to date with the transforms by themselves; this does it at once.
    static void SyncTransforms();

    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // The collision matrix: colliders on two ignored layers neither collide nor report triggers.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool LayerCollisionIgnored(int layerA, int layerB);

    // A body that moves less than these (units per second, radians per second) for SleepDelay()
    // seconds falls asleep; each body has its own thresholds, this delay is the world's.
    static float SleepDelay();
    static void SetSleepDelay(float seconds);

    // The nearest hit.
    static std::optional<RayHit> CastRay(const Ray& ray, float maxDistance = Unlimited,
                                         std::uint32_t layerMask = Layers::DefaultQueryMask,
                                         TriggerHits triggers = TriggerHits::Default);
    // One hit per collider, nearest first.
    static std::vector<RayHit> CastRayAll(const Ray& ray, float maxDistance = Unlimited,
                                          std::uint32_t layerMask = Layers::DefaultQueryMask,
                                          TriggerHits triggers = TriggerHits::Default);
    // The same into a buffer: the nearest buffer.size() hits; returns how many were written.
    static int CastRayAll(const Ray& ray, std::span<RayHit> buffer, float maxDistance = Unlimited,
                          std::uint32_t layerMask = Layers::DefaultQueryMask,
                          TriggerHits triggers = TriggerHits::Default);
    // The nearest hit on the segment from `from` to `to`.
    static std::optional<RayHit> CastLine(Vector3 from, Vector3 to,
                                          std::uint32_t layerMask = Layers::DefaultQueryMask,
                                          TriggerHits triggers = TriggerHits::Default);

    // Colliders touching or inside the volume, in the order they were enabled.
    static std::vector<Collider*> CollidersInSphere(Vector3 center, float radius,
                                                    std::uint32_t layerMask = Layers::DefaultQueryMask,
                                                    TriggerHits triggers = TriggerHits::Default);
    static std::vector<Collider*> CollidersInBox(Vector3 center, Vector3 halfExtents,
                                                 Quaternion orientation = Quaternion(1, 0, 0, 0),
                                                 std::uint32_t layerMask = Layers::DefaultQueryMask,
                                                 TriggerHits triggers = TriggerHits::Default);
};

namespace detail {
// Phase 3's physics steps (engine/systems.cpp): the simulation and its messages, unless the game
// steps the world itself.
void StepPhysicsOfFrame();
void DispatchPhysicsMessagesOfFrame();
}  // namespace detail

}  // namespace Engine
