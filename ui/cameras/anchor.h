#pragma once
// The nine anchor points of a rectangle (the sprite toolkit's sprites use the same values), and the
// two screen axes as flags.

namespace Vorlane {

enum class Anchor : int {
    LowerLeft = 0,
    LowerCenter = 1,
    LowerRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    UpperLeft = 6,
    UpperCenter = 7,
    UpperRight = 8,
};

}  // namespace Vorlane

enum class Axes : int { Horizontal = 1, Vertical = 2 };

constexpr Axes operator|(Axes a, Axes b) {
    return static_cast<Axes>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasAxis(Axes set, Axes axis) {
    return (static_cast<int>(set) & static_cast<int>(axis)) != 0;
}
