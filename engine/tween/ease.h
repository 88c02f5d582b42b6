#pragma once
// Ease functions: map the share of a tween's time (0..1) to the share of its change.
#include <cstdint>
#include <functional>

namespace Engine {

// Value 0 stands for "no ease named": the library's default ease (a setting, OutQuad at start).
enum class Ease : std::uint8_t {
    Unset = 0,
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
    // A curve given as a function (see Tween::SetEase(std::function)).
    Custom,
};

class Easing {
public:
    static constexpr float DefaultOvershoot = 1.70158f;
    static constexpr float DefaultElasticPeriod = 0.3f;
    static constexpr float DefaultInOutElasticPeriod = 0.45f;
    // Flash counts beyond this (infinity included) are refused: the default count is used.
    static constexpr float MaxFlashes = 1e6f;

    // `t` is clamped to 0..1. `overshoot` is Back's overshoot, Elastic's amplitude and Flash's number
    // of flashes; `period` is Elastic's period and Flash's decay (-1..1). NaN means the ease's default.
    // Unset and Custom evaluate as Linear here (the tween resolves them).
    static float Evaluate(Ease ease, float t, float overshoot, float period);
    static float Evaluate(Ease ease, float t);
    // NaN (the default) or a count Flash can use.
    static bool FlashCountValid(float count);
};

}  // namespace Engine
