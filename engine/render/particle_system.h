#pragma once
// CPU particle systems. A system emits particles over its duration (at a rate and in bursts) from a
// shape, moves them under gravity, ages, colours and sizes them, and lets them bounce off planes and
// colliders, reporting hits to the objects hit and to its own object. It draws them as camera-facing
// quads. With a fixed random seed a system makes the same particles each time it plays from a stop.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/curve.h"
#include "engine/render/gradient.h"
#include "engine/render/renderer.h"

namespace Engine {

enum class MinMaxCurveMode { Constant, Curve, TwoConstants, TwoCurves };

// A number that is a constant, a curve over normalised time, or random between two of either.
struct MinMaxCurve {
    MinMaxCurveMode mode = MinMaxCurveMode::Constant;
    float constantMin = 0;
    float constantMax = 0;  // the constant, in constant mode
    Curve curveMin;
    Curve curveMax;  // the curve, in curve mode
    // Scales curves and the upper of two constants' range alike; in constant mode it is the constant.
    float curveMultiplier = 1;

    MinMaxCurve(float constant = 0) : constantMax(constant) {}
    static MinMaxCurve Between(float min, float max);
    static MinMaxCurve FromCurve(Curve curve, float multiplier = 1);
    static MinMaxCurve BetweenCurves(Curve min, Curve max, float multiplier = 1);

    float Constant() const { return constantMax; }
    // The constant in constant mode, the curve multiplier otherwise.
    float Multiplier() const;
    void SetMultiplier(float multiplier);
    // At normalised time t, `random` in 0..1 choosing between the two ends.
    float Evaluate(float t, float random = 0) const;
};

enum class MinMaxGradientMode { Color, Gradient, TwoColors, TwoGradients, RandomColor };

// A colour that is constant, a gradient over normalised time, random between two of either, or a
// random point of a gradient.
struct MinMaxGradient {
    MinMaxGradientMode mode = MinMaxGradientMode::Color;
    Color colorMin{1, 1, 1, 1};
    Color colorMax{1, 1, 1, 1};  // the colour, in colour mode
    Engine::Gradient gradientMin;
    Engine::Gradient gradientMax;  // the gradient, in gradient and random-colour mode

    MinMaxGradient(Color color = Color::White()) : colorMax(color) {}
    MinMaxGradient(Engine::Gradient gradient)
        : mode(MinMaxGradientMode::Gradient), gradientMax(std::move(gradient)) {}
    static MinMaxGradient Between(Color min, Color max);
    static MinMaxGradient RandomFrom(Engine::Gradient gradient);

    Color Evaluate(float t, float random = 0) const;
};

enum class ParticleSimulationSpace { Local, World };
enum class ParticleStopAction { None, Disable, Destroy };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

struct ParticleMainModule {
    float duration = 5.0f;
    bool loop = true;
    MinMaxCurve startDelay{0.0f};
    MinMaxCurve startLifetime{5.0f};
    MinMaxCurve startSpeed{5.0f};
    MinMaxCurve startSize{1.0f};
    MinMaxCurve startRotation{0.0f};  // degrees
    MinMaxGradient startColor;
    // Times the physics world's gravity.
    MinMaxCurve gravityModifier{0.0f};
    // Local: particles keep their place relative to the system as it moves.
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    float simulationSpeed = 1.0f;
    bool useUnscaledTime = false;
    int maxParticles = 1000;
    // Plays whenever the system is enabled on an active object.
    bool playOnEnable = true;
    ParticleStopAction stopAction = ParticleStopAction::None;
};

struct ParticleBurst {
    float time = 0;
    MinMaxCurve count{30.0f};
    // 0: repeat for ever (every `interval` seconds).
    int cycles = 1;
    float interval = 0.01f;
    float probability = 1;
};

struct ParticleEmissionModule {
    bool enabled = true;
    // Particles per second, over the system's normalised time.
    MinMaxCurve rateOverTime{10.0f};
    std::vector<ParticleBurst> bursts;
};

enum class ParticleShapeType { Sphere, Hemisphere, Cone, Box, Circle, Edge, Point };

// Where particles start and which way they go, in the shape's space (forward is +z); the shape is
// placed by its position, rotation (Euler degrees) and scale in the system's space.
struct ParticleShapeModule {
    bool enabled = true;
    ParticleShapeType shapeType = ParticleShapeType::Cone;
    float radius = 1.0f;
    // 0: emit from the surface, 1: from anywhere inside.
    float radiusThickness = 1.0f;
    // Opening of the cone, in degrees.
    float angle = 25.0f;
    Vector3 position{0, 0, 0};
    Vector3 rotation{0, 0, 0};
    Vector3 scale{1, 1, 1};
    // 0 keeps the shape's direction, 1 makes it random.
    float randomDirectionAmount = 0;
};

struct ParticleColorOverLifetimeModule {
    bool enabled = false;
    MinMaxGradient color;
};

struct ParticleSizeOverLifetimeModule {
    bool enabled = false;
    MinMaxCurve size{1.0f};
};

enum class ParticleCollisionType { Planes, World };

struct ParticleCollisionModule {
    bool enabled = false;
    // Planes: the planes given (each a transform: its up is the normal); World: the planes and the
    // physics colliders on the layers of `collidesWith`.
    ParticleCollisionType type = ParticleCollisionType::Planes;
    std::vector<Ref<Transform>> planes;
    // Share of the speed lost, and of the speed along the normal kept, on a hit.
    MinMaxCurve dampen{0.0f};
    MinMaxCurve bounce{1.0f};
    // Share of the start lifetime a hit takes.
    MinMaxCurve lifetimeLoss{0.0f};
    // A particle slower than this after a hit dies.
    float minKillSpeed = 0;
    // A particle's radius for collisions is half its size times this.
    float radiusScale = 1.0f;
    std::uint32_t collidesWith = 0xFFFFFFFFu;
    bool sendCollisionMessages = false;

