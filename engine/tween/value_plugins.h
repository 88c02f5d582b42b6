#pragma once
// Tween kinds built from a getter and a setter. The adapters for components (sprites, materials,
// rigid bodies, texts) are these templates with a few lines of getter and setter each.
#include <cmath>
#include <type_traits>
#include <utility>

#include "engine/core/math.h"
#include "engine/tween/tween_core.h"

namespace Engine::detail {

inline float ValueLength(float v) { return std::fabs(v); }
inline float ValueLength(const Vector2& v) { return glm::length(v); }
inline float ValueLength(const Vector3& v) { return glm::length(v); }
inline float ValueLength(const Vector4& v) { return glm::length(v); }
inline float ValueLength(const Color& c) { return std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a); }

// start + change × share; incremental loops add whole changes.
template <class T, class Get, class Set>
class ValuePlugin final : public TweenPlugin {
public:
    ValuePlugin(Get get, Set set, T value) : _set(std::move(set)), _get(std::move(get)), _value(value) {}

    void Startup(TweenCore& c) override {
        T current = _get();
        T given = c.relative ? current + _value : _value;
        T a = c.from ? given : current;
        T b = c.from ? current : given;
        _start = a;
        _change = b - a;
    }
    void Apply(TweenCore&, float eased, double increments) override {
        // Most tweens add no increments: keep the common step in float.
        float share = increments == 0 ? eased : static_cast<float>(increments + eased);
        _set(_start + _change * share);
    }
    float Distance() const override { return ValueLength(_change); }

private:
    // What every step reads first, in the plugin's first cache line; the getter is read once.
    Set _set;
    T _start{};
    T _change{};
    Get _get;
    T _value;
};

// Quaternions: spherical, the short way; a relative value is a further rotation.
template <class Get, class Set>
class QuaternionPlugin final : public TweenPlugin {
public:
    QuaternionPlugin(Get get, Set set, Quaternion value) : _get(std::move(get)), _set(std::move(set)), _value(value) {}

    void Startup(TweenCore& c) override {
        Quaternion current = _get();
        Quaternion given = c.relative ? current * _value : _value;
        _start = c.from ? given : current;
        _end = c.from ? current : given;
    }
    void Apply(TweenCore&, float eased, double increments) override {
        Quaternion a = _start, b = _end;
        if (increments != 0) {
            Quaternion delta = _end * Quat::Inverse(_start);
            float angle = glm::angle(delta);
            Quaternion step = glm::angleAxis(angle * static_cast<float>(increments), glm::axis(delta));
            a = step * _start;
            b = delta * a;
        }
        _set(Quat::SlerpUnclamped(a, b, eased));
    }
    float Distance() const override { return Quat::Angle(_start, _end); }

private:
    Get _get;
    Set _set;
    Quaternion _value;
    Quaternion _start{1, 0, 0, 0};
    Quaternion _end{1, 0, 0, 0};
};

// Quat::Euler (Ry · Rx · Rz) without its general axis handling: rotations are written every frame.
inline Quaternion EulerRotation(Vector3 degrees) {
    Vector3 h = degrees * (Mathf::Deg2Rad * 0.5f);
    Quaternion qx(std::cos(h.x), std::sin(h.x), 0, 0);
    Quaternion qy(std::cos(h.y), 0, std::sin(h.y), 0);
    Quaternion qz(std::cos(h.z), 0, 0, std::sin(h.z));
    return qy * qx * qz;
}

enum class EulerWay { Shortest, Beyond360 };

// Rotations to Euler angles, turning each angle by its difference: the short way (each within
// ±180°) or exactly as far as the numbers say (beyond 360°).
template <class Get, class Set>
class EulerPlugin final : public TweenPlugin {
public:
    EulerPlugin(Get get, Set set, Vector3 value, EulerWay way)
        : _get(std::move(get)), _set(std::move(set)), _value(value), _way(way) {}

    void Startup(TweenCore& c) override {
        Vector3 current = Quat::ToEuler(_get());
        Vector3 given = c.relative ? current + _value : _value;
        Vector3 a = c.from ? given : current;
        Vector3 b = c.from ? current : given;
        _start = a;
        _change = b - a;
        if (_way == EulerWay::Shortest && !c.relative)
            for (int i = 0; i < 3; ++i) _change[i] = Mathf::DeltaAngle(a[i], b[i]);
    }
    void Apply(TweenCore&, float eased, double increments) override {
        _set(EulerRotation(_start + _change * static_cast<float>(increments + eased)));
    }
    float Distance() const override { return glm::length(_change); }

private:
    Get _get;
    Set _set;
    Vector3 _value;
    EulerWay _way;
    Vector3 _start{0, 0, 0};
    Vector3 _change{0, 0, 0};
};

template <class T, class Get, class Set>
Tween ValueTween(Get get, Set set, T end, float duration, const Object* target = nullptr) {
    Tween t = MakeTween<ValuePlugin<T, std::decay_t<Get>, std::decay_t<Set>>>(duration, std::move(get),
                                                                             std::move(set), end);
    if (target) t.SetTarget(target);
    return t;
}

template <class Get, class Set>
Tween QuaternionTween(Get get, Set set, Quaternion end, float duration, const Object* target = nullptr) {
    Tween t = MakeTween<QuaternionPlugin<std::decay_t<Get>, std::decay_t<Set>>>(duration, std::move(get),
                                                                               std::move(set), end);
    if (target) t.SetTarget(target);
    return t;
}

template <class Get, class Set>
Tween EulerTween(Get get, Set set, Vector3 end, float duration, EulerWay way, const Object* target = nullptr) {
    Tween t = MakeTween<EulerPlugin<std::decay_t<Get>, std::decay_t<Set>>>(duration, std::move(get), std::move(set),
                                                                          end, way);
    if (target) t.SetTarget(target);
    return t;
}

// The alpha of a colour reached through a getter and a setter; the other channels are left as
// they are at every step.
template <class Get, class Set>
Tween AlphaTween(Get get, Set set, float alpha, float duration, const Object* target = nullptr) {
    return ValueTween<float>([get] { return get().a; },
                             [get, set](float a) {
                                 Color c = get();
                                 c.a = a;
                                 set(c);
                             },
                             alpha, duration, target);
}

}  // namespace Engine::detail
