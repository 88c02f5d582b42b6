/*
 * Computes ease curves from a clamped time share. Easing::Evaluate picks the formula by ease,
 * filling in defaults for parameters passed as NaN, and hands the bounce, elastic and flash shapes
 * to the helpers above it. Everything is a pure function of its arguments, with no shared state.
 * Results can leave 0..1 for Back and Elastic, and Flash eases need not end at 1.
 */
#include "engine/tween/ease.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

// Four parabolas of equal curvature, each shifted to its own lowest point. The first reaches 1 at
// t = 1/d because n equals d squared. For t = 0.5 the second applies: 0.5 - 0.5455 = -0.0455,
// squared and times n is about 0.0156, giving 0.7656.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Amplitude below 1 is raised to 1 (the wave would not reach the end value otherwise).
void ElasticShape(float amplitude, float period, float& a, float& s) {
    a = amplitude;
    if (a < 1.0f) {
        a = 1.0f;
        s = period / 4.0f;
    } else {
        // The shift makes a * sin(s * 2pi / period) equal 1, which lets OutElastic start at
        // exactly 0. For a = 2 and period 0.3, asin(0.5) is pi/6, so s is 0.025. At a = 1 this
        // equals the quarter period used above.
        s = period / kTwoPi * std::asin(1.0f / a);
    }
}

// Expects n of at least 1; a smaller n returns x unchanged.
float Pow(float x, int n) {
    float r = x;
    for (int i = 1; i < n; ++i) r *= x;
    return r;
}

float InOutQuad(float t) { return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2; }

// Flashes: the time is cut into N equal segments that rise to 1 and fall back in turn; each fall
// reaches down by its depth. Decay p > 0 shrinks every fall by (1 - p) against the one before (the
// first against the full rise before it, so that two flashes come back 1 - p of the way); p < 0
// grows them towards the last one, which is then a full fall.
float FlashEase(Ease ease, float t, float overshoot, float period) {
    if (!Easing::FlashCountValid(overshoot)) overshoot = Easing::DefaultOvershoot;
    // A fractional count rounds up, so the default 1.70158 gives 2 segments. The small subtraction
    // keeps float noise such as 3.00005 from adding a fourth, and zero or negative counts become
    // 1.
    int n = std::max(1, static_cast<int>(std::ceil(overshoot - 1e-4f)));
    float p = std::clamp(period, -1.0f, 1.0f);
    int falls = n / 2;
    // Fall j ends segment 2j + 1.
    auto depth = [&](int j) {
        return p >= 0 ? std::pow(1.0f - p, static_cast<float>(j + 1))
                      : std::pow(1.0f + p, static_cast<float>(falls - 1 - j));
    };
    // At t = 1 the floor would be n, one past the end; the cap keeps the last segment, with u = 1.
    int segment = std::min(static_cast<int>(std::floor(t * n)), n - 1);
    float u = t * n - segment;
    float g = u;
    switch (ease) {
        case Ease::InFlash: g = u * u; break;
        case Ease::OutFlash: g = 1 - (1 - u) * (1 - u); break;
        case Ease::InOutFlash: g = InOutQuad(u); break;
        default: break;
    }
    // Odd segments fall from 1; even ones rise from where the previous fall stopped. With
    // Ease::Flash, 4 segments, p = 0.5 and t = 0.625, segment 2 starts at 0.5 and u is 0.5, giving
    // 0.75.
    if (segment % 2 == 1) return 1.0f - depth(segment / 2) * g;
    float low = segment == 0 ? 0.0f : 1.0f - depth(segment / 2 - 1);
    return low + (1.0f - low) * g;
}

}  // namespace

float Easing::Evaluate(Ease ease, float t) { return Evaluate(ease, t, NAN, NAN); }

bool Easing::FlashCountValid(float count) { return std::isnan(count) || std::fabs(count) <= MaxFlashes; }

float Easing::Evaluate(Ease ease, float t, float overshoot, float period) {
    t = std::clamp(t, 0.0f, 1.0f);
    // Remembered before the replacement, because Elastic's default amplitude is 1 and not
    // DefaultOvershoot.
    const bool defaultOvershoot = std::isnan(overshoot);
    if (defaultOvershoot) overshoot = DefaultOvershoot;
    switch (ease) {
        case Ease::Unset:
        case Ease::Custom:
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return InOutQuad(t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - Pow(1 - t, 3);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - Pow(-2 * t + 2, 3) / 2;
        case Ease::InQuart: return Pow(t, 4);
        case Ease::OutQuart: return 1 - Pow(1 - t, 4);
        case Ease::InOutQuart: return t < 0.5f ? 8 * Pow(t, 4) : 1 - Pow(-2 * t + 2, 4) / 2;
        case Ease::InQuint: return Pow(t, 5);
        case Ease::OutQuint: return 1 - Pow(1 - t, 5);
        case Ease::InOutQuint: return t < 0.5f ? 16 * Pow(t, 5) : 1 - Pow(-2 * t + 2, 5) / 2;
        // The power alone would give 2^-10, about 0.001, at t = 0, so the Expo eases return their
        // end points exactly.
        case Ease::InExpo: return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
        case Ease::InElastic:
        case Ease::OutElastic:
        case Ease::InOutElastic: {
            if (t == 0 || t == 1) return t;
            float amplitude = defaultOvershoot ? 1.0f : overshoot;
            // The period divides below, so zero and negative values take the default as NaN does.
            if (std::isnan(period) || period <= 0)
                period = ease == Ease::InOutElastic ? DefaultInOutElasticPeriod : DefaultElasticPeriod;
            float a, s;
            ElasticShape(amplitude, period, a, s);
            if (ease == Ease::InElastic) {
                float u = t - 1;
                return -(a * std::pow(2.0f, 10 * u) * std::sin((u - s) * kTwoPi / period));
            }
            if (ease == Ease::OutElastic) return a * std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / period) + 1;
            // Rescales to -1..1, so each half runs its own wave at half height and the two meet at
            // 0.5.
            float u = 2 * t - 1;
            if (u < 0) return -0.5f * a * std::pow(2.0f, 10 * u) * std::sin((u - s) * kTwoPi / period);
            return 0.5f * a * std::pow(2.0f, -10 * u) * std::sin((u - s) * kTwoPi / period) + 1;
        }
        // Dips below 0 before rising: with the default overshoot, t = 0.5 gives about -0.088.
        case Ease::InBack: return t * t * ((overshoot + 1) * t - overshoot);
        case Ease::OutBack: {
            float u = t - 1;
            return u * u * ((overshoot + 1) * u + overshoot) + 1;
        }
        case Ease::InOutBack: {
            float s = overshoot * 1.525f;
            if (t < 0.5f) return (2 * t) * (2 * t) * ((s + 1) * 2 * t - s) / 2;
            float u = 2 * t - 2;
            return (u * u * ((s + 1) * u + s) + 2) / 2;
        }
        // The In form is the Out form mirrored in time and value, and InOut joins both at half
        // size.
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
        case Ease::Flash:
        case Ease::InFlash:
        case Ease::OutFlash:
        case Ease::InOutFlash: return FlashEase(ease, t, overshoot, std::isnan(period) ? 0.0f : period);
    }
    // Reached only by a value outside the enum, which is then treated as linear.
    return t;
}

}  // namespace Engine
