#pragma once
// Lines and trails: a strip of quads along a list of points, as wide as a width curve and coloured
// by a gradient along its length. A line renderer's points are set by code; a trail renderer records
// where its object has been and forgets each point after its lifetime.
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/render/curve.h"
#include "engine/render/gradient.h"
#include "engine/render/renderer.h"

namespace Engine {

enum class LineAlignment { View, TransformZ };
enum class LineTextureMode { Stretch, Tile };

// What the backend draws for a line or trail: two vertices per point.
struct LineGeometry {
    std::vector<Vector3> vertices;  // world space
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<std::uint32_t> triangles;
};

// Width and colour along a strip, shared by line and trail renderers.
class StripRenderer : public Renderer {
public:
    StripRenderer();

    // Widths at the start (t = 0) and the end (t = 1), interpolated along the strip, times the
    // multiplier. A width curve, once given, replaces the two.
    float StartWidth() const { return _startWidth; }
    void SetStartWidth(float width);
    float EndWidth() const { return _endWidth; }
    void SetEndWidth(float width);
    float WidthMultiplier() const { return _widthMultiplier; }
    void SetWidthMultiplier(float multiplier) { _widthMultiplier = multiplier; }
    const Curve& WidthCurve() const { return _widthCurve; }
    void SetWidthCurve(Curve curve);
    // Width at t in 0..1 along the strip.
    float WidthAt(float t) const;

    // Colours at the ends set a two-key gradient (alpha from each colour).
    Engine::Color StartColor() const { return _gradient.Evaluate(0); }
    void SetStartColor(Engine::Color color);
    Engine::Color EndColor() const { return _gradient.Evaluate(1); }
    void SetEndColor(Engine::Color color);
    const Gradient& ColorGradient() const { return _gradient; }
    void SetColorGradient(Gradient gradient) { _gradient = std::move(gradient); }

    LineAlignment Alignment() const { return _alignment; }
    void SetAlignment(LineAlignment alignment) { _alignment = alignment; }
    LineTextureMode TextureMode() const { return _textureMode; }
    void SetTextureMode(LineTextureMode mode) { _textureMode = mode; }
    // Rounding of corners and ends, in vertices (for the backends that draw them).
    int CornerVertices() const { return _cornerVertices; }
    void SetCornerVertices(int count) { _cornerVertices = std::max(0, count); }
    int CapVertices() const { return _capVertices; }
    void SetCapVertices(int count) { _capVertices = std::max(0, count); }

    // The points in world space, in order.
    virtual std::vector<Vector3> WorldPoints() const = 0;
    // The strip seen along `viewDirection` (used by View alignment).
    LineGeometry BuildGeometry(Vector3 viewDirection = {0, 0, 1}) const;

    // Around the points, widened by half the widest width.
    Engine::Bounds GetBounds() const override;
    Engine::Bounds GetLocalBounds() const override;
    int DrawCount() const override { return WorldPoints().size() >= 2 ? 1 : 0; }

protected:
    virtual bool Closed() const { return false; }

private:
    float _startWidth = 1.0f;
    float _endWidth = 1.0f;
    float _widthMultiplier = 1.0f;
    Curve _widthCurve;
    Gradient _gradient;
    LineAlignment _alignment = LineAlignment::View;
    LineTextureMode _textureMode = LineTextureMode::Stretch;
    int _cornerVertices = 0;
    int _capVertices = 0;
};

class LineRenderer : public StripRenderer {
public:
    int PositionCount() const { return static_cast<int>(_positions.size()); }
    // New points start at (0, 0, 0).
    void SetPositionCount(int count);
    // Indices outside the list are ignored (an error is logged).
    Vector3 GetPosition(int index) const;
    void SetPosition(int index, Vector3 position);
    const std::vector<Vector3>& GetPositions() const { return _positions; }
    void SetPositions(std::vector<Vector3> positions) { _positions = std::move(positions); }
    // Points are in world space, or in the object's space when off.
    bool UseWorldSpace() const { return _useWorldSpace; }
    void SetUseWorldSpace(bool world) { _useWorldSpace = world; }
    // The last point joins the first.
    bool Loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }

    std::vector<Vector3> WorldPoints() const override;

protected:
    bool Closed() const override { return _loop; }

private:
    std::vector<Vector3> _positions;
    bool _useWorldSpace = true;
    bool _loop = false;
};

class TrailRenderer : public StripRenderer {
public:
    ~TrailRenderer() override;

    // Seconds of game time a point lives (5 by default).
    float Lifetime() const { return _lifetime; }
    void SetLifetime(float seconds) { _lifetime = std::max(0.0f, seconds); }
    // A new point is kept once the object has moved this far from the last one.
    float MinVertexDistance() const { return _minVertexDistance; }
    void SetMinVertexDistance(float distance) { _minVertexDistance = std::max(0.0f, distance); }
    // While off no new points are added; the old ones still age.
    bool Emitting() const { return _emitting; }
    void SetEmitting(bool emitting) { _emitting = emitting; }
    // Destroy the object once the trail has been seen and has no points left.
    bool Autodestruct() const { return _autodestruct; }
    void SetAutodestruct(bool autodestruct) { _autodestruct = autodestruct; }

    // Forgets every point; the next frame starts the trail where the object is.
    void Clear() {
        _points.clear();
        _hasLast = false;
    }
    // Recorded points, oldest first (the object's present position, the head, is not among them).
    int PositionCount() const { return static_cast<int>(_points.size()); }
    Vector3 GetPosition(int index) const;
    void AddPosition(Vector3 position);

    // Recorded points, then the head while emitting.
    std::vector<Vector3> WorldPoints() const override;

    // Ages and records points; run once per frame before the cameras draw.
    void Step();
    static void StepAll();

protected:
    void OnRendererEnabled() override;
    void OnRendererDisabled() override;

private:
    struct Point {
        Vector3 position;
        double time;
    };
    std::deque<Point> _points;
    float _lifetime = 5.0f;
    float _minVertexDistance = 0.1f;
    bool _emitting = true;
    bool _autodestruct = false;
    bool _hadPoints = false;
    // Where the newest point was added (it stays the reference after that point has aged out).
    Vector3 _last{0, 0, 0};
    bool _hasLast = false;
};

}  // namespace Engine
