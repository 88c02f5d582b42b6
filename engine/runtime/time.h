#pragma once
// Frame time. The loop is fed its clock from outside (the wall clock in the app, a fixed step in tests).

namespace Engine {

class Time {
public:
    // Scaled seconds of the current frame (the fixed step inside physics-step callbacks).
    static float DeltaTime();
    static float UnscaledDeltaTime();
    // Scaled seconds since start.
    static double TimeSinceStart();
    static double UnscaledTime();
    // Real elapsed seconds, as fed to the loop, never capped or scaled.
    static double RealTime();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static double FixedTime();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static float MaximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static long long FrameCount();
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    static bool InFixedStep();
    // Physics steps run since start.
    static long long FixedStepCount();

    // Used by the frame loop.
    static void BeginFrame(double delta, double realDelta);
    static void BeginFixedStep();
    static void EndFixedStep();
};

}  // namespace Engine
