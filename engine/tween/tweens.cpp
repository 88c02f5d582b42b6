/*
 * Builds tweens for a transform's position, rotation and scale, for plain values read and written
 * through callbacks, and for delayed calls. The functions in Tweens either pass getter and setter
 * closures to the detail helpers or hand one of the plugin classes below to MakeTween. Plugins
 * that depend on the transform's present state read it in Startup, so that must run before Apply,
 * which turns the eased share, and in some plugins the count of increments, into a new value.
 * Plugins and closures keep the raw Transform pointer and use it at each step, while a null
 * transform is caught up front and gives an empty Tween.
 */
#include "engine/tween/tweens.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/tween/value_plugins.h"

namespace Engine {

using detail::TweenCore;
using detail::TweenPlugin;

namespace {

enum class Property { Position, Rotation, Scale };

// Callers return a default Tween when this is false, so the null pointer never gets into a plugin
// or closure that would use it later.
bool Check(const Transform* t) {
    if (t) return true;
    Log::Warning("Tween not made: no transform");
    return false;
}

// Punch and shake: offsets from the start at evenly spaced keys, from nothing back to nothing.
class WavePlugin final : public TweenPlugin {
public:
    // Punch.
    WavePlugin(Transform* t, Property p, Vector3 punch, int vibrato, float elasticity)
        : _t(t), _property(p), _smooth(true) {
        // At least one swing, so zero or a negative count still plays the punch once. With n = 4
        // and elasticity 0.5 the keys are 0, 1, -0.375, 0.25, -0.125 and 0 times the punch: n + 2
        // in all.
        int n = std::max(1, vibrato);
        // At 0 the keys after the first swing are all zero, so the object goes out, comes back and
        // rests; at 1 the rebounds shrink only by the fade.
        elasticity = std::clamp(elasticity, 0.0f, 1.0f);
        _keys.reserve(n + 2);
        _keys.push_back(Vector3(0.0f));
        _keys.push_back(punch);
        for (int i = 2; i <= n; ++i) {
            // Even keys lie on the side opposite the punch and odd ones on its own side, so each
            // swing crosses the start.
            float sign = (i % 2 == 0) ? -1.0f : 1.0f;
            float fade = 1.0f - static_cast<float>(i - 1) / n;
            _keys.push_back(punch * (sign * elasticity * fade));
        }
        _keys.push_back(Vector3(0.0f));
    }
    // Shake.
    WavePlugin(Transform* t, Property p, Vector3 strength, int vibrato, float randomness, bool fadeOut)
        : _t(t), _property(p), _smooth(false), _shake(true), _strength(strength), _vibrato(std::max(1, vibrato)),
          _randomness(std::clamp(randomness, 0.0f, 180.0f)), _fadeOut(fadeOut) {}

    // The start is taken here and not in the constructor, so the wave is centred on the value the
    // object has when the tween starts. Rotation is held as Euler angles so that offsets can
    // simply be added.
    void Startup(TweenCore&) override {
        switch (_property) {
            case Property::Position: _start = _t->LocalPosition(); break;
            case Property::Rotation: _start = Quat::ToEuler(_t->LocalRotation()); break;
            case Property::Scale: _start = _t->LocalScale(); break;
        }
        // Shake keys do not exist before this point, and each Startup draws a new random set.
        // Punch keys are fixed in the constructor and stay.
        if (_shake) DrawShake();
    }

