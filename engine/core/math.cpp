/*
 * Implements the scalar, vector, quaternion, colour and box math that is too long to sit inline.
 * The layers build on each other: angle helpers rest on Repeat, the clamped quaternion functions
 * on SlerpUnclamped, and box growth on SetMinMax. Most of the branches handle degenerate input,
 * such as zero lengths, parallel directions or rounding past a limit, and return a defined value
 * where a division or an inverse trigonometric call would give NaN.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <limits>

#include <glm/gtx/quaternion.hpp>

#include "engine/core/format.h"

namespace Engine {

namespace Mathf {
bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude, so near 1000 a gap below about 0.001 passes.
    // The Epsilon term keeps it above zero, without which 0 would not equal 0 under the strict
    // comparison.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
float Repeat(float t, float length) {
    if (length == 0.0f) return 0.0f;
    // floor, unlike fmod, wraps negatives upwards: Repeat(-30, 360) is -30 + 360 = 330. The clamp
    // catches rounding that lands just outside the range.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
float PingPong(float t, float length) {
    // A full swing is there and back, hence twice the length. With t = 5 and length 3, Repeat
    // gives 5 and the result is 3 - |5 - 3| = 1.
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}
float DeltaAngle(float current, float target) {
    // Result lies in (-180, 180], the shorter way round: from 350 to 10 gives 20, from 10 to 350
    // gives 340 and then -20.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}
float LerpAngle(float a, float b, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 360, not 0.
    return a + DeltaAngle(a, b) * Clamp01(t);
}
float MoveTowards(float current, float target, float maxDelta) {
    // Landing exactly on target prevents overshoot. A negative maxDelta fails this test and moves
    // away from target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Rational approximation of e^-x, the decay of a critically damped spring over this step.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance to the goal is what limits the speed. The goal is then moved to match,
    // so the overshoot test below needs the real one kept in originalTo.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        velocity = (output - originalTo) / deltaTime;
    }
    return output;
}
float RoundHalfEven(float value) {
    // Follows the current rounding mode, by default ties to even: 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(value);
}
int RoundToInt(float value) {
    return static_cast<int>(std::nearbyint(value));
}
}  // namespace Mathf

namespace Vec {
Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float len = glm::length(d);
    // The zero test matters when maxDelta is negative: the first test then fails at len 0 and the
    // division below would give NaN.
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}
Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
    Vector2 d = target - current;
    float len = glm::length(d);
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}
Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    float len = glm::length(v);
    if (len > maxLength && len > 0.0f) return v / len * maxLength;
    return v;
}
float Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos returns NaN.
    float d = std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(d) * Mathf::Rad2Deg;
}
float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    float a = Angle(from, to);
    // The axis only decides the sign: Forward to Right about Up has its cross product along Up, so
    // it gives +90. A zero product counts as positive.
    float s = glm::dot(axis, glm::cross(from, to));
    return s < 0 ? -a : a;
}
Vector3 Project(Vector3 v, Vector3 onNormal) {
    float sq = glm::dot(onNormal, onNormal);
    if (sq < Mathf::Epsilon) return Vector3(0);
    // Dividing by the squared length lets onNormal have any length: (2, 3, 0) onto (0, 2, 0) is
    // (0, 2, 0) * 6 / 4 = (0, 3, 0).
    return onNormal * (glm::dot(v, onNormal) / sq);
}
Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    return v - Project(v, planeNormal);
}
Vector3 SafeNormalize(Vector3 v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vector3(0);
}
}  // namespace Vec

namespace Quat {
Quaternion AngleAxis(float degrees, Vector3 axis) {
    float len = glm::length(axis);
    if (len < 1e-12f) return Identity();
    return glm::angleAxis(degrees * Mathf::Deg2Rad, axis / len);
}
Quaternion Euler(Vector3 d) {
    // The rightmost factor acts first. ToEuler relies on this exact order when it reads angles
    // back from the matrix.
    return AngleAxis(d.y, Vec3::Up) * AngleAxis(d.x, Vec3::Right) * AngleAxis(d.z, Vec3::Forward);
}
namespace {
float Normalize360(float degrees) {
    // fmod keeps the sign, so -90 stays -90 and becomes 270. A tiny negative plus 360 can round to
    // 360 itself, hence the second check.
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    // Values a hair below zero would print as 360.
    if (r > 359.9999f) r = 0.0f;
    return r;
}
}  // namespace
Vector3 ToEuler(const Quaternion& q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row]. With R = Ry Rx Rz: R12 = -sin x, R10 = cx sz, R11 = cx cz,
    // R02 = sy cx, R22 = cy cx.
    float r12 = m[2][1];
    float sx = std::clamp(-r12, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Beyond this, x is within about 0.26 degrees of a pole and both atan2 arguments below get too
    // close to zero to trust.
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // At the poles only y + z (or y - z) is defined: put it all into y.
        z = 0.0f;
        // The rotation survives but the angles may differ: (90, 30, 10) comes back as (90, 20, 0).
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {Normalize360(x * Mathf::Rad2Deg), Normalize360(y * Mathf::Rad2Deg),
            Normalize360(z * Mathf::Rad2Deg)};
}
Quaternion LookRotation(Vector3 forward, Vector3 up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return Identity();
    Vector3 f = forward / len;
    Vector3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Up parallel to forward: pick any perpendicular right.
        r = glm::cross(std::fabs(f.y) < 0.9f ? Vec3::Up : Vec3::Right, f);
    }
    r = glm::normalize(r);
    Vector3 u = glm::cross(f, r);
    // Columns are the images of right, up and forward. The cross order up x f, then f x r, keeps
    // this a pure rotation, which quat_cast needs.
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}
Quaternion FromToRotation(Vector3 from, Vector3 to) {
    return glm::rotation(Vec::SafeNormalize(from), Vec::SafeNormalize(to));
}
float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped. Angles under
    // roughly 0.16 degrees read as exactly 0, which makes RotateTowards finish on its target.
    float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // Flipping b to the same hemisphere makes the blend take the shorter arc.
    Quaternion bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(glm::slerp(a, bb, t));
}
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // Turns the step into a fraction of the arc: 30 degrees of a 90 degree gap is t = 1/3, and the
    // cap at 1 stops overshoot.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}
}  // namespace Quat

Color Color::Lerp(Color a, Color b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}
Color Color::LerpUnclamped(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color32 Color32::From(Color c) {
    auto conv = [](float v) { return static_cast<std::uint8_t>(Mathf::Clamp01(v) * 255.0f); };
    return {conv(c.r), conv(c.g), conv(c.b), conv(c.a)};
}
Color32 Color32::Lerp(Color32 a, Color32 b, float t) {
    t = Mathf::Clamp01(t);
    auto l = [t](std::uint8_t x, std::uint8_t y) {
        // Works in float so that y below x gives a negative step, then truncates: 0 to 255 at 0.5
        // is 127.
        return static_cast<std::uint8_t>(x + (static_cast<float>(y) - x) * t);
    };
    return {l(a.r, b.r), l(a.g, b.g), l(a.b, b.b), l(a.a, b.a)};
}

void Bounds::SetMinMax(Vector3 min, Vector3 max) {
    extents = (max - min) * 0.5f;
    center = min + extents;
}
void Bounds::Encapsulate(Vector3 p) {
    SetMinMax(glm::min(Min(), p), glm::max(Max(), p));
}
void Bounds::Encapsulate(const Bounds& o) {
    // Two opposite corners are enough, because the box is axis-aligned.
    Encapsulate(o.center - o.extents);
    Encapsulate(o.center + o.extents);
}
bool Bounds::Contains(Vector3 p) const {
    Vector3 mn = Min(), mx = Max();
    // Faces are inclusive, and Intersects likewise counts boxes that merely touch.
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}
bool Bounds::Intersects(const Bounds& o) const {
    Vector3 a0 = Min(), a1 = Max(), b0 = o.Min(), b1 = o.Max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    float vdot = glm::dot(ray.direction, normal);
    float ndot = -glm::dot(ray.origin, normal) - distance;
    if (std::fabs(vdot) < 1e-12f) {
        enter = 0.0f;
        return false;
    }
    // Solves dot(normal, origin + direction * enter) + distance = 0. From (0, 5, 0) straight down
    // to the plane y = 0 this is -5 / -1 = 5. A plane behind the ray returns false but leaves the
    // negative value in enter; a start on the plane is no hit either.
    enter = ndot / vdot;
    return enter > 0.0f;
}

std::string ToString(const Vector2& v) {
    return "(" + ToInvariant(v.x) + ", " + ToInvariant(v.y) + ")";
}
std::string ToString(const Vector3& v) {
    return "(" + ToInvariant(v.x) + ", " + ToInvariant(v.y) + ", " + ToInvariant(v.z) + ")";
}
std::string ToString(const Color& c) {
    return "RGBA(" + ToInvariant(c.r) + ", " + ToInvariant(c.g) + ", " + ToInvariant(c.b) + ", " +
           ToInvariant(c.a) + ")";
}

}  // namespace Engine
