/*
 * Evaluates a gradient from two separate key lists, one for colour and one for alpha. The setters
 * clamp and sort the keys, and sampling relies on that order when it searches for the neighbours
 * of t. Both lists go through the same template, and the results are joined into one colour.
 */
#include "engine/render/gradient.h"

#include <algorithm>

namespace Engine {

Gradient::Gradient()
    : _colorKeys{{Color(1, 1, 1, 1), 0.0f}, {Color(1, 1, 1, 1), 1.0f}},
      _alphaKeys{{1.0f, 0.0f}, {1.0f, 1.0f}} {}

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
                   GradientMode mode)
    : _mode(mode) {
    SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::SetColorKeys(std::vector<GradientColorKey> keys) {
    for (auto& k : keys) k.time = Mathf::Clamp01(k.time);
    // Clamping comes first because it can make times equal. The stable sort keeps such keys in the
    // given order, which matters: with two keys at 0.5, t = 0.5 gives the first and blending
    // beyond it starts from the second, a hard step.
    std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    _colorKeys = std::move(keys);
}

void Gradient::SetAlphaKeys(std::vector<GradientAlphaKey> keys) {
    for (auto& k : keys) k.time = Mathf::Clamp01(k.time);
    std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    _alphaKeys = std::move(keys);
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    SetColorKeys(std::move(colorKeys));
    SetAlphaKeys(std::move(alphaKeys));
}

namespace {
template <class Key, class Value, class Get, class Mix>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, Value fallback, Get get, Mix mix) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    for (size_t i = 1; i < keys.size(); ++i) {
        // Stops at the first key at or after t. In Fixed mode that key's value is the answer, so
        // with keys at 0, 0.5 and 1, t = 0.3 gives the one at 0.5.
        if (t > keys[i].time) continue;
        if (mode == GradientMode::Fixed) return get(keys[i]);
        float span = keys[i].time - keys[i - 1].time;
        // With keys at 0.2 and 0.6, t = 0.3 gives f = 0.25.
        float f = span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f;
        return mix(get(keys[i - 1]), get(keys[i]), f);
    }
    return get(keys.back());
}
}  // namespace

Color Gradient::Evaluate(float t) const {
    t = Mathf::Clamp01(t);
    Color rgb = Sample(
        _colorKeys, t, _mode, Color(1, 1, 1, 1), [](const GradientColorKey& k) { return k.color; },
        [](Color a, Color b, float f) { return Color::LerpUnclamped(a, b, f); });
    float alpha = Sample(
        _alphaKeys, t, _mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; },
        [](float a, float b, float f) { return a + (b - a) * f; });
    // The alpha stored in the colour keys is ignored; only the alpha keys count.
    return {rgb.r, rgb.g, rgb.b, alpha};
}

// Compares mode and stored keys exactly, so gradients that look alike but have different keys are
// unequal.
bool operator==(const Gradient& a, const Gradient& b) {
    if (a._mode != b._mode || a._colorKeys.size() != b._colorKeys.size() ||
        a._alphaKeys.size() != b._alphaKeys.size())
        return false;
    for (size_t i = 0; i < a._colorKeys.size(); ++i)
        if (!(a._colorKeys[i].color == b._colorKeys[i].color) || a._colorKeys[i].time != b._colorKeys[i].time)
            return false;
    for (size_t i = 0; i < a._alphaKeys.size(); ++i)
        if (a._alphaKeys[i].alpha != b._alphaKeys[i].alpha || a._alphaKeys[i].time != b._alphaKeys[i].time)
            return false;
    return true;
}

}  // namespace Engine