    // Writes start plus offset, not a change to the present value, so anything else that sets the
    // same property meanwhile is overwritten. The increments are ignored: each loop plays around
    // the same start.
    void Apply(TweenCore&, float eased, double) override {
        Vector3 v = _start + Sample(eased);
        switch (_property) {
            case Property::Position: _t->SetLocalPosition(v); break;
            case Property::Rotation: _t->SetLocalRotation(Quat::Euler(v)); break;
            case Property::Scale: _t->SetLocalScale(v); break;
        }
    }

private:
    // Fills the keys with a random zigzag of _vibrato swings between two zero keys, so the object
    // leaves its start and returns to it.
    void DrawShake() {
        _keys.clear();
        _keys.reserve(_vibrato + 2);
        _keys.push_back(Vector3(0.0f));
        Vector3 dir = Random::OnUnitSphere();
        for (int i = 1; i <= _vibrato; ++i) {
            // Uses i - 1 so that the first swing has full strength: with 4 swings the amplitudes
            // are 1, 0.75, 0.5 and 0.25.
            float amplitude = _fadeOut ? 1.0f - static_cast<float>(i - 1) / _vibrato : 1.0f;
            // The product with _strength goes component by component, so a zero component keeps
            // that axis still.
            _keys.push_back(dir * _strength * amplitude);
            // An axis at right angles to dir makes the turn below swing the direction by the full
            // angle; an axis along dir would leave it unchanged.
            Vector3 axis = glm::cross(dir, Random::OnUnitSphere());
            // If the random vector is almost parallel to dir, the cross product is near zero and
            // normalizing it would give a useless axis. A fixed vector is used instead, and a
            // different one when dir itself lies close to the x axis.
            if (glm::length(axis) < 1e-4f) axis = glm::cross(dir, std::fabs(dir.x) < 0.9f ? Vec3::Right : Vec3::Up);
            float angle = Random::Range(-_randomness, _randomness);
            // The next swing starts from the opposite direction and is then turned by the random
            // angle. With _randomness 0 the shake runs back and forth on one line.
            dir = Quat::AngleAxis(angle, glm::normalize(axis)) * -dir;
        }
        _keys.push_back(Vector3(0.0f));
    }

    // Finds the segment for the eased share and blends its two keys. With 6 keys there are 5
    // segments, so 0.5 gives 2.5: segment 2, halfway to key 3. An ease that overshoots is clamped
    // and holds an end key, which is zero.
    Vector3 Sample(float eased) const {
        float t = std::clamp(eased, 0.0f, 1.0f);
        int segments = static_cast<int>(_keys.size()) - 1;
        if (segments <= 0) return Vector3(0.0f);
        // At t = 1 the floor equals the number of segments, and s + 1 would run past the last key.
        // The limit picks the last segment with u = 1.
        int s = std::min(static_cast<int>(std::floor(t * segments)), segments - 1);
        float u = t * segments - s;
        // A half cosine slows the motion to a stop at each key, so a punch has no sharp corners: u
        // = 0.25 becomes about 0.15, while 0, 0.5 and 1 stay. A shake keeps its straight, abrupt
        // segments.
        if (_smooth) u = (1.0f - std::cos(u * Mathf::Pi)) * 0.5f;
        return _keys[s] + (_keys[s + 1] - _keys[s]) * u;
    }

    Transform* _t;
    Property _property;
    bool _smooth;
    bool _shake = false;
    // Shake settings, stored because the keys are drawn only in Startup. A punch leaves them at
    // their defaults.
    Vector3 _strength{0, 0, 0};
    int _vibrato = 1;
    float _randomness = 0;
    bool _fadeOut = true;
    Vector3 _start{0, 0, 0};
    std::vector<Vector3> _keys;
};

// Turns the object by an amount instead of towards a target, so it never reads or stores the
// object's own rotation.
class AddRotatePlugin final : public TweenPlugin {
public:
    AddRotatePlugin(Transform* t, Vector3 amount, Space space) : _t(t), _amount(amount), _space(space) {}
    // The sum must restart at zero together with the tween, or the first step would turn the
    // object back by what an earlier run had added.
    void Startup(TweenCore&) override { _applied = Vector3(0.0f); }
    // Adds what is new since the last step, so that other rotations of the object stay.
    void Apply(TweenCore&, float eased, double increments) override {
        // Whole increments count as full turns of _amount: with 90 degrees, 2 increments and a
        // share of 0.5 the total is 225. When the share falls, the delta is negative and the
        // object turns back.
        Vector3 total = _amount * static_cast<float>(increments + eased);
        Vector3 delta = total - _applied;
        if (delta != Vector3(0.0f)) _t->Rotate(delta, _space);
        _applied = total;
    }
    float Distance() const override { return glm::length(_amount); }

private:
    Transform* _t;
    Vector3 _amount;
    Space _space;
    Vector3 _applied{0, 0, 0};
};

// Moves along a straight line from start to end and adds _count equal hops to y.
class JumpPlugin final : public TweenPlugin {
public:
    JumpPlugin(Transform* t, bool local, Vector3 end, float power, int count)
        : _t(t), _local(local), _given(end), _power(power), _count(std::max(1, count)) {}
    // Settles the direction of travel. With current 2, given 5 and relative set, the target is 7;
    // with from set as well, the jump starts at 7 and changes by -5, ending where the object
    // stood.
    void Startup(TweenCore& c) override {
        Vector3 current = Read();
        Vector3 given = c.relative ? current + _given : _given;
        _start = c.from ? given : current;
        _change = (c.from ? current : given) - _start;
    }
    void Apply(TweenCore&, float eased, double increments) override {
        // The line uses the unclamped share, so an overshooting ease carries the object past the
        // end, while the hops below use the clamped one.
        Vector3 p = _start + _change * static_cast<float>(increments + eased);
        float e = std::clamp(eased, 0.0f, 1.0f);
        float u = e * _count;
        // Keeps the fraction within the current hop: 3 hops at e = 0.5 give 1.5, so u = 0.5, the
        // top of the second hop.
        u -= std::floor(u);
        if (e >= 1.0f) u = 0.0f;
        // The parabola 4u(1 - u) is 0 at both ends of a hop and 1 in its middle, so _power is the
        // height of each hop above the line.
        p.y += _power * 4.0f * u * (1.0f - u);
        if (_local) _t->SetLocalPosition(p);
        else _t->SetPosition(p);
    }
    // Zero until Startup has worked out _change.
    float Distance() const override { return glm::length(_change); }

private:
    Vector3 Read() const { return _local ? _t->LocalPosition() : _t->Position(); }
    Transform* _t;
    bool _local;
    Vector3 _given;
    float _power;
    int _count;
    Vector3 _start{0, 0, 0};
    Vector3 _change{0, 0, 0};
};

// Leads the object along a path from its present position through the given points and can turn it
// to face where it is heading.
class PathPlugin final : public TweenPlugin {
public:
    PathPlugin(Transform* t, bool local, std::vector<Vector3> points, PathOptions options)
        : _t(t), _local(local), _given(std::move(points)), _options(options) {}

