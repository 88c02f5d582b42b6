/*
 * Turns a finger's stroke into a smooth coloured route. WaiterLine stores sparse key points
 * relative to its own position, and on each DrawLine rebuilds the summary points by running Bezier
 * curves between them. Those points go to the line renderer, the ribbon mesh of
 * CustomLineRenderer, or both, and GetWorldSummaryPoints gives them back in world space for the
 * walk. An element is placed, begun, drawn, then released, after which it fades out and returns to
 * the recycler.
 */
#include "minigames/serving/waiters/route.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/random.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/runtime/time.h"
#include "engine/tween/tweens.h"
#include "shell/services/vibration_manager.h"

namespace Tablewise::Waiters {

using Engine::Vector2;
using Engine::Vector3;

Engine::Color WaiterTypeExtensions::ToColor(WaiterType type) {
    // Takes channels from 0 to 255 and scales them to 0 to 1, so 102 becomes 0.4.
    auto rgb = [](int r, int g, int b) { return Engine::Color(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); };
    switch (type) {
        case WaiterType::Blue:
            return rgb(102, 162, 245);
        case WaiterType::Red:
            return rgb(243, 105, 82);
        case WaiterType::Green:
            return rgb(69, 165, 105);
        case WaiterType::Purple:
            return rgb(187, 119, 213);
    }
    // Reached only by a value outside the four named colours.
    return Engine::Color::White();
}

std::string ToString(WaiterType type) {
    switch (type) {
        case WaiterType::Blue:
            return "Blue";
        case WaiterType::Red:
            return "Red";
        case WaiterType::Green:
            return "Green";
        case WaiterType::Purple:
            return "Purple";
    }
    return std::to_string(static_cast<int>(type));
}

// ---- Bezier -------------------------------------------------------------------------------------

Vector3 Bezier::CubeBezierPoint(float t, Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3) {
    // The weights always add up to 1. At t = 0 the result is p0, at t = 1 it is p3, and at t = 0.5
    // the four points weigh 1/8, 3/8, 3/8 and 1/8.
    float u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

namespace {
struct Controls {
    Vector3 c1, c2;
};
// Finds the two handles of the curve from p1 to p2, with p0 and p3 only steering its direction.
// For points at 0, 1, 2 and 3 on a line and f = 3, both divisors are 6 and the handles fall at
// 1.33 and 1.67, even thirds of the span. A larger f pulls the handles in and flattens the curve.
// Since d12 is a divisor, p1 and p2 must differ.
Controls ControlPoints(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float f) {
    float d12 = glm::length(p1 - p2), d01 = glm::length(p0 - p1), d23 = glm::length(p2 - p3);
    return {p1 + (p2 - p0) / (f * d01 / d12 + f), p2 + (p1 - p3) / (f * d23 / d12 + f)};
}
}  // namespace

Vector3 Bezier::FindPointImpruved(float t, Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float factor) {
    Controls c = ControlPoints(p0, p1, p2, p3, factor);
    return CubeBezierPoint(t, p1, c.c1, c.c2, p2);
}

// Samples the curve from p1 to p2 in about n steps and keeps points at least m from the last one
// kept. The two ends are not included; the caller adds the key points itself. Fewer than two steps
// give an empty result.
std::vector<Vector3> Bezier::GetCurveImpruved(int n, Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float f,
                                              float m) {
    std::vector<Vector3> out;
    // Ends that coincide leave no curve between them.
    if (n < 2 || !(glm::length(p1 - p2) > 0)) return out;
    Controls c = ControlPoints(p0, p1, p2, p3, f);
    auto B = [&](float t) { return CubeBezierPoint(t, p1, c.c1, c.c2, p2); };
    float step = 1.0f / static_cast<float>(n), sub = step / 10.0f, sum = 0;
    Vector3 last = p1;
    for (int i = 1; i <= n - 1; ++i) {
        float t = sum + static_cast<float>(i) * step;
        if (t >= 1) break;
        Vector3 o = B(t);
        float before = t - step;
        Vector3 mid = B(before + (1 - before) * 0.5f);
        // Close to the end, one last point is taken halfway in t between the previous sample and
        // 1, and sampling stops. With n = 10 and t = 0.7 that is the point at t = 0.8.
        if (glm::length(p2 - o) < m && glm::length(last - p2) >= m) {
            out.push_back(mid);
            break;
        }
        if (glm::length(last - o) >= m) {
            out.push_back(o);
            last = o;
            continue;
        }
        bool advanced = false;
        // The sample was too near the last kept point, so it creeps forward in tenths of a step
        // until one is far enough. With n = 10, t = 0.3 and success at j = 4, the point at 0.34 is
        // kept and sum grows by 0.04, so the next sample is at 0.44 instead of 0.4.
        for (int j = 1; j <= 10; ++j) {
            Vector3 q = B(t + static_cast<float>(j) * sub);
            if (glm::length(q - p2) < m) {
                out.push_back(mid);
                return out;
            }
            if (glm::length(last - q) >= m) {
                out.push_back(q);
                last = q;
                sum += static_cast<float>(j) * sub;
                advanced = true;
                break;
            }
        }
        (void)advanced;
    }
    return out;
}

// ---- The ribbon ---------------------------------------------------------------------------------

void CustomLineRenderer::OnCreate() {
    _mesh = Engine::Mesh::Create("Waiter Route Ribbon");
    _mesh->MarkDynamic();
    if (!_meshFilter) _meshFilter = GetComponent<Engine::MeshFilter>();
    if (_meshFilter) _meshFilter->SetSharedMesh(_mesh);
}

// The order matters. CalcMesh returns early when there are too few points, and clearing first
// makes that an empty ribbon instead of the old one. Colours come last because their number is
// taken from the finished mesh.
void CustomLineRenderer::SetPoints(const std::vector<Vector3>& points) {
    ClearMesh();
    GeneratePoints(points);
    CalcMesh();
    UpdateColor();
}

void CustomLineRenderer::ClearMesh() {
    if (_mesh) _mesh->Clear();
}

void CustomLineRenderer::GeneratePoints(const std::vector<Vector3>& s) {
    _points.clear();
    if (s.size() >= 3) {
        // Each inner point becomes a row of two, set half a width to either side, across the
        // direction between its neighbours. With neighbours at (0, 0) and (2, 0) the normal is (0,
        // -1), so the pair lies straight above and below the point. The first and last points have
        // only one neighbour and get no row.
        for (std::size_t i = 1; i + 1 < s.size(); ++i) {
            Vector3 a = s[i - 1], b = s[i + 1];
            Vector2 v((b.y - a.y) / 2, -(b.x - a.x) / 2);
            v /= std::fabs(v.x) + std::fabs(v.y);
            float length = glm::length(v);
            // Neighbours at the same spot make the division above 0/0. The finite test turns that
            // into a zero normal, so the row collapses onto the point and no NaN reaches the mesh.
            Vector2 n = std::isfinite(length) && length > 0 ? v / length : Vector2(0, 0);
            n *= 0.5f * _width;
            _points.emplace_back(s[i].x - n.x, s[i].y - n.y, 0.0f);
            _points.emplace_back(s[i].x + n.x, s[i].y + n.y, 0.0f);
        }
    }
    _points.erase(
        std::remove_if(_points.begin(), _points.end(), [](Vector3 p) { return p.x == 0 && p.y == 0; }),
        _points.end());
}

void CustomLineRenderer::CalcMesh() {
    // A point dropped at the origin can leave one without its partner: the mesh holds whole rows only.
    if (_points.size() % 2 == 1) _points.pop_back();
    const int count = static_cast<int>(_points.size());
    _ySize = count / 2;
    // Two rows are the least that enclose an area.
    if (count < 4 || !_mesh) return;
    _vertices.assign(_points.begin(), _points.begin() + _ySize * XSize);
    std::vector<Vector2> uv;
    uv.reserve(_vertices.size());
    for (std::size_t j = 0; j < _vertices.size(); ++j) {
        // The texture coordinates repeat every four vertices, that is, every two rows.
        std::size_t k = j % 4;
        uv.emplace_back(_uvMass[2 * k], _uvMass[2 * k + 1]);
    }
    std::vector<std::uint32_t> triangles;
    triangles.reserve(static_cast<std::size_t>(count - 2) * 3);
    // Each vertex forms a triangle with the next two, so six vertices give four triangles: 0-1-2,
    // 1-2-3, 2-3-4 and 3-4-5. The winding alternates from one to the next.
    for (int k = 0; k < count - 2; ++k) {
        triangles.push_back(static_cast<std::uint32_t>(k));
        triangles.push_back(static_cast<std::uint32_t>(k + 1));
        triangles.push_back(static_cast<std::uint32_t>(k + 2));
    }
    _mesh->SetVertices(_vertices);
    _mesh->SetUv(std::move(uv));
    _mesh->SetTriangles(std::move(triangles));
    _mesh->RecalculateNormals();
}

void CustomLineRenderer::UpdateColor() {
    if (!_mesh) return;
    _mesh->SetColors(std::vector<Engine::Color>(static_cast<std::size_t>(_mesh->VertexCount()), _color));
}

// ---- The route element --------------------------------------------------------------------------

void WaiterLine::Begin(WaiterType type) {
    GetGameObject()->SetName(Engine::Format("Waiter Line [{0}]", ToString(type)));
    _color = WaiterTypeExtensions::ToColor(type);
    _color.a = 0.75f;
    ApplyColor(_color);
    if (_particle) _particle->Play();
    // The transform must already stand at the start of the route: this becomes the first key
    // point, at zero offset, and later points are stored relative to the same position.
    AddPoint(GetTransform()->Position());
    _currentPoint = {0, 0, 0};
    // Gives each colour a fixed layer, so crossing routes overlap in a steady order.
    if (_lineRenderer) _lineRenderer->SetSortingOrder(static_cast<int>(type));
}

void WaiterLine::ApplyColor(Engine::Color color) {
    if (_particle) _particle->Main().startColor = Engine::MinMaxGradient(color);
    if (_lineRenderer) {
        _lineRenderer->SetStartColor(color);
        _lineRenderer->SetEndColor(color);
    }
    if (_customLineRenderer) _customLineRenderer->SetColor(color);
}

void WaiterLine::AddPoint(Vector3 point) {
    // Stored as an offset, while _lastPoint stays in world space for the distance test in
    // DrawLine.
    _keyPoints.push_back(point - GetTransform()->Position());
    _lastPoint = point;
    Vibrate();
}

void WaiterLine::Vibrate() {
    double now = Engine::Time::TimeSinceStart();
    // Fast strokes add many key points, so pulses are held at least 0.2 to 0.45 seconds apart,
    // with the gap drawn anew each time.
    if (now <= _vibrateTime) return;
    VibrationManager::Vibrate(Vorlane::HapticType::LightImpact);
    _vibrateTime = now + Engine::Random::Range(0.2f, 0.45f);
}

void WaiterLine::DrawLine(Vector3 point) {
    _currentPoint = point - GetTransform()->Position();
    if (_particle) _particle->GetTransform()->SetPosition(point);
    // At most one key point is added per call, a fixed distance from the last one towards the
    // finger and not at the finger itself. The rest of the gap is covered by the last edge, which
    // ends at _currentPoint.
    if (glm::length(point - _lastPoint) > MaxKeyPointsSplitDistance)
        AddPoint(_lastPoint + Engine::Vec::SafeNormalize(point - _lastPoint) * TargetKeyPointsSplitDistance);
    SmoothAll();
}

std::vector<Vector3> WaiterLine::SmoothedEdge(int i) const {
    const auto& k = _keyPoints;
    // The first key point has no predecessor and stands in for its own, which leaves the curve's
    // first handle pointing straight at the next point.
    Vector3 previous = i == 0 ? k[0] : k[static_cast<std::size_t>(i - 1)];
    bool hasNext = i + 1 < static_cast<int>(k.size());
    Vector3 next = hasNext ? k[static_cast<std::size_t>(i + 1)] : _currentPoint;
    // Passing next twice makes the last distance zero, so the closing handle points straight back
    // at the edge's start.
    return Bezier::GetCurveImpruved(10, previous, k[static_cast<std::size_t>(i)], next, next, BezierFactor,
                                    MinDistance);
}

std::vector<Vector3> WaiterLine::SmoothedLastEdge() const {
    const auto& k = _keyPoints;
    std::size_t n = k.size();
    Vector3 previous = n == 1 ? k[0] : k[n - 2];
    return Bezier::GetCurveImpruved(10, previous, k[n - 1], _currentPoint, _currentPoint, BezierFactor,
                                    MinDistance);
}

// Rebuilds the whole route on each call, since a new key point also changes the edge before it.
// Each key point is followed by the samples of its edge, and the finger's own point is not added,
// so the route stops just short of it.
void WaiterLine::SmoothAll() {
    _summaryPoints.clear();
    for (std::size_t i = 0; i + 1 < _keyPoints.size(); ++i) {
        _summaryPoints.push_back(SwapYZ(_keyPoints[i]));
        for (Vector3 p : SmoothedEdge(static_cast<int>(i))) _summaryPoints.push_back(SwapYZ(p));
    }
    if (!_keyPoints.empty()) {
        _summaryPoints.push_back(SwapYZ(_keyPoints.back()));
        for (Vector3 p : SmoothedLastEdge()) _summaryPoints.push_back(SwapYZ(p));
    }
    if (_lineRenderer) {
        _lineRenderer->SetPositionCount(static_cast<int>(_summaryPoints.size()));
        _lineRenderer->SetPositions(_summaryPoints);
    }
    if (_customLineRenderer) _customLineRenderer->SetPoints(_summaryPoints);
}

std::vector<Vector3> WaiterLine::GetWorldSummaryPoints() const {
    std::vector<Vector3> world;
    world.reserve(_summaryPoints.size());
    // The summary points are the ones handed to the renderer, with Y and Z swapped, so they are
    // read through its transform when there is one.
    Engine::Transform* frame = _lineRenderer ? _lineRenderer->GetTransform() : GetTransform();
    for (Vector3 p : _summaryPoints) world.push_back(frame->TransformPoint(p));
    return world;
}

void WaiterLine::Release() {
    if (_particle) _particle->Stop();
    // A second call during the fade must not start another, or the element would be given back to
    // the recycler twice.
    if (_fade.IsActive()) return;
    Engine::Color color = _color;
    _fade = Engine::Tweens::Virtual(0.5f, 0.0f, 0.75f,
                                    [this, color](float alpha) {
                                        Engine::Color c = color;
                                        c.a = alpha;
                                        ApplyColor(c);
                                        // The ribbon shows a colour only when told, and it is not
                                        // rebuilt while it fades.
                                        if (_customLineRenderer) _customLineRenderer->UpdateColor();
                                    })
                .SetEase(Engine::Ease::OutCubic)
                .SetTarget(GetGameObject())
                .OnComplete([this] { Vorlane::UI::Recycler::Release(this); });
}

void WaiterLine::OnReleased() {
    // A reused element must start empty, or Begin would append its first point to the old route.
    // The summary points need no clearing, because SmoothAll does that itself.
    _keyPoints.clear();
    if (_particle) _particle->Stop();
}

void WaiterLine::OnDestroy() {
    // The fade's callbacks hold this, so it has to end before the element does.
    if (_fade.IsActive()) _fade.Kill();
    Element::OnDestroy();
}

}  // namespace Tablewise::Waiters
