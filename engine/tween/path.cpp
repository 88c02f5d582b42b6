/*
 * Turns a list of points into a path that can be read by share of its length. The constructor
 * samples the segments in order and stores the running length at each sample. Evaluate searches
 * that table for the wanted length and turns the place it finds back into a segment and a
 * parameter for Segment, which fetches its control points through Point.
 */
#include "engine/tween/path.h"

#include <algorithm>

namespace Engine {

TweenPath::TweenPath(std::vector<Vector3> points, PathType type, bool closed, int resolution)
    : _points(std::move(points)), _type(type), _closed(closed) {
    int n = static_cast<int>(_points.size());
    // A path without segments keeps an empty length table, so Length gives 0 and Evaluate returns
    // the single point, or zero if there is none.
    if (n < 2) {
        _segments = 0;
        _closed = false;
        return;
    }
    // Four points make four segments when closed and three when open.
    _segments = _closed ? n : n - 1;
    // Straight segments are measured exactly by their ends.
    _resolution = _type == PathType::Linear ? 1 : std::max(1, resolution);
    _cumulative.reserve(static_cast<std::size_t>(_segments) * _resolution + 1);
    _cumulative.push_back(0.0f);
    Vector3 previous = Segment(0, 0.0f);
    for (int s = 0; s < _segments; ++s) {
        for (int j = 1; j <= _resolution; ++j) {
            Vector3 p = Segment(s, static_cast<float>(j) / _resolution);
            _cumulative.push_back(_cumulative.back() + glm::length(p - previous));
            previous = p;
        }
    }
}

// Open ends get a mirrored control point, so that the curve leaves and reaches them straight.
Vector3 TweenPath::Point(int index) const {
    int n = static_cast<int>(_points.size());
    // The remainder of a negative number is negative in C++, hence the second step: with n = 4,
    // index -1 becomes (-1 + 4) % 4 = 3.
    if (_closed) return _points[((index % n) + n) % n];
    if (index < 0) return _points[0] * 2.0f - _points[1];
    if (index >= n) return _points[n - 1] * 2.0f - _points[n - 2];
    return _points[index];
}

Vector3 TweenPath::Segment(int segment, float u) const {
    Vector3 p1 = Point(segment), p2 = Point(segment + 1);
    if (_type == PathType::Linear) return p1 + (p2 - p1) * u;
    Vector3 p0 = Point(segment - 1), p3 = Point(segment + 2);
    float u2 = u * u, u3 = u2 * u;
    // At u = 0 this gives p1 and at u = 1 it gives p2, so neighbouring segments meet at the
    // points.
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u3);
}

Vector3 TweenPath::Evaluate(float share) const {
    if (_points.empty()) return Vector3(0.0f);
    if (_segments == 0 || Length() <= 0.0f) return _points[0];
    share = std::clamp(share, 0.0f, 1.0f);
    float target = share * Length();
    // The first entry above the target ends the wanted interval, so the entry before it begins it.
    auto it = std::upper_bound(_cumulative.begin(), _cumulative.end(), target);
    std::size_t index = it == _cumulative.begin() ? 0 : static_cast<std::size_t>(it - _cumulative.begin()) - 1;
    // At share 1 the search runs off the end; this limit leaves an entry at index + 1 to read.
    std::size_t last = _cumulative.size() - 2;
    index = std::min(index, last);
    float a = _cumulative[index], b = _cumulative[index + 1];
    float frac = b > a ? (target - a) / (b - a) : 0.0f;
    // With 10 samples per segment, index 23 is segment 2, sample 3; halfway to the next sample
    // gives u = 0.35.
    int segment = static_cast<int>(index) / _resolution;
    int sample = static_cast<int>(index) % _resolution;
    return Segment(segment, (sample + std::clamp(frac, 0.0f, 1.0f)) / _resolution);
}

}  // namespace Engine