    // Puts the object's position in front of the points, so the path begins without a jump. _given
    // is copied, not moved from, so a later Startup could build the path again from a new
    // position.
    void Startup(TweenCore&) override {
        std::vector<Vector3> points;
        points.reserve(_given.size() + 1);
        points.push_back(_local ? _t->LocalPosition() : _t->Position());
        points.insert(points.end(), _given.begin(), _given.end());
        _path = TweenPath(std::move(points), _options.type, _options.closed, _options.resolution);
        const auto& p = _path.Points();
        // How far one run of an open path carries the object, used to join incremental loops end
        // to end: a path from x = 0 to x = 10 is shifted by 10 after one increment. A closed path
        // ends where it began and needs no shift.
        _offset = _path.Closed() || p.empty() ? Vector3(0.0f) : p.back() - p.front();
    }

    void Apply(TweenCore&, float eased, double increments) override {
        float share = std::clamp(eased, 0.0f, 1.0f);
        Vector3 shift = _offset * static_cast<float>(increments);
        Vector3 p = _path.Evaluate(share) + shift;
        if (_local) _t->SetLocalPosition(p);
        else _t->SetPosition(p);
        if (_options.lookAhead > 0.0f) LookAhead(share, p, shift);
    }

    // Meaningful only after Startup, since _path is empty before it.
    float Distance() const override { return _path.Length(); }

private:
    // Turns the object towards a point further along the path. lookAhead is a share of the path,
    // not a distance. p already contains the shift, so the point ahead needs it too before the two
    // are subtracted.
    void LookAhead(float share, Vector3 p, Vector3 shift) {
        float ahead = share + _options.lookAhead;
        Vector3 dir;
        if (_path.Closed()) {
            // Wraps round the loop: a share of 0.95 with 0.1 ahead looks at 0.05.
            dir = _path.Evaluate(ahead - std::floor(ahead)) + shift - p;
        } else if (ahead <= 1.0f) {
            dir = _path.Evaluate(ahead) + shift - p;
        } else {
            // Past the end: keep the heading of the last stretch.
            dir = _path.Evaluate(1.0f) - _path.Evaluate(1.0f - _options.lookAhead);
        }
        Quaternion q;
        switch (_options.mode) {
            case PathMode::Full3D:
                // With almost no direction there is nothing to normalize, so the object keeps the
                // rotation it has. The other modes do the same.
                if (glm::length(dir) < 1e-6f) return;
                q = Quat::LookRotation(glm::normalize(dir), _options.up);
                break;
            case PathMode::TopDown2D:
                // Height is dropped before the length test, so a purely vertical stretch leaves
                // the heading alone and slopes do not tilt the object.
                dir.y = 0;
                if (glm::length(dir) < 1e-6f) return;
                q = Quat::LookRotation(glm::normalize(dir), Vec3::Up);
                break;
            case PathMode::SideScroller2D:
                if (std::fabs(dir.x) < 1e-6f && std::fabs(dir.y) < 1e-6f) return;
                // Turns about z only, so that the object's x axis follows the path: a direction of
                // (1, 1) gives 45 degrees. Depth is ignored.
                q = Quat::Euler(0, 0, std::atan2(dir.y, dir.x) * Mathf::Rad2Deg);
                break;
        }
        if (_local) _t->SetLocalRotation(q);
        else _t->SetRotation(q);
    }

