/*
 * Simulates particle systems on the CPU and turns their particles into camera-facing quads.
 * StepAll runs every live system through Step, which follows the emitter, emits what the elapsed
 * time owes, then moves, collides and ages the older particles. Particles are stored in world
 * space whichever simulation space is chosen. The random draws for emission and collision come
 * from the system's own generator, seeded in Restart, so the order of the draws matters when the
 * seed is fixed. Collision messages go out only after all systems have stepped.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/core/context.h"
#include "engine/core/live_list.h"
#include "engine/runtime/time.h"

namespace Engine {

// ---- MinMaxCurve, MinMaxGradient

MinMaxCurve MinMaxCurve::Between(float min, float max) {
    MinMaxCurve c;
    c.mode = MinMaxCurveMode::TwoConstants;
    c.constantMin = min;
    c.constantMax = max;
    return c;
}
// A single curve is stored in curveMax, the one Evaluate reads in this mode; curveMin is left
// unused.
MinMaxCurve MinMaxCurve::FromCurve(Curve curve, float multiplier) {
    MinMaxCurve c;
    c.mode = MinMaxCurveMode::Curve;
    c.curveMax = std::move(curve);
    c.curveMultiplier = multiplier;
    return c;
}
MinMaxCurve MinMaxCurve::BetweenCurves(Curve min, Curve max, float multiplier) {
    MinMaxCurve c;
    c.mode = MinMaxCurveMode::TwoCurves;
    c.curveMin = std::move(min);
    c.curveMax = std::move(max);
    c.curveMultiplier = multiplier;
    return c;
}
float MinMaxCurve::Multiplier() const {
    return mode == MinMaxCurveMode::Constant ? constantMax : curveMultiplier;
}
void MinMaxCurve::SetMultiplier(float multiplier) {
    if (mode == MinMaxCurveMode::Constant)
        constantMax = multiplier;
    else
        curveMultiplier = multiplier;
}
// The t argument is the place along a curve, and random picks a point between the lower and upper
// bound. Constants 2 and 6 with random 0.25 give 3; the two-constant mode ignores t.
float MinMaxCurve::Evaluate(float t, float random) const {
    switch (mode) {
        case MinMaxCurveMode::Constant:
            return constantMax;
        case MinMaxCurveMode::Curve:
            return curveMax.Evaluate(t) * curveMultiplier;
        case MinMaxCurveMode::TwoConstants:
            return constantMin + (constantMax - constantMin) * random;
        case MinMaxCurveMode::TwoCurves: {
            float a = curveMin.Evaluate(t), b = curveMax.Evaluate(t);
            return (a + (b - a) * random) * curveMultiplier;
        }
    }
    return 0;
}

MinMaxGradient MinMaxGradient::Between(Color min, Color max) {
    MinMaxGradient g;
    g.mode = MinMaxGradientMode::TwoColors;
    g.colorMin = min;
    g.colorMax = max;
    return g;
}
// Evaluate samples this gradient at the random value instead of at t, so each call picks one
// colour from anywhere along it.
MinMaxGradient MinMaxGradient::RandomFrom(Engine::Gradient gradient) {
    MinMaxGradient g(std::move(gradient));
    g.mode = MinMaxGradientMode::RandomColor;
    return g;
}
Color MinMaxGradient::Evaluate(float t, float random) const {
    switch (mode) {
        case MinMaxGradientMode::Color:
            return colorMax;
        case MinMaxGradientMode::Gradient:
            return gradientMax.Evaluate(t);
        case MinMaxGradientMode::TwoColors:
            return Color::LerpUnclamped(colorMin, colorMax, random);
        case MinMaxGradientMode::TwoGradients:
            return Color::LerpUnclamped(gradientMin.Evaluate(t), gradientMax.Evaluate(t), random);
        case MinMaxGradientMode::RandomColor:
            return gradientMax.Evaluate(random);
    }
    return colorMax;
}

void ParticleCollisionModule::SetPlane(int index, Transform* plane) {
    if (index < 0) return;
    // Setting slot 2 of an empty list creates slots 0 and 1 without a plane; Collide skips such
    // slots.
    if (static_cast<int>(planes.size()) <= index) planes.resize(static_cast<size_t>(index) + 1);
    planes[static_cast<size_t>(index)] = Ref<Transform>(plane);
}
Transform* ParticleCollisionModule::GetPlane(int index) const {
    return index >= 0 && index < static_cast<int>(planes.size()) ? planes[static_cast<size_t>(index)].Get()
                                                                 : nullptr;
}

// ---- Registry

namespace {
struct Systems {
    detail::LiveList<ParticleSystem> live;
};
Systems& S() {
    return Context::Get<Systems>();
}

// Calls every enabled receiver on the target. An exception is logged and does not keep the
// remaining receivers from being told.
void Tell(GameObject* target, GameObject* other) {
    if (!target || !target->IsAlive() || !target->ActiveInHierarchy()) return;
    Ref<GameObject> ref(other);
    for (auto* receiver : target->GetComponents<ParticleCollisionReceiver>()) {
        auto* behaviour = dynamic_cast<Behaviour*>(receiver);
        if (behaviour && !behaviour->IsActiveAndEnabled()) continue;
        try {
            receiver->OnParticlesHit(ref.Get());
        } catch (...) {
            Log::Exception(std::current_exception(), behaviour, "particle hit");
        }
        // A receiver may destroy its own object, after which the remaining receivers must not be
        // called.
        if (!target->IsAlive()) return;
    }
}

// Draws points in the enclosing cube until one falls inside the unit sphere. About 52 percent do
// (pi / 6), so it takes two tries on average, and the points are spread evenly through the volume.
Vector3 RandomInSphere(std::mt19937& rng) {
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (;;) {
        Vector3 v(d(rng), d(rng), d(rng));
        if (glm::dot(v, v) <= 1.0f) return v;
    }
}
}  // namespace

ParticleSystem::ParticleSystem() {
    SetSharedMaterial(Engine::Material::DefaultParticle());
}

// The live list holds plain pointers, so the system has to leave it before its memory goes.
ParticleSystem::~ParticleSystem() {
    S().live.Remove(this);
}

void ParticleSystem::OnRendererEnabled() {
    S().live.Add(this);
    // Forgetting the old matrix keeps the first step after enabling from applying movement made
    // while the system was disabled.
    _hasLastMatrix = false;
    if (_main.playOnEnable) Play(false);
}

void ParticleSystem::OnRendererDisabled() {
    S().live.Remove(this);
    _particles.clear();
    _playing = _emitting = _paused = false;
}

float ParticleSystem::Random01() {
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(_rng);
}

// The system itself is always in the result; it is put in front if the search did not return it.
std::vector<ParticleSystem*> ParticleSystem::WithChildren(bool withChildren) {
    if (!withChildren) return {this};
    auto all = GetGameObject()->GetComponentsInChildren<ParticleSystem>(true);
    if (std::find(all.begin(), all.end(), this) == all.end()) all.insert(all.begin(), this);
    return all;
}

// Starts a new run without clearing the particles, so those of an earlier run live on.
void ParticleSystem::Restart() {
    _playing = true;
    _emitting = true;
    _paused = false;
    _fresh = true;
    _time = 0;
    _emitAccumulator = 0;
    // Seeding comes before the start delay is drawn, so a fixed seed repeats the delay along with
    // everything after it.
    _rng.seed(_autoSeed ? static_cast<std::uint32_t>(Random::Generator()()) : _seed);
    _delay = std::max(0.0f, _main.startDelay.Evaluate(0, Random01()));
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* ps : WithChildren(withChildren)) {
        if (ps->_paused) {
            ps->_paused = false;
            // A run that was paused midway carries on where it was. A system that was paused while
            // not playing goes on to Restart.
            if (ps->_playing) continue;
        }
        // A system that has finished emitting but still has live particles counts as playing, yet
        // it may be started again.
        if (ps->_playing && ps->_emitting) continue;
        ps->Restart();
    }
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    for (ParticleSystem* ps : WithChildren(withChildren)) {
        // Particles already alive are left to age and die, because Step moves them whether or not
        // the system is playing.
        ps->_emitting = false;
        ps->_playing = false;
        ps->_paused = false;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) ps->_particles.clear();
    }
}

void ParticleSystem::Pause(bool withChildren) {
    for (ParticleSystem* ps : WithChildren(withChildren)) ps->_paused = true;
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* ps : WithChildren(withChildren)) ps->_particles.clear();
}

// Works on a stopped system too, since it goes straight to EmitOne. Only the particle limit holds
// it back.
void ParticleSystem::Emit(int count) {
    const float t = _main.duration > 0 ? _time / _main.duration : 0;
    for (int i = 0; i < count; ++i) EmitOne(t);
}

// Picks a position and direction in the shape's own space, takes them through the shape's
// transform and then the object's, and draws the start values. Nothing is emitted once
// maxParticles is reached.
void ParticleSystem::EmitOne(float systemT) {
    if (static_cast<int>(_particles.size()) >= _main.maxParticles) return;
    Vector3 pos(0), dir(0, 0, 1);
    if (_shape.enabled) {
        // With radius 2 and thickness 0.5 the result lies between 1 and 2.
        const float radius = _shape.radius;
        // From the surface (thickness 0) to the whole inside (thickness 1).
        auto radial = [&] { return radius * (1.0f - _shape.radiusThickness * Random01()); };
        switch (_shape.shapeType) {
            case ParticleShapeType::Sphere:
            case ParticleShapeType::Hemisphere: {
                Vector3 v = RandomInSphere(_rng);
                float len = glm::length(v);
                // Only the direction of the random point is used; the distance comes from
                // radial(). A point too near the centre has no usable direction and falls back to
                // +Z.
                Vector3 unit = len > 1e-6f ? v / len : Vector3(0, 0, 1);
                if (_shape.shapeType == ParticleShapeType::Hemisphere) unit.z = std::fabs(unit.z);
                dir = unit;
                pos = unit * radial();
                break;
            }
            case ParticleShapeType::Cone: {
                float a = Random01() * 2.0f * Mathf::Pi;
                float r = radial();
                Vector2 onBase(std::cos(a) * r, std::sin(a) * r);
                pos = Vector3(onBase, 0);
                // The tilt grows from the axis to the rim: with an angle of 30 degrees, a particle
                // halfway out leans 15 degrees and one at the rim the full 30.
                float spread = radius > 0 ? r / radius : 0;
                float tilt = _shape.angle * Mathf::Deg2Rad * spread;
                dir = Vector3(std::cos(a) * std::sin(tilt), std::sin(a) * std::sin(tilt), std::cos(tilt));
                break;
            }
            case ParticleShapeType::Box:
                // A unit cube around the origin; the shape's scale gives it its size below.
                pos = Vector3(Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f);
                dir = Vector3(0, 0, 1);
                break;
            case ParticleShapeType::Circle: {
                float a = Random01() * 2.0f * Mathf::Pi;
                dir = Vector3(std::cos(a), std::sin(a), 0);
                pos = dir * radial();
                break;
            }
            case ParticleShapeType::Edge:
                pos = Vector3((Random01() * 2.0f - 1.0f) * radius, 0, 0);
                dir = Vector3(0, 1, 0);
                break;
            case ParticleShapeType::Point:
                break;
        }
        if (_shape.randomDirectionAmount > 0) {
            Vector3 r = RandomInSphere(_rng);
            // The blend is generally not of unit length, which is harmless because worldDir is
            // normalised before the speed is applied.
            dir =
                glm::mix(dir, glm::length(r) > 1e-6f ? glm::normalize(r) : dir, _shape.randomDirectionAmount);
        }
        Quaternion shapeRotation = Quat::Euler(_shape.rotation);
        // Scale and offset apply to the position only, so a stretched shape does not bend the
        // directions.
        pos = shapeRotation * (pos * _shape.scale) + _shape.position;
        dir = shapeRotation * dir;
    }
    Transform* t = GetTransform();
    Particle p;
    p.position = t->TransformPoint(pos);
    Vector3 worldDir = t->TransformDirection(dir);
    float len = glm::length(worldDir);
    worldDir = len > 1e-6f ? worldDir / len : Vector3(0, 0, 1);
    p.velocity = worldDir * _main.startSpeed.Evaluate(systemT, Random01());
    // The lower limit keeps a zero or negative setting from creating a particle without a
    // lifetime.
    p.startLifetime = std::max(1e-4f, _main.startLifetime.Evaluate(systemT, Random01()));
    p.remainingLifetime = p.startLifetime;
    p.startSize = p.size = _main.startSize.Evaluate(systemT, Random01());
    p.rotation = _main.startRotation.Evaluate(systemT, Random01());
    p.startColor = p.color = _main.startColor.Evaluate(systemT, Random01());
    p.randomSeed = static_cast<std::uint32_t>(_rng());
    _particles.push_back(p);
}

// In local space the particles must move with the emitter, so the change of its matrix since the
// last step is applied to them. If the emitter goes from x = 2 to x = 5, a particle at x = 3 ends
// up at x = 6.
void ParticleSystem::FollowEmitter() {
    Matrix4 now = GetTransform()->LocalToWorldMatrix();
    if (_main.simulationSpace == ParticleSimulationSpace::Local && _hasLastMatrix && now != _lastMatrix) {
        Matrix4 move = now * glm::inverse(_lastMatrix);
        for (auto& p : _particles) {
            p.position = Vector3(move * Vector4(p.position, 1.0f));
            // The w of 0 leaves out the translation, so velocities are turned and scaled but not
            // shifted.
            p.velocity = Vector3(move * Vector4(p.velocity, 0.0f));
        }
    }
    _lastMatrix = now;
    _hasLastMatrix = true;
}

// Tests one particle's move in this step against the planes and, in World mode, against colliders.
// It corrects position, velocity and lifetime in place and appends a record for each hit.
void ParticleSystem::Collide(Particle& p, Vector3 from,
                             std::vector<std::pair<GameObject*, ParticleCollisionEvent>>& hits) {
    const float radius = p.size * 0.5f * _collision.radiusScale;
    for (auto& planeRef : _collision.planes) {
        Transform* plane = planeRef.Get();
        if (!plane || !plane->GetGameObject()->ActiveInHierarchy()) continue;
        const Vector3 n = glm::normalize(plane->Up());
        const Vector3 o = plane->Position();
        const float d0 = glm::dot(from - o, n), d1 = glm::dot(p.position - o, n);
        // Counts only if the particle began the step at least its radius above the plane and ended
        // closer than that. The small tolerance lets one resting exactly on the surface collide
        // again.
        if (d0 < radius - 1e-5f || d1 >= radius) continue;
        // Crossed from the open side: back on to the surface, then bounce and lose.
        const float t = d0 - d1 > 1e-9f ? Mathf::Clamp01((d0 - radius) / (d0 - d1)) : 0.0f;
        ParticleCollisionEvent e;
        // With radius 0.5, d0 = 1.5 and d1 = -0.5, t is 0.5: the centre is then 0.5 above the
        // plane, and subtracting the radius puts the contact point on it.
        e.intersection = from + (p.position - from) * t - n * radius;
        e.normal = n;
        e.velocity = p.velocity;
        e.other = Ref<GameObject>(plane->GetGameObject());
        p.position += n * (radius - d1);
        const float age = p.Age();
        const float vn = glm::dot(p.velocity, n);
        // Only motion into the surface is reflected. At vn = -4 with bounce 0.5, 6 is added along
        // the normal, leaving a speed of 2 away from it; bounce 0 leaves none.
        if (vn < 0) p.velocity -= (1.0f + _collision.bounce.Evaluate(age, Random01())) * vn * n;
        p.velocity *= 1.0f - Mathf::Clamp01(_collision.dampen.Evaluate(age, Random01()));
        // The loss is a share of the full lifetime, not of what is left: 0.5 on a 4 second
        // particle costs 2 seconds.
        p.remainingLifetime -= p.startLifetime * _collision.lifetimeLoss.Evaluate(age, Random01());
        if (glm::length(p.velocity) < _collision.minKillSpeed) p.remainingLifetime = 0;
        hits.emplace_back(plane->GetGameObject(), e);
    }
    if (_collision.type != ParticleCollisionType::World) return;
    // Colliders: the path of the particle's front, from where it was to where it got.
    Vector3 step = p.position - from;
    float length = glm::length(step);
    // A particle that did not move has no direction to cast along.
    if (length < 1e-7f) return;
    Vector3 ahead = step / length;
    auto hit =
        Physics::CastLine(from, p.position + ahead * radius, _collision.collidesWith, TriggerHits::Ignore);
    if (!hit || !hit->collider) return;
    // Without a usable normal, the surface is taken to face the incoming particle.
    Vector3 n = glm::length(hit->normal) > 1e-6f ? glm::normalize(hit->normal) : -ahead;
    ParticleCollisionEvent e;
    e.intersection = hit->point;
    e.normal = n;
    e.velocity = p.velocity;
    e.other = Ref<GameObject>(hit->collider->GetGameObject());
    p.position = hit->point + n * radius;
    const float age = p.Age();
    const float vn = glm::dot(p.velocity, n);
    if (vn < 0) p.velocity -= (1.0f + _collision.bounce.Evaluate(age, Random01())) * vn * n;
    p.velocity *= 1.0f - Mathf::Clamp01(_collision.dampen.Evaluate(age, Random01()));
    p.remainingLifetime -= p.startLifetime * _collision.lifetimeLoss.Evaluate(age, Random01());
    if (glm::length(p.velocity) < _collision.minKillSpeed) p.remainingLifetime = 0;
    hits.emplace_back(hit->collider->GetGameObject(), e);
}

void ParticleSystem::Step(float deltaTime) {
    // Cleared before the pause check, otherwise StepAll would report the last hits of a paused
    // system again every frame.
    _hits.clear();
    if (_paused) return;
    FollowEmitter();
    const float dt = std::max(0.0f, deltaTime * _main.simulationSpeed);
    // New particles are appended, so an index below this count marks one that existed before the
    // step.
    const size_t before = _particles.size();

    if (_playing && _emitting) {
        float left = dt;
        if (_delay > 0) {
            float used = std::min(_delay, left);
            _delay -= used;
            left -= used;
        }
        // A fresh run goes in even with no time left, so that bursts at time 0 fire on the very
        // step in which the delay runs out.
        if (_delay <= 0 && (left > 0 || _fresh)) {
            const float duration = std::max(1e-4f, _main.duration);
            float from = _time;
            float remaining = left;
            bool includeStart = _fresh;
            _fresh = false;
            // Each turn covers one stretch up to the end of the duration, so a long step can span
            // several loops. The limit of 64 bounds the work when the duration is tiny.
            for (int guard = 0; guard < 64; ++guard) {
                float to = std::min(duration, from + remaining);
                if (_emission.enabled) {
                    // Rate: whole particles owed by the time passed.
                    _emitAccumulator +=
                        std::max(0.0f, _emission.rateOverTime.Evaluate(from / duration, Random01())) *
                        (to - from);
                    // The fraction is carried over: a rate of 10 over 0.25 seconds owes 2.5
                    // particles, so 2 are emitted now and 0.5 waits for the next step.
                    int n = static_cast<int>(std::floor(_emitAccumulator));
                    _emitAccumulator -= static_cast<float>(n);
                    for (int i = 0; i < n; ++i) EmitOne(to / duration);
                    for (auto& b : _emission.bursts) {
                        // Zero or fewer cycles means repeating for as long as the pass lasts; the
                        // break below ends the loop once the times leave the current stretch.
                        const int cycles = b.cycles <= 0 ? 1 << 20 : b.cycles;
                        for (int c = 0; c < cycles; ++c) {
                            float at = b.time + static_cast<float>(c) * std::max(1e-4f, b.interval);
                            if (at > to || at >= duration + (c == 0 ? 1e-6f : 0.0f)) break;
                            // The start of a stretch is excluded and its end included, so a burst
                            // at 0.2 fires in the step from 0.1 to 0.2 and not again in the next.
                            // Only a fresh pass includes its start.
                            if ((includeStart ? at >= from : at > from) && at <= to &&
                                Random01() <= b.probability) {
                                int count = static_cast<int>(
                                    std::lround(b.count.Evaluate(from / duration, Random01())));
                                for (int i = 0; i < count; ++i) EmitOne(at / duration);
                            }
                        }
                    }
                }
                remaining -= to - from;
                _time = to;
                if (to < duration) break;
                if (!_main.loop) {
                    _emitting = false;
                    break;
                }
                // A new pass of the duration: its bursts at time 0 fire too.
                from = 0;
                _time = 0;
                includeStart = true;
                if (remaining <= 0) {
                    // The pass ended exactly with the step, so the bursts at time 0 are left to
                    // the next step, which must include its start.
                    _fresh = true;
                    break;
                }
            }
        }
    }

    // Move and age what was there before this step's births.
    std::vector<std::pair<GameObject*, ParticleCollisionEvent>> hits;
    const Vector3 gravity =
        Physics::Gravity() * _main.gravityModifier.Evaluate(_main.duration > 0 ? _time / _main.duration : 0);
    // Survivors are packed towards the front in their old order. Since write never passes i, no
    // unread particle is overwritten.
    size_t write = 0;
    for (size_t i = 0; i < _particles.size(); ++i) {
        Particle p = _particles[i];
        if (i < before) {
            p.remainingLifetime -= dt;
            if (p.remainingLifetime <= 0) continue;
            p.velocity += gravity * dt;
            Vector3 from = p.position;
            p.position += p.velocity * dt;
            if (_collision.enabled) Collide(p, from, hits);
            // Collide can use up the lifetime, so it is checked a second time.
            if (p.remainingLifetime <= 0) continue;
        }
        const float age = p.Age();
        // Colour and size are worked out from the start values each step; multiplying the current
        // ones would compound. The fixed 0.5 takes the middle of a two-value setting, such as 2
        // for sizes 1 and 3.
        p.color = _colorOverLifetime.enabled ? p.startColor * _colorOverLifetime.color.Evaluate(age, 0.5f)
                                             : p.startColor;
        p.size = _sizeOverLifetime.enabled ? p.startSize * _sizeOverLifetime.size.Evaluate(age, 0.5f)
                                           : p.startSize;
        _particles[write++] = p;
    }
    _particles.resize(write);
    for (auto& h : hits) _hits.push_back(h.second);

    // The run is over when emission has ended and no particle is left. The stop action also
    // requires that this step began with particles, so it runs as the last one dies and not on the
    // empty steps that follow.
    if (!_emitting && _particles.empty() && (_playing || before > 0)) {
        bool finished = _playing || before > 0;
        _playing = false;
        if (finished && before > 0 && _main.stopAction != ParticleStopAction::None) {
            if (_main.stopAction == ParticleStopAction::Destroy)
                Destroy(GetGameObject());
            else
                GetGameObject()->SetActive(false);
        }
    }
}

void ParticleSystem::StepAll() {
    // Hits are told after every system has stepped, once per pair of objects.
    std::vector<std::pair<Ref<GameObject>, Ref<GameObject>>> pairs;
    S().live.ForEach([&](ParticleSystem* ps) {
        float dt = ps->_main.useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
        try {
            ps->Step(dt);
        } catch (...) {
            Log::Exception(std::current_exception(), ps, "particles");
            // A system whose step failed reports no hits, and the others still get their turn.
            return;
        }
        if (!ps->_collision.sendCollisionMessages) return;
        for (auto& e : ps->_hits) {
            GameObject* other = e.other.Get();
            if (!other) continue;
            bool seen = std::any_of(pairs.begin(), pairs.end(), [&](auto& p) {
                return p.first.Get() == ps->GetGameObject() && p.second.Get() == other;
            });
            if (!seen) pairs.emplace_back(Ref<GameObject>(ps->GetGameObject()), Ref<GameObject>(other));
        }
    });
    for (auto& [system, other] : pairs) {
        if (!system || !other) continue;
        Tell(other.Get(), system.Get());
        // Checked again because the first call may have destroyed either object.
        if (system && other) Tell(system.Get(), other.Get());
    }
}

// Builds four world-space corners per particle in the plane of the given view axes. A positive
// rotation, in degrees, turns the quad from right towards up.
ParticleGeometry ParticleSystem::BuildGeometry(Vector3 viewRight, Vector3 viewUp) const {
    ParticleGeometry g;
    for (auto& p : _particles) {
        float c = std::cos(p.rotation * Mathf::Deg2Rad), s = std::sin(p.rotation * Mathf::Deg2Rad);
        Vector3 r = (viewRight * c + viewUp * s) * (p.size * 0.5f);
        Vector3 u = (viewUp * c - viewRight * s) * (p.size * 0.5f);
        auto n = static_cast<std::uint32_t>(g.vertices.size());
        g.vertices.insert(g.vertices.end(),
                          {p.position - r + u, p.position + r + u, p.position + r - u, p.position - r - u});
        g.uvs.insert(g.uvs.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
        g.colors.insert(g.colors.end(), {p.color, p.color, p.color, p.color});
        // Corners run top left, top right, bottom right, bottom left, so both triangles are
        // clockwise to the viewer. The second particle has n = 4 and uses 4, 5, 6 and 4, 6, 7.
        g.triangles.insert(g.triangles.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
    }
    return g;
}

Engine::Bounds ParticleSystem::GetBounds() const {
    Engine::Bounds b;
    if (_particles.empty()) {
        // Without particles the box is centred on the emitter instead of the world origin.
        b.center = GetTransform()->Position();
        return b;
    }
    Vector3 lo = _particles[0].position, hi = lo;
    float size = 0;
    for (auto& p : _particles) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
        size = std::max(size, p.size);
    }
    // The largest particle's half size pads every side, as the loop only gathered the centres.
    b.SetMinMax(lo - Vector3(size * 0.5f), hi + Vector3(size * 0.5f));
    return b;
}

// Particles live in world space, so the local box is derived from the world one, the reverse of a
// mesh with its stored local bounds.
Engine::Bounds ParticleSystem::GetLocalBounds() const {
    return TransformBounds(GetTransform()->WorldToLocalMatrix(), GetBounds());
}

}  // namespace Engine
