#pragma once
// A waiter's route: the colours, the cubic Bezier smoothing, the flat ribbon mesh, and the recycled
// route element that turns the finger's path over the floor into key points and shows the smoothed
// route in a line renderer and as the ribbon.
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/tween/tween.h"
#include "ui/element.h"
#include "ui/recycler/recycler.h"

namespace Engine {
class LineRenderer;
class MeshFilter;
class Mesh;
class ParticleSystem;
}  // namespace Engine

namespace Tablewise::Waiters {

enum class WaiterType : int { Blue = 0, Red = 1, Green = 2, Purple = 3 };

struct WaiterTypeExtensions {
    // Opaque; white for a value outside the four.
    static Engine::Color ToColor(WaiterType type);
};
// "Blue", "Red", "Green", "Purple" (the number for any other value).
std::string ToString(WaiterType type);

struct Bezier {
    // Points strictly between p1 and p2 on a cubic whose control points lean on p0 and p3, at least
    // `minDistance` apart; none for fewer than two iterations or when p1 and p2 coincide.
    static std::vector<Engine::Vector3> GetCurveImpruved(int iterations, Engine::Vector3 p0,
                                                         Engine::Vector3 p1, Engine::Vector3 p2,
                                                         Engine::Vector3 p3, float factor, float minDistance);
    static Engine::Vector3 CubeBezierPoint(float t, Engine::Vector3 p0, Engine::Vector3 p1,
                                           Engine::Vector3 p2, Engine::Vector3 p3);
    static Engine::Vector3 FindPointImpruved(float t, Engine::Vector3 p0, Engine::Vector3 p1,
                                             Engine::Vector3 p2, Engine::Vector3 p3, float factor);
};

// The ribbon: two vertices across each inner route point, in the route's x-y plane.
class CustomLineRenderer : public Engine::Behaviour {
public:
    static constexpr int XSize = 2;

    void OnCreate() override;

    void SetPoints(const std::vector<Engine::Vector3>& points);
    // Stored only; shown at the next rebuild or UpdateColor.
    void SetColor(Engine::Color color) { _color = color; }
    Engine::Color GetColor() const { return _color; }
    void ClearMesh();
    void GeneratePoints(const std::vector<Engine::Vector3>& points);
    void CalcMesh();
    void UpdateColor();

    const std::vector<Engine::Vector3>& Points() const { return _points; }
    const std::shared_ptr<Engine::Mesh>& GetMesh() const { return _mesh; }

    float _width = 0.3f;
    Engine::MeshFilter* _meshFilter = nullptr;

private:
    std::shared_ptr<Engine::Mesh> _mesh;
    Engine::Color _color = Engine::Color::White();
    int _ySize = 0;
    std::vector<Engine::Vector3> _points;
    std::vector<Engine::Vector3> _vertices;
    static constexpr float _uvMass[8] = {0, 0, 1, 0, 0, 1, 1, 1};
};

class WaiterLine : public Vorlane::UI::Element, public Vorlane::UI::IReleasable {
public:
    static constexpr float MaxKeyPointsSplitDistance = 1.25f;
    static constexpr float TargetKeyPointsSplitDistance = 0.25f;
    static constexpr int BezierFactor = 3;
    static constexpr float MinDistance = 0.2f;

    void Begin(WaiterType type);
    void DrawLine(Engine::Vector3 point);
    void AddPoint(Engine::Vector3 point);
    void SmoothAll();
    std::vector<Engine::Vector3> SmoothedEdge(int i) const;
    std::vector<Engine::Vector3> SmoothedLastEdge() const;
    // The smoothed route in world space.
    std::vector<Engine::Vector3> GetWorldSummaryPoints() const;
    void ApplyColor(Engine::Color color);
    void Vibrate();
    // Fades out and goes back to the recycler.
    void Release();
    void OnReleased() override;
    static Engine::Vector3 SwapYZ(Engine::Vector3 v) { return {v.x, v.z, v.y}; }

    const std::vector<Engine::Vector3>& KeyPoints() const { return _keyPoints; }
    const std::vector<Engine::Vector3>& SummaryPoints() const { return _summaryPoints; }
    bool IsReleasing() const { return _fade.IsActive(); }

    void OnDestroy() override;

    Engine::ParticleSystem* _particle = nullptr;
    Engine::LineRenderer* _lineRenderer = nullptr;
    CustomLineRenderer* _customLineRenderer = nullptr;

private:
    std::vector<Engine::Vector3> _keyPoints;
    std::vector<Engine::Vector3> _summaryPoints;
    Engine::Vector3 _lastPoint{0, 0, 0};
    Engine::Vector3 _currentPoint{0, 0, 0};
    Engine::Color _color = Engine::Color::White();
    double _vibrateTime = 0;
    Engine::Tween _fade;
};

}  // namespace Tablewise::Waiters
