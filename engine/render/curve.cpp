/*
 * Keeps keys in time order and evaluates the curve between them. The constructor and SetKeys sort
 * whatever they are given, while AddKey and MoveKey insert at the right place, because the binary
 * searches need that order. Evaluate first brings an outside time into the key range by the wrap
 * rule, then finds the two keys around it and blends their values and slopes.
 */
#include "engine/render/curve.h"

#include <algorithm>
#include <cmath>

namespace Engine {

Curve::Curve(std::vector<CurveKey> keys) : _keys(std::move(keys)) {
    Sort();
}

Curve Curve::Constant(float timeStart, float timeEnd, float value) {
    return Curve({{timeStart, value, 0, 0}, {timeEnd, value, 0, 0}});
}

Curve Curve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // Equal times would divide by zero below, so a single key with the start value remains.
    if (timeStart == timeEnd) return Curve({{timeStart, valueStart, 0, 0}});
    // With the chord's slope at both facing ends the cubic becomes a straight line: from (0, 0) to
    // (2, 10) both are 5.
    float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return Curve({{timeStart, valueStart, 0, slope}, {timeEnd, valueEnd, slope, 0}});
}

Curve Curve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return Curve({{timeStart, valueStart, 0, 0}});
    return Curve({{timeStart, valueStart, 0, 0}, {timeEnd, valueEnd, 0, 0}});
}

void Curve::Sort() {
    // Stable, so keys sharing a time keep their given order; inside the curve, Evaluate then
    // leaves such a time from the last of them.
    std::stable_sort(_keys.begin(), _keys.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

void Curve::SetKeys(std::vector<CurveKey> keys) {
    _keys = std::move(keys);
    Sort();
}

int Curve::AddKey(float time, float value) {
    CurveKey key{time, value, 0, 0};
    // Slopes that continue the curve through its neighbours.
    auto it = std::lower_bound(_keys.begin(), _keys.end(), time,
                               [](const CurveKey& k, float t) { return k.time < t; });
    const CurveKey* prev = it != _keys.begin() ? &*(it - 1) : nullptr;
    const CurveKey* next = it != _keys.end() ? &*it : nullptr;
    // The slope is that of the line between the neighbours, whatever the new value: between (0, 0)
    // and (4, 8) it is 2. At either end of the curve the line to the one neighbour is used, and a
    // first key stays flat.
    if (prev && next && next->time > prev->time) {
        float slope = (next->value - prev->value) / (next->time - prev->time);
        key.inSlope = key.outSlope = slope;
    } else if (prev && time > prev->time) {
        key.inSlope = key.outSlope = (value - prev->value) / (time - prev->time);
    } else if (next && next->time > time) {
        key.inSlope = key.outSlope = (next->value - value) / (next->time - time);
    }
    return AddKey(key);
}

int Curve::AddKey(CurveKey key) {
    for (auto& k : _keys)
        if (k.time == key.time) return -1;
    auto it = std::lower_bound(_keys.begin(), _keys.end(), key.time,
                               [](const CurveKey& k, float t) { return k.time < t; });
    it = _keys.insert(it, key);
    return static_cast<int>(it - _keys.begin());
}

int Curve::MoveKey(int index, CurveKey key) {
    if (index < 0 || index >= KeyCount()) return -1;
    // Erased before the search, so the returned index counts the list without the old key: moving
    // key 0 of times 0, 1, 2 to 1.5 returns 1. At a time already taken, the moved key goes in
    // front.
    _keys.erase(_keys.begin() + index);
    auto it = std::lower_bound(_keys.begin(), _keys.end(), key.time,
                               [](const CurveKey& k, float t) { return k.time < t; });
    it = _keys.insert(it, key);
    return static_cast<int>(it - _keys.begin());
}

void Curve::RemoveKey(int index) {
    if (index >= 0 && index < KeyCount()) _keys.erase(_keys.begin() + index);
}

float Curve::Duration() const {
    return _keys.size() < 2 ? 0.0f : _keys.back().time - _keys.front().time;
}

namespace {
float Wrap(float t, float start, float length, CurveWrap wrap) {
    if (length <= 0.0f) return start;
    float local = t - start;
    switch (wrap) {
        case CurveWrap::Clamp:
            return std::clamp(t, start, start + length);
        case CurveWrap::Loop:
            // Rounding down also handles times before the start: with start 0 and length 2, -0.5
            // becomes 1.5. A whole number of lengths lands on the start.
            return start + (local - std::floor(local / length) * length);
        case CurveWrap::PingPong: {
            // One period runs forth and back: with start 0 and length 2, time 3 gives m = 3 and
            // reflects to 1.
            float period = length * 2.0f;
            float m = local - std::floor(local / period) * period;
            return start + (m <= length ? m : period - m);
        }
    }
    return t;
}
}  // namespace

float Curve::Evaluate(float time) const {
    if (_keys.empty()) return 0.0f;
    if (_keys.size() == 1) return _keys[0].value;
    const float start = _keys.front().time, end = _keys.back().time;
    if (time < start)
        time = Wrap(time, start, end - start, _pre);
    else if (time > end)
        time = Wrap(time, start, end - start, _post);
    if (time <= start) return _keys.front().value;
    // Must come before the search: at the end time upper_bound would find no later key to read.
    if (time >= end) return _keys.back().value;
    auto it = std::upper_bound(_keys.begin(), _keys.end(), time,
                               [](float t, const CurveKey& k) { return t < k.time; });
    const CurveKey& b = *it;
    const CurveKey& a = *(it - 1);
    float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    // A step holds the earlier value, since an infinite slope would spoil the blend below.
    if (std::isinf(a.outSlope) || std::isinf(b.inSlope)) return a.value;
    float s = (time - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Slopes are per unit of time but s runs from 0 to 1, hence the factor dt. For (0, 0) to (2,
    // 10) with slopes 5, time 0.5 gives s = 0.25 and 1.40625 + 1.5625 - 0.46875 = 2.5.
    return h00 * a.value + h10 * dt * a.outSlope + h01 * b.value + h11 * dt * b.inSlope;
}

}  // namespace Engine