    Transform* _t;
    bool _local;
    std::vector<Vector3> _given;
    PathOptions _options;
    TweenPath _path;
    Vector3 _offset{0, 0, 0};
};

// A tween that changes nothing while it runs; its duration serves as the delay.
class DelayedCallPlugin final : public TweenPlugin {
public:
    explicit DelayedCallPlugin(std::function<void()> action) : _action(std::move(action)) {}
    void Startup(TweenCore&) override {}
    void Apply(TweenCore&, float, double) override {}
    void OnEnd(TweenCore&) override {
        // Calling an empty std::function throws, so a missing action is skipped.
        if (_action) detail::InvokeGuarded(_action, "delayed call");
    }

private:
    std::function<void()> _action;
};

// Feeds a computed number to a callback. Both ends are given, so there is nothing to read in
// Startup.
class VirtualPlugin final : public TweenPlugin {
public:
    VirtualPlugin(float from, float to, std::function<void(float)> onValue)
        : _from(from), _to(to), _onValue(std::move(onValue)) {}
    void Startup(TweenCore&) override {}
    void Apply(TweenCore&, float eased, double increments) override {
        if (!_onValue) return;
        // The share is not clamped, so an overshooting ease hands the callback values outside the
        // range. From 0 to 10, with 2 increments and a share of 0.5, it gets 25.
        float v = _from + (_to - _from) * static_cast<float>(increments + eased);
        detail::InvokeGuarded([&] { _onValue(v); }, "virtual tween");
    }
    float Distance() const override { return std::fabs(_to - _from); }

private:
    float _from, _to;
    std::function<void(float)> _onValue;
};

// Makes a tween with plugin P and registers the transform as its target. P's constructor must take
// the Transform first; the remaining arguments are forwarded in order and select the overload,
// such as punch or shake in WavePlugin.
template <class P, class... A>
Tween TransformTween(Transform* t, float duration, A&&... args) {
    if (!Check(t)) return {};
    return detail::MakeTween<P>(duration, t, std::forward<A>(args)...).SetTarget(t);
}

// One axis of a vector property, leaving the other two as they are at each step.
template <class Get, class Set>
Tween AxisTween(Transform* t, int axis, float end, float duration, Get get, Set set) {
    if (!Check(t)) return {};
    return detail::ValueTween<float>([t, axis, get] { return get(t)[axis]; },
                                     [t, axis, get, set](float v) {
                                         // The vector is read afresh at each step instead of being
                                         // captured once, so tweens on different axes of one
                                         // transform can run together without undoing each other.
                                         Vector3 p = get(t);
                                         p[axis] = v;
                                         set(t, p);
                                     },
                                     end, duration, t);
}

// Stateless accessors for AxisTween, which copies them into closures that go on being called after
// it has returned.
auto GetPosition = [](Transform* t) { return t->Position(); };
auto SetPosition = [](Transform* t, Vector3 v) { t->SetPosition(v); };
auto GetLocalPosition = [](Transform* t) { return t->LocalPosition(); };
auto SetLocalPosition = [](Transform* t, Vector3 v) { t->SetLocalPosition(v); };
auto GetLocalScale = [](Transform* t) { return t->LocalScale(); };
auto SetLocalScale = [](Transform* t, Vector3 v) { t->SetLocalScale(v); };

// Shared by Rotate and LocalRotate. The two add modes ignore the local flag, because the mode
// itself names the space; for them both functions give the same tween.
Tween RotateTween(Transform* t, Vector3 end, float duration, RotateMode mode, bool local) {
    if (!Check(t)) return {};
    switch (mode) {
        case RotateMode::AddLocal: return TransformTween<AddRotatePlugin>(t, duration, end, Space::Self);
        case RotateMode::AddWorld: return TransformTween<AddRotatePlugin>(t, duration, end, Space::World);
        case RotateMode::Shortest:
        case RotateMode::Beyond360: break;
    }
    // The add modes have returned by now, so whatever is not Shortest here is Beyond360.
    auto way = mode == RotateMode::Shortest ? detail::EulerWay::Shortest : detail::EulerWay::Beyond360;
    if (local)
        return detail::EulerTween([t] { return t->LocalRotation(); }, [t](Quaternion q) { t->SetLocalRotation(q); },
                                  end, duration, way, t);
    return detail::EulerTween([t] { return t->Rotation(); }, [t](Quaternion q) { t->SetRotation(q); }, end,
                              duration, way, t);
}

}  // namespace

namespace Tweens {

// The To overloads have no transform to check and pass no target. Whatever the getter and setter
// refer to must stay alive for as long as the tween can call them.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
    return detail::ValueTween<float>(std::move(getter), std::move(setter), end, duration);
}
Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end, float duration) {
    return detail::ValueTween<Vector2>(std::move(getter), std::move(setter), end, duration);
}
Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end, float duration) {
    return detail::ValueTween<Vector3>(std::move(getter), std::move(setter), end, duration);
}
Tween To(std::function<Vector4()> getter, std::function<void(Vector4)> setter, Vector4 end, float duration) {
    return detail::ValueTween<Vector4>(std::move(getter), std::move(setter), end, duration);
}
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration) {
    return detail::ValueTween<Color>(std::move(getter), std::move(setter), end, duration);
}
// Quaternions go through their own helper, since blending the four components like a plain vector
// would not keep them at unit length.
Tween To(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter, Quaternion end,
         float duration) {
    return detail::QuaternionTween(std::move(getter), std::move(setter), end, duration);
}

