/*
 * Builds tweens that read a rigid body's pose and hand the next one to its move calls. The
 * factories first test the body with Check and return a default handle when it is null, on which
 * chained settings do nothing. Positions and absolute rotations go through the shared value
 * tweens, while added turns use TurnPlugin, which works from a stored start rotation. The lambdas
 * and the plugin hold a raw pointer, so the body is also made the tween's target: its destruction
 * kills the tween.
 */
#include "engine/tween/physics_tweens.h"

#include "engine/core/log.h"
#include "engine/tween/value_plugins.h"

namespace Engine::Tweens {

namespace {

bool Check(const Rigidbody* body) {
    if (body) return true;
    Log::Warning("Tween not made: no rigid body");
    return false;
}

// The start rotation turned by a growing amount about the body's own or the world's axes.
class TurnPlugin final : public detail::TweenPlugin {
public:
    TurnPlugin(Rigidbody* body, Vector3 amount, bool local) : _body(body), _amount(amount), _local(local) {}
    // Read at the start and not at creation, so a delayed tween turns from the rotation the body
    // has by then.
    void Startup(detail::TweenCore&) override { _start = _body->Rotation(); }
    void Apply(detail::TweenCore&, float eased, double increments) override {
        // The whole turn is worked out from the start each time, so rounding errors do not add up.
        // An amount of 90 with one increment and an eased share of 0.5 gives 135 degrees.
        Quaternion turn = detail::EulerRotation(_amount * static_cast<float>(increments + eased));
        // Multiplying on the right turns about the body's own axes, on the left about the world's.
        _body->MoveRotation(_local ? _start * turn : turn * _start);
    }
    // In degrees, so a speed-based tween reads its duration as degrees per second.
    float Distance() const override { return glm::length(_amount); }

private:
    Rigidbody* _body;
    Vector3 _amount;
    bool _local;
    Quaternion _start{1, 0, 0, 0};
};

Tween Axis(Rigidbody* b, int axis, float end, float duration) {
    if (!Check(b)) return {};
    return detail::ValueTween<float>([b, axis] { return b->Position()[axis]; },
                                     [b, axis](float v) {
                                         // The other two components come from the position at this
                                         // moment, not from the start of the tween.
                                         Vector3 p = b->Position();
                                         p[axis] = v;
                                         b->MovePosition(p);
                                     },
                                     end, duration, b);
}

}  // namespace

Tween Move(Rigidbody* b, Vector3 end, float duration) {
    if (!Check(b)) return {};
    return detail::ValueTween<Vector3>([b] { return b->Position(); }, [b](Vector3 p) { b->MovePosition(p); }, end,
                                       duration, b);
}
Tween MoveX(Rigidbody* b, float end, float duration) { return Axis(b, 0, end, duration); }
Tween MoveY(Rigidbody* b, float end, float duration) { return Axis(b, 1, end, duration); }
Tween MoveZ(Rigidbody* b, float end, float duration) { return Axis(b, 2, end, duration); }

Tween Rotate(Rigidbody* b, Vector3 end, float duration, RotateMode mode) {
    if (!Check(b)) return {};
    // The Add modes take `end` as an amount to turn by; the other two take it as the orientation
    // to reach.
    switch (mode) {
        case RotateMode::AddLocal:
        case RotateMode::AddWorld:
            // MakeTween knows nothing of targets, so the body has to be set here.
            return detail::MakeTween<TurnPlugin>(duration, b, end, mode == RotateMode::AddLocal).SetTarget(b);
        case RotateMode::Shortest:
        case RotateMode::Beyond360: break;
    }
    auto way = mode == RotateMode::Shortest ? detail::EulerWay::Shortest : detail::EulerWay::Beyond360;
    return detail::EulerTween([b] { return b->Rotation(); }, [b](Quaternion q) { b->MoveRotation(q); }, end,
                              duration, way, b);
}

Tween RotateQuaternion(Rigidbody* b, Quaternion end, float duration) {
    if (!Check(b)) return {};
    return detail::QuaternionTween([b] { return b->Rotation(); }, [b](Quaternion q) { b->MoveRotation(q); }, end,
                                   duration, b);
}

}  // namespace Engine::Tweens
