#pragma once
// The engine's own splash screen, shown from the process start for a set span of real time before
// the game's first scene takes over the screen. The desktop program shows none (a span of 0).
namespace Engine {

class SplashScreen {
public:
    // True once `Duration()` seconds of real time have passed since the start.
    static bool IsFinished();
    static double Duration();
    // Negative spans count as 0. Kept until the engine is reset.
    static void SetDuration(double seconds);
};

}  // namespace Engine
