/*
 * Names the GLM types the engine uses and adds scalar, vector and quaternion helpers plus small
 * value types for colours, boxes, rectangles, rays and planes. Short functions are inline, longer
 * ones are only declared. Nothing here keeps state between calls: results come back by value, or
 * through a reference the caller owns, as with SmoothDamp and Plane::Raycast. Lerp and Slerp hold
 * t to 0..1, while their Unclamped forms extrapolate.
 */
#pragma once
// Math on GLM with the engine's conventions: y up, z forward, x right (left-handed), angles in
// degrees at every interface, Euler angles applied z, then x, then y.
#include <cmath>
#include <cstdint>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Vector2Int = glm::ivec2;
using Vector3Int = glm::ivec3;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

namespace Vec3 {
inline constexpr Vector3 Zero{0, 0, 0};
inline constexpr Vector3 One{1, 1, 1};
inline constexpr Vector3 Up{0, 1, 0};
inline constexpr Vector3 Down{0, -1, 0};
inline constexpr Vector3 Right{1, 0, 0};
inline constexpr Vector3 Left{-1, 0, 0};
inline constexpr Vector3 Forward{0, 0, 1};
inline constexpr Vector3 Back{0, 0, -1};
}  // namespace Vec3

namespace Mathf {
inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
// The smallest positive float, so comparing against it only tells zero from nonzero. It is far too
// small to serve as a tolerance; Approximately scales its own.
inline constexpr float Epsilon = 1.401298e-45f;

// value < min gives min, then value > max gives max (also when min > max).
inline float Clamp(float value, float min, float max) {
    // NaN fails both comparisons and is returned unchanged, so clamping does not filter it out.
    if (value < min)
        value = min;
    else if (value > max)
        value = max;
    return value;
}
// Arguments must be all int or all float: a mixed call such as Clamp(1.5f, 0, 1) is ambiguous and
// does not compile.
inline int Clamp(int value, int min, int max) {
    if (value < min)
        value = min;
    else if (value > max)
        value = max;
    return value;
}
inline float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float InverseLerp(float a, float b, float value) {
    // Avoids dividing by zero on an empty range. A reversed range works: InverseLerp(10, 0, 2.5)
    // is -7.5 / -10 = 0.75.
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}
bool Approximately(float a, float b);
float Repeat(float t, float length);
float PingPong(float t, float length);
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
// velocity is the state of the motion: keep one variable per smoothed value and pass it back
// unchanged on the next call. maxSpeed is in units per second if smoothTime and deltaTime are in
// seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
float RoundHalfEven(float value);
// The rounded value must fit in an int, since the conversion is undefined beyond its range.
int RoundToInt(float value);
// Zero counts as positive, so the result is never 0.
inline float Sign(float value) {
    return value >= 0.0f ? 1.0f : -1.0f;
}
}  // namespace Mathf

namespace Vec {
Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta);
Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta);
inline Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * Mathf::Clamp01(t);
}
inline Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * t;
}
inline Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    return a + (b - a) * Mathf::Clamp01(t);
}
// Shortens v to maxLength and keeps its direction; shorter vectors come back untouched.
Vector3 ClampMagnitude(Vector3 v, float maxLength);
// Unsigned angle in degrees between two directions.
float Angle(Vector3 from, Vector3 to);
float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
Vector3 Project(Vector3 v, Vector3 onNormal);
// Removes the part of v along planeNormal, which need not be unit length. A zero normal gives v
// back.
Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
// Returns zero for lengths up to 1e-5 instead of dividing by them, so callers must expect a result
// that is not unit length.
Vector3 SafeNormalize(Vector3 v);
}  // namespace Vec

namespace Quat {
inline Quaternion Identity() {
    // GLM's constructor takes w first, so the 1 is the real part.
    return Quaternion(1, 0, 0, 0);
}
Quaternion AngleAxis(float degrees, Vector3 axis);
// Ry * Rx * Rz.
Quaternion Euler(Vector3 degrees);
inline Quaternion Euler(float x, float y, float z) {
    return Euler(Vector3(x, y, z));
}
// Each component in [0, 360).
Vector3 ToEuler(const Quaternion& q);
// up is a hint: it settles the roll around forward and need not be perpendicular to it. A forward
// shorter than 1e-6 gives the identity.
Quaternion LookRotation(Vector3 forward, Vector3 up = Vec3::Up);
Quaternion FromToRotation(Vector3 from, Vector3 to);
float Angle(const Quaternion& a, const Quaternion& b);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
inline Quaternion Inverse(const Quaternion& q) {
    return glm::inverse(q);
}
}  // namespace Quat

// Float colour, components in 0..1 (not clamped while computing).
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    // The operators treat alpha like the other components, so scaling a colour by 0.5 also halves
    // its opacity; WithAlpha can restore it.
    friend Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
    friend Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
    friend Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    friend Color operator*(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
    // Exact comparison, so colours that went through arithmetic may differ by rounding.
    friend bool operator==(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
    static Color Lerp(Color a, Color b, float t);
    static Color LerpUnclamped(Color a, Color b, float t);
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
};

// 8-bit colour. Conversion from Color clamps, then truncates.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
        : r(r_), g(g_), b(b_), a(a_) {}
    static Color32 From(Color c);
    Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
    friend bool operator==(Color32 x, Color32 y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    static Color32 Lerp(Color32 a, Color32 b, float t);
};

// Axis-aligned box.
struct Bounds {
    Vector3 center{0, 0, 0};
    // Half the size on each axis, whereas the constructor takes the full size: a size of 2 is
    // stored as 1.
    Vector3 extents{0, 0, 0};
    // An empty box is a point at the origin, not "nothing": encapsulating (4, 0, 0) gives a box
    // from 0 to 4. To fit points alone, start from the first one.
    Bounds() = default;
    Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
    Vector3 Size() const { return extents * 2.0f; }
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    void SetMinMax(Vector3 min, Vector3 max);
    void Encapsulate(Vector3 point);
    void Encapsulate(const Bounds& other);
    bool Contains(Vector3 point) const;
    bool Intersects(const Bounds& other) const;
};

// Half-open rectangle: the minimum edges belong to it, the maximum edges do not. Of two rectangles
// meeting at x = 10, a point there is inside the right one only, and a zero width or height
// contains nothing.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    float XMin() const { return x; }
    float YMin() const { return y; }
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 Size() const { return {width, height}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    friend bool operator==(const Rect& a, const Rect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

// direction is not normalized, so distances along the ray, including the one Plane::Raycast
// returns, count in multiples of its length. GetPoint(enter) gives the hit point either way.
struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Plane {
    Vector3 normal{0, 1, 0};
    float distance = 0;  // plane: dot(normal, p) + distance = 0
    Plane() = default;
    // distance is computed from the normalized member, which works because normal is declared
    // first. Normal (0, 2, 0) through (0, 3, 0) is stored as (0, 1, 0) and -3. A zero normal
    // cannot be normalized.
    Plane(Vector3 n, Vector3 point) : normal(glm::normalize(n)), distance(-glm::dot(normal, point)) {}
    bool Raycast(const Ray& ray, float& enter) const;
    // Signed: positive on the side the normal points to. For the plane y = 3 facing up, (0, 5, 0)
    // gives 2.
    float GetDistanceToPoint(Vector3 p) const { return glm::dot(normal, p) + distance; }
};

std::string ToString(const Vector2& v);
std::string ToString(const Vector3& v);
std::string ToString(const Color& c);

}  // namespace Engine