Tween ColorTo(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration) {
    return To(std::move(getter), std::move(setter), end, duration);
}

// The callbacks handle the whole colour, though only a single alpha is given as the end value.
Tween Fade(std::function<Color()> getter, std::function<void(Color)> setter, float alpha, float duration) {
    return detail::AlphaTween(std::move(getter), std::move(setter), alpha, duration);
}

Tween Virtual(float from, float to, float duration, std::function<void(float)> onValue) {
    return detail::MakeTween<VirtualPlugin>(duration, from, to, std::move(onValue));
}

// The delay becomes the tween's duration and the action is called from OnEnd. The ease cannot
// alter the timing of the call through the plugin, whose Apply does nothing.
Tween DelayedCall(float delay, std::function<void()> action, TweenTimeType type) {
    return detail::MakeTween<DelayedCallPlugin>(delay, std::move(action))
        .SetEase(Ease::Linear)
        .SetTimeType(type);
}

Tween Move(Transform* t, Vector3 end, float duration) {
    if (!Check(t)) return {};
    return detail::ValueTween<Vector3>([t] { return t->Position(); }, [t](Vector3 v) { t->SetPosition(v); }, end,
                                       duration, t);
}
// The second argument is the index into the vector: 0 for x, 1 for y and 2 for z, here and in the
// other one-axis functions.
Tween MoveX(Transform* t, float end, float duration) { return AxisTween(t, 0, end, duration, GetPosition, SetPosition); }
Tween MoveY(Transform* t, float end, float duration) { return AxisTween(t, 1, end, duration, GetPosition, SetPosition); }
Tween MoveZ(Transform* t, float end, float duration) { return AxisTween(t, 2, end, duration, GetPosition, SetPosition); }

Tween LocalMove(Transform* t, Vector3 end, float duration) {
    if (!Check(t)) return {};
    return detail::ValueTween<Vector3>([t] { return t->LocalPosition(); },
                                       [t](Vector3 v) { t->SetLocalPosition(v); }, end, duration, t);
}
Tween LocalMoveX(Transform* t, float end, float duration) {
    return AxisTween(t, 0, end, duration, GetLocalPosition, SetLocalPosition);
}
Tween LocalMoveY(Transform* t, float end, float duration) {
    return AxisTween(t, 1, end, duration, GetLocalPosition, SetLocalPosition);
}
Tween LocalMoveZ(Transform* t, float end, float duration) {
    return AxisTween(t, 2, end, duration, GetLocalPosition, SetLocalPosition);
}

