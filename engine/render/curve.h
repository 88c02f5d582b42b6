#pragma once
// A value over time through keys joined by cubic Hermite segments (each key with an in and an out
// slope), with a wrap rule before the first and after the last key.
#include <vector>

namespace Engine {

struct CurveKey {
    float time = 0;
    float value = 0;
    // Slopes (value per unit of time) arriving at and leaving the key; an infinite slope holds the
    // previous value until the next key (a step).
    float inSlope = 0;
    float outSlope = 0;
};

enum class CurveWrap { Clamp, Loop, PingPong };

class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<CurveKey> keys);

    static Curve Constant(float timeStart, float timeEnd, float value);
    static Curve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Flat at both ends.
    static Curve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    const std::vector<CurveKey>& Keys() const { return _keys; }
    void SetKeys(std::vector<CurveKey> keys);
    int KeyCount() const { return static_cast<int>(_keys.size()); }
    // Inserts a key with slopes that follow its neighbours; returns its index, or -1 when a key at
    // that time exists already.
    int AddKey(float time, float value);
    int AddKey(CurveKey key);
    // Moves key `index` (kept in time order); returns its new index.
    int MoveKey(int index, CurveKey key);
    void RemoveKey(int index);

    CurveWrap PreWrap() const { return _pre; }
    void SetPreWrap(CurveWrap wrap) { _pre = wrap; }
    CurveWrap PostWrap() const { return _post; }
    void SetPostWrap(CurveWrap wrap) { _post = wrap; }

    // No keys: 0. One key: its value.
    float Evaluate(float time) const;
    // Time of the last key minus time of the first.
    float Duration() const;

private:
    void Sort();
    std::vector<CurveKey> _keys;
    CurveWrap _pre = CurveWrap::Clamp;
    CurveWrap _post = CurveWrap::Clamp;
};

}  // namespace Engine
