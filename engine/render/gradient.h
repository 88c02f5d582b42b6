#pragma once
// Colour gradients over 0..1: colour keys and alpha keys, blended or stepped.
#include <vector>

#include "engine/core/math.h"

namespace Engine {

struct GradientColorKey {
    Color color{1, 1, 1, 1};
    float time = 0;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

enum class GradientMode { Blend, Fixed };

class Gradient {
public:
    // White and opaque from 0 to 1.
    Gradient();
    Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
             GradientMode mode = GradientMode::Blend);

    // Keys are kept sorted by time (times clamped to 0..1); an empty list reads as white or opaque.
    const std::vector<GradientColorKey>& ColorKeys() const { return _colorKeys; }
    void SetColorKeys(std::vector<GradientColorKey> keys);
    const std::vector<GradientAlphaKey>& AlphaKeys() const { return _alphaKeys; }
    void SetAlphaKeys(std::vector<GradientAlphaKey> keys);
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    GradientMode Mode() const { return _mode; }
    void SetMode(GradientMode mode) { _mode = mode; }

    // t is clamped to 0..1. Before the first key the first key's value holds, after the last the last
    // one's. Blend interpolates linearly between neighbours; Fixed takes the first key at or after t.
    Color Evaluate(float t) const;

    friend bool operator==(const Gradient& a, const Gradient& b);

private:
    std::vector<GradientColorKey> _colorKeys;
    std::vector<GradientAlphaKey> _alphaKeys;
    GradientMode _mode = GradientMode::Blend;
};

}  // namespace Engine
