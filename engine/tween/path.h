#pragma once
// Paths through points, walked at constant speed: straight segments or a Catmull-Rom curve, with
// the curve's length measured at a number of samples per segment.
#include <vector>

#include "engine/core/math.h"

namespace Engine {

enum class PathType { Linear, CatmullRom };
// How a path tween that looks ahead turns its target: freely, about the y axis only (a board seen
// from above), or about the z axis only (a side view, +x pointing ahead).
enum class PathMode { Full3D, TopDown2D, SideScroller2D };

class TweenPath {
public:
    TweenPath() = default;
    // A closed path goes on from the last point back to the first.
    TweenPath(std::vector<Vector3> points, PathType type, bool closed = false, int resolution = 10);

    // The point at a share (0..1) of the path's length.
    Vector3 Evaluate(float share) const;
    float Length() const { return _cumulative.empty() ? 0.0f : _cumulative.back(); }
    const std::vector<Vector3>& Points() const { return _points; }
    bool Closed() const { return _closed; }

private:
    Vector3 Point(int index) const;
    Vector3 Segment(int segment, float u) const;

    std::vector<Vector3> _points;
    PathType _type = PathType::Linear;
    bool _closed = false;
    int _resolution = 1;
    int _segments = 0;
    std::vector<float> _cumulative;  // length at every sample, from 0
};

}  // namespace Engine
