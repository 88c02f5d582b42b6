/*
 * Turns an ordered list of world-space points into drawable ribbon geometry and bounds. The shared
 * base asks its subclass for the points through WorldPoints and for looping through Closed, then
 * applies width, colour and texture coordinates by distance along the strip. Line points come from
 * setters, while trail points are recorded by Step, which drops expired points before adding a new
 * one. Enabled trails sit in a list held by the current context, and StepAll walks that list, so a
 * trail has to leave it before it is destroyed.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/context.h"
#include "engine/core/live_list.h"
#include "engine/runtime/time.h"

namespace Engine {

// ---- StripRenderer

StripRenderer::StripRenderer() {
    SetSharedMaterial(Engine::Material::DefaultLine());
}

// Dropping the curve is what makes the new width count, since WidthAt prefers a curve that has
// keys. After a curve has been used, the other end keeps the value sampled from it, so the strip
// becomes a straight taper.
void StripRenderer::SetStartWidth(float width) {
    _startWidth = width;
    _widthCurve = Curve();
}
void StripRenderer::SetEndWidth(float width) {
    _endWidth = width;
    _widthCurve = Curve();
}
void StripRenderer::SetWidthCurve(Curve curve) {
    _widthCurve = std::move(curve);
    // A curve without keys leaves both end widths alone, and WidthAt falls back to them.
    if (_widthCurve.KeyCount() > 0) {
        _startWidth = _widthCurve.Evaluate(0);
        _endWidth = _widthCurve.Evaluate(1);
    }
}

float StripRenderer::WidthAt(float t) const {
    t = Mathf::Clamp01(t);
    // With widths 1 and 3, a multiplier of 2 and no curve, t = 0.25 gives (1 + 2 * 0.25) * 2 = 3.
    float w =
        _widthCurve.KeyCount() > 0 ? _widthCurve.Evaluate(t) : _startWidth + (_endWidth - _startWidth) * t;
    return w * _widthMultiplier;
}

void StripRenderer::SetStartColor(Engine::Color color) {
    // The far end is sampled before the gradient is rebuilt from two keys, so its colour survives
    // but any keys in between are lost.
    Engine::Color end = EndColor();
    _gradient.SetKeys({{color, 0}, {end, 1}}, {{color.a, 0}, {end.a, 1}});
}
void StripRenderer::SetEndColor(Engine::Color color) {
    Engine::Color start = StartColor();
    _gradient.SetKeys({{start, 0}, {color, 1}}, {{start.a, 0}, {color.a, 1}});
}

LineGeometry StripRenderer::BuildGeometry(Vector3 viewDirection) const {
    LineGeometry g;
    std::vector<Vector3> p = WorldPoints();
    // Looping needs three points. The first is then repeated at the end of this local copy, so the
    // closing segment is built like the others.
    const bool closed = Closed() && p.size() >= 3;
    if (closed) p.push_back(p.front());
    if (p.size() < 2) return g;
    std::vector<float> along(p.size(), 0.0f);
    // Running distance from the start: segments of length 2 and 4 give 0, 2, 6, hence t = 0, 1/3,
    // 1 below.
    for (size_t i = 1; i < p.size(); ++i) along[i] = along[i - 1] + glm::length(p[i] - p[i - 1]);
    const float total = along.back();
    const Vector3 facing = _alignment == LineAlignment::View ? viewDirection : GetTransform()->Forward();
    for (size_t i = 0; i < p.size(); ++i) {
        Vector3 tangent;
        // Both copies of the joining point use the same tangent, from the last distinct point to
        // the second one, so the strip's direction matches at the seam.
        if (closed && (i == 0 || i + 1 == p.size()))
            tangent = p[1] - p[p.size() - 2];
        else if (i == 0)
            tangent = p[1] - p[0];
        else if (i + 1 == p.size())
            tangent = p[i] - p[i - 1];
        else
            tangent = p[i + 1] - p[i - 1];
        Vector3 side = glm::cross(facing, tangent);
        float len = glm::length(side);
        // When the tangent is parallel to the facing direction, or is zero, there is no sideways
        // direction. A zero side puts both vertices on the point instead of dividing by zero.
        side = len > 1e-12f ? side / len : Vector3(0, 0, 0);
        const float t = total > 0.0f ? along[i] / total : 0.0f;
        const float half = WidthAt(t) * 0.5f;
        g.vertices.push_back(p[i] + side * half);
        g.vertices.push_back(p[i] - side * half);
        // Stretch runs u from 0 to 1 over the strip. Tile divides distance by local width, so at
        // width 0.5 a distance of 2 gives u = 4; the tiny minimum guards against zero width.
        float u = _textureMode == LineTextureMode::Stretch ? t : along[i] / std::max(1e-6f, WidthAt(t));
        g.uvs.push_back({u, 1});
        g.uvs.push_back({u, 0});
        Engine::Color c = _gradient.Evaluate(t);
        g.colors.push_back(c);
        g.colors.push_back(c);
    }
    for (std::uint32_t i = 0; i + 1 < p.size(); ++i) {
        // Point i owns vertices 2i and 2i + 1, so segment 1 yields triangles 2, 4, 3 and 3, 4, 5.
        std::uint32_t a = 2 * i;
        g.triangles.insert(g.triangles.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
    return g;
}

Engine::Bounds StripRenderer::GetBounds() const {
    Engine::Bounds b;
    std::vector<Vector3> p = WorldPoints();
    if (p.empty()) {
        b.center = GetTransform()->Position();
        return b;
    }
    Vector3 lo = p[0], hi = p[0];
    for (auto& v : p) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    float widest = std::max(WidthAt(0), WidthAt(1));
    // A curve may be widest between its ends, so it is also sampled at steps of about 0.1.
    for (float t = 0.1f; t < 1.0f; t += 0.1f) widest = std::max(widest, WidthAt(t));
    Vector3 pad(widest * 0.5f);
    b.SetMinMax(lo - pad, hi + pad);
    return b;
}

Engine::Bounds StripRenderer::GetLocalBounds() const {
    Engine::Bounds world = GetBounds();
    return TransformBounds(GetTransform()->WorldToLocalMatrix(), world);
}

// ---- LineRenderer

void LineRenderer::SetPositionCount(int count) {
    // Negative counts act as zero. Shrinking drops points from the end, and growing keeps the
    // existing ones.
    _positions.resize(static_cast<size_t>(std::max(0, count)), Vector3(0));
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) {
        Log::Error(Format("LineRenderer: no position {0} (it has {1}).", index, PositionCount()), this);
        return Vector3(0);
    }
    return _positions[index];
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= PositionCount()) {
        Log::Error(Format("LineRenderer: no position {0} (it has {1}).", index, PositionCount()), this);
        return;
    }
    _positions[index] = position;
}

std::vector<Vector3> LineRenderer::WorldPoints() const {
    if (_useWorldSpace) return _positions;
    std::vector<Vector3> out;
    out.reserve(_positions.size());
    for (auto& p : _positions) out.push_back(GetTransform()->TransformPoint(p));
    return out;
}

// ---- TrailRenderer

namespace {
struct Trails {
    detail::LiveList<TrailRenderer> live;
};
Trails& T() {
    return Context::Get<Trails>();
}
}  // namespace

// The list holds raw pointers, so the trail takes itself out here, while its own override can
// still be called.
TrailRenderer::~TrailRenderer() {
    OnRendererDisabled();
}

Vector3 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) return Vector3(0);
    return _points[static_cast<size_t>(index)].position;
}

// Appends without checking the minimum distance or the emitting flag. Step relies on the
// timestamps running from oldest to newest.
void TrailRenderer::AddPosition(Vector3 position) {
    _points.push_back({position, Engine::Time::TimeSinceStart()});
    _hadPoints = true;
    _last = position;
    _hasLast = true;
}

std::vector<Vector3> TrailRenderer::WorldPoints() const {
    std::vector<Vector3> out;
    out.reserve(_points.size() + 1);
    for (auto& p : _points) out.push_back(p.position);
    if (_emitting) {
        Vector3 head = GetTransform()->Position();
        // A head that equals the newest recorded point is left out, which avoids a zero-length
        // last segment.
        if (out.empty() || out.back() != head) out.push_back(head);
    }
    return out;
}

void TrailRenderer::Step() {
    const double now = Engine::Time::TimeSinceStart();
    while (!_points.empty() && now - _points.front().time > _lifetime) _points.pop_front();
    if (_emitting) {
        Vector3 at = GetTransform()->Position();
        // Measuring from _last rather than the newest stored point means an object at rest adds
        // nothing, even once its points have expired.
        if (!_hasLast || glm::length(at - _last) >= _minVertexDistance) AddPosition(at);
    }
    // Checked after recording, so a point added in this step keeps the object alive. _hadPoints
    // spares a trail that has not recorded anything yet.
    if (_autodestruct && _hadPoints && _points.empty()) Destroy(GetGameObject());
}

void TrailRenderer::StepAll() {
    T().live.ForEach([&](TrailRenderer* t) {
        // Catching per trail lets the remaining trails step when one throws.
        try {
            t->Step();
        } catch (...) {
            Log::Exception(std::current_exception(), t, "trail");
        }
    });
}

void TrailRenderer::OnRendererEnabled() {
    T().live.Add(this);
}

void TrailRenderer::OnRendererDisabled() {
    T().live.Remove(this);
}

}  // namespace Engine