    void SetPlane(int index, Transform* plane);
    Transform* GetPlane(int index) const;
};

struct Particle {
    Vector3 position{0, 0, 0};  // world space
    Vector3 velocity{0, 0, 0};
    float startLifetime = 1;
    float remainingLifetime = 1;
    float startSize = 1;
    float size = 1;
    float rotation = 0;
    Color startColor{1, 1, 1, 1};
    Color color{1, 1, 1, 1};
    std::uint32_t randomSeed = 0;
    // Normalised age, 0 at birth, 1 at death.
    float Age() const { return startLifetime > 0 ? 1.0f - remainingLifetime / startLifetime : 1.0f; }
};

// One hit of particles on an object in the last step.
struct ParticleCollisionEvent {
    Vector3 intersection{0, 0, 0};
    Vector3 normal{0, 1, 0};
    Vector3 velocity{0, 0, 0};
    Ref<GameObject> other;
};

// Behaviours that want to hear of particle hits implement this. On the object hit, `other` is the
// object of the particle system; on the particle system's object, `other` is the object hit. Each
// pair is reported once per frame, after every system has stepped.
class ParticleCollisionReceiver {
public:
    virtual ~ParticleCollisionReceiver() = default;
    virtual void OnParticlesHit(GameObject* other) = 0;
};

// What the backend draws for the particles: one camera-facing quad each.
struct ParticleGeometry {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<std::uint32_t> triangles;
};

class ParticleSystem : public Renderer {
public:
    ParticleSystem();
    ~ParticleSystem() override;

    ParticleMainModule& Main() { return _main; }
    const ParticleMainModule& Main() const { return _main; }
    ParticleEmissionModule& Emission() { return _emission; }
    ParticleShapeModule& Shape() { return _shape; }
    ParticleColorOverLifetimeModule& ColorOverLifetime() { return _colorOverLifetime; }
    ParticleSizeOverLifetimeModule& SizeOverLifetime() { return _sizeOverLifetime; }
    ParticleCollisionModule& Collision() { return _collision; }

    // A fixed seed makes every play from a stop the same; the automatic seed draws from the engine's
    // random service.
    bool UseAutoRandomSeed() const { return _autoSeed; }
    void SetUseAutoRandomSeed(bool automatic) { _autoSeed = automatic; }
    std::uint32_t RandomSeed() const { return _seed; }
    void SetRandomSeed(std::uint32_t seed) {
        _seed = seed;
        _autoSeed = false;
    }

    // Starts emitting (after the start delay) from the start of the duration, or resumes a pause.
    void Play(bool withChildren = true);
    // Stops emitting; the particles in the air live on unless cleared.
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits at once, playing or not.
    void Emit(int count);

    bool IsPlaying() const { return _playing && !_paused; }
    bool IsEmitting() const { return _playing && _emitting && !_paused; }
    bool IsPaused() const { return _paused; }
    bool IsStopped() const { return !_playing && !_paused; }
    // Playing, or particles still alive.
    bool IsAlive() const { return _playing || !_particles.empty(); }
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    const std::vector<Particle>& Particles() const { return _particles; }
    // Seconds into the duration.
    float Time() const { return _time; }
    // Hits of the last step.
    const std::vector<ParticleCollisionEvent>& CollisionEvents() const { return _hits; }

    // Advances by `deltaTime` seconds (before the simulation speed). Systems step once per frame in
    // phase 8, after the animators; hit messages follow once every system has stepped.
    void Step(float deltaTime);
    static void StepAll();

    ParticleGeometry BuildGeometry(Vector3 viewRight = {1, 0, 0}, Vector3 viewUp = {0, 1, 0}) const;
    Engine::Bounds GetBounds() const override;
    Engine::Bounds GetLocalBounds() const override;
    int DrawCount() const override { return _particles.empty() ? 0 : 1; }

protected:
    void OnRendererEnabled() override;
    void OnRendererDisabled() override;

private:
    float Random01();
    void EmitOne(float systemT);
    void Restart();
    void Collide(Particle& p, Vector3 from,
                 std::vector<std::pair<GameObject*, ParticleCollisionEvent>>& hits);
    void FollowEmitter();
    std::vector<ParticleSystem*> WithChildren(bool withChildren);

    ParticleMainModule _main;
    ParticleEmissionModule _emission;
    ParticleShapeModule _shape;
    ParticleColorOverLifetimeModule _colorOverLifetime;
    ParticleSizeOverLifetimeModule _sizeOverLifetime;
    ParticleCollisionModule _collision;

    std::vector<Particle> _particles;
    std::vector<ParticleCollisionEvent> _hits;
    std::mt19937 _rng;
    bool _autoSeed = true;
    std::uint32_t _seed = 0;
    bool _playing = false;
    bool _emitting = false;
    bool _paused = false;
    bool _fresh = true;  // the next step includes bursts at its start time
    float _time = 0;
    float _delay = 0;
    float _emitAccumulator = 0;
    Matrix4 _lastMatrix{1.0f};
    bool _hasLastMatrix = false;
};

}  // namespace Engine