Tween Rotate(Transform* t, Vector3 end, float duration, RotateMode mode) {
    return RotateTween(t, end, duration, mode, false);
}
Tween LocalRotate(Transform* t, Vector3 end, float duration, RotateMode mode) {
    return RotateTween(t, end, duration, mode, true);
}

// Takes the end as a quaternion and so needs no RotateMode, unlike Rotate, which works from Euler
// angles.
Tween RotateQuaternion(Transform* t, Quaternion end, float duration) {
    if (!Check(t)) return {};
    return detail::QuaternionTween([t] { return t->Rotation(); }, [t](Quaternion q) { t->SetRotation(q); }, end,
                                   duration, t);
}
Tween LocalRotateQuaternion(Transform* t, Quaternion end, float duration) {
    if (!Check(t)) return {};
    return detail::QuaternionTween([t] { return t->LocalRotation(); },
                                   [t](Quaternion q) { t->SetLocalRotation(q); }, end, duration, t);
}

Tween Scale(Transform* t, Vector3 end, float duration) {
    if (!Check(t)) return {};
    return detail::ValueTween<Vector3>([t] { return t->LocalScale(); }, [t](Vector3 v) { t->SetLocalScale(v); },
                                       end, duration, t);
}
// Spreads one number over all three axes: 2 becomes (2, 2, 2), whatever proportions the object had
// before.
Tween Scale(Transform* t, float end, float duration) { return Scale(t, Vector3(end), duration); }
Tween ScaleX(Transform* t, float end, float duration) { return AxisTween(t, 0, end, duration, GetLocalScale, SetLocalScale); }
Tween ScaleY(Transform* t, float end, float duration) { return AxisTween(t, 1, end, duration, GetLocalScale, SetLocalScale); }
Tween ScaleZ(Transform* t, float end, float duration) { return AxisTween(t, 2, end, duration, GetLocalScale, SetLocalScale); }

Tween PunchPosition(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
    return TransformTween<WavePlugin>(t, duration, Property::Position, punch, vibrato, elasticity);
}
// The punch is in Euler angles, added to the local rotation read at the start.
Tween PunchRotation(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
    return TransformTween<WavePlugin>(t, duration, Property::Rotation, punch, vibrato, elasticity);
}
Tween PunchScale(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
    return TransformTween<WavePlugin>(t, duration, Property::Scale, punch, vibrato, elasticity);
}

// The sixth plugin argument, fadeOut, is what selects the shake constructor of WavePlugin rather
// than the punch one.
Tween ShakePosition(Transform* t, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
    return TransformTween<WavePlugin>(t, duration, Property::Position, strength, vibrato, randomness, fadeOut);
}
// The same strength on each axis, so the swings are not biased towards one of them.
Tween ShakePosition(Transform* t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    return ShakePosition(t, duration, Vector3(strength), vibrato, randomness, fadeOut);
}
Tween ShakeRotation(Transform* t, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
    return TransformTween<WavePlugin>(t, duration, Property::Rotation, strength, vibrato, randomness, fadeOut);
}
Tween ShakeScale(Transform* t, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
    return TransformTween<WavePlugin>(t, duration, Property::Scale, strength, vibrato, randomness, fadeOut);
}

// The end and the hops are in world space, so the hops rise along world y; LocalJump does both in
// the parent's space.
Tween Jump(Transform* t, Vector3 end, float power, int count, float duration) {
    return TransformTween<JumpPlugin>(t, duration, false, end, power, count);
}
Tween LocalJump(Transform* t, Vector3 end, float power, int count, float duration) {
    return TransformTween<JumpPlugin>(t, duration, true, end, power, count);
}

// The points should not include the object's own position, because the plugin adds it as the first
// one: two points here give a path through three.
Tween Path(Transform* t, std::vector<Vector3> points, float duration, PathOptions options) {
    return TransformTween<PathPlugin>(t, duration, false, std::move(points), options);
}
Tween LocalPath(Transform* t, std::vector<Vector3> points, float duration, PathOptions options) {
    return TransformTween<PathPlugin>(t, duration, true, std::move(points), options);
}

}  // namespace Tweens

}  // namespace Engine
