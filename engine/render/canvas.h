#pragma once
// Canvas UI for screen-space screens: a canvas scales its units to the screen; rectangles are laid out
// by anchors in their parent's rectangle; graphics (images, texts) draw into them; clicks from the
// engine's pointer go to the topmost graphic's handler (a button, a toggle, a text with links).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"

namespace Engine {

class Camera;
class Texture;
class Canvas;

// A 2D affine map (canvas layout): p' = origin + x * axisX + y * axisY.
struct CanvasMatrix {
    Vector2 origin{0, 0};
    Vector2 axisX{1, 0};
    Vector2 axisY{0, 1};
    Vector2 Apply(Vector2 p) const { return origin + axisX * p.x + axisY * p.y; }
    // Back from the mapped space; a map with no area maps everything to its origin's preimage 0.
    Vector2 Inverse(Vector2 p) const;
};

// Where an element sits in its parent's rectangle. Anchors are fractions of the parent's rectangle;
// the anchored position places the pivot relative to the anchors' reference point; the size delta is
// what the rectangle adds to the span of the anchors. The transform's local scale (x, y) scales the
// element and its children about its pivot.
class RectTransform final : public Component {
public:
    Vector2 AnchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vector2 v) { _anchorMin = v; }
    Vector2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vector2 v) { _anchorMax = v; }
    Vector2 AnchoredPosition() const { return _anchoredPosition; }
    void SetAnchoredPosition(Vector2 v) { _anchoredPosition = v; }
    Vector2 SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vector2 v) { _sizeDelta = v; }
    Vector2 Pivot() const { return _pivot; }
    void SetPivot(Vector2 v) { _pivot = v; }
    // Both anchors at once, and size and position in one call (anchors equal: the size is the size).
    void SetAnchors(Vector2 min, Vector2 max) {
        _anchorMin = min;
        _anchorMax = max;
    }
    // Stretches over the whole parent.
    void Fill();

    // The rectangle in its own space: the pivot at (0, 0).
    Engine::Rect GetRect() const;
    // The rectangle of the parent element (or of the canvas) in the parent's own space.
    Engine::Rect ParentRect() const;
    // Maps this element's own space to canvas units (from the canvas's bottom left).
    CanvasMatrix CanvasMap() const;
    // Corners in screen pixels: bottom left, top left, top right, bottom right.
    std::vector<Vector2> ScreenCorners() const;
    // The axis-aligned screen rectangle around the corners.
    Engine::Rect ScreenRect() const;
    bool ContainsScreenPoint(Vector2 screen) const;
    Vector2 ScreenToLocal(Vector2 screen) const;

    // The canvas this element is under (itself, or the nearest ancestor with one).
    Engine::Canvas* GetCanvas() const;
    RectTransform* ParentRectTransform() const;

private:
    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _anchoredPosition{0, 0};
    Vector2 _sizeDelta{100, 100};
    Vector2 _pivot{0.5f, 0.5f};
};

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// Geometry a graphic hands the backend, in screen pixels.
struct CanvasMesh {
    std::vector<Vector2> vertices;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<std::uint32_t> triangles;
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Engine::Material> material;
};

class Graphic;

struct CanvasDraw {
    Graphic* graphic = nullptr;
    CanvasMesh mesh;
};

class Canvas final : public Behaviour {
public:
    CanvasRenderMode RenderMode() const { return _renderMode; }
    void SetRenderMode(CanvasRenderMode mode) { _renderMode = mode; }
    // The camera a camera-space canvas renders with (the main camera when none is set).
    Camera* WorldCamera() const;
    void SetWorldCamera(Camera* camera);
    // Higher orders draw on top and get the pointer first.
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }

    CanvasScaleMode ScaleMode() const { return _scaleMode; }
    void SetScaleMode(CanvasScaleMode mode) { _scaleMode = mode; }
    // Constant pixel size: screen pixels per canvas unit.
    void SetScaleFactor(float factor) { _scaleFactor = factor > 0 ? factor : 1.0f; }
    // Scale with screen size: the reference resolution, and how much the width (0) or the height (1)
    // decides the scale (in between, a geometric blend).
    Vector2 ReferenceResolution() const { return _reference; }
    void SetReferenceResolution(Vector2 resolution) { _reference = resolution; }
    float MatchWidthOrHeight() const { return _match; }
    void SetMatchWidthOrHeight(float match) { _match = Mathf::Clamp01(match); }
    // Screen pixels per canvas unit, now.
    float ScaleFactor() const;
    // The canvas's size in its own units (the screen over the scale factor).
    Vector2 Size() const;

    // Graphics under the canvas in drawing order (hierarchy order: later ones on top), active and
    // enabled ones only.
    std::vector<Graphic*> GetGraphics() const;
    std::vector<CanvasDraw> BuildDrawList() const;

    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;

private:
    CanvasRenderMode _renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    Ref<Camera> _camera;
    int _sortingOrder = 0;
    CanvasScaleMode _scaleMode = CanvasScaleMode::ConstantPixelSize;
    float _scaleFactor = 1.0f;
    Vector2 _reference{1080, 1920};
    float _match = 0;
};

// Something drawn in a rectangle of a canvas.
class Graphic : public Behaviour {
public:
    Engine::Color GetColor() const { return _color; }
    void SetColor(Engine::Color color) { _color = color; }
    // Whether the pointer can land on it (and so be blocked by it).
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool target) { _raycastTarget = target; }
    const std::shared_ptr<Engine::Material>& GetMaterial() const { return _material; }
    void SetMaterial(std::shared_ptr<Engine::Material> material) { _material = std::move(material); }

    // The element's rectangle (added on first use when the object has none).
    RectTransform* GetRectTransform();
    const RectTransform* GetRectTransform() const;
    Engine::Canvas* GetCanvas() const;
    // Whether a screen point lands on it.
    virtual bool HitTest(Vector2 screen) const;
    // Geometry in screen pixels.
    virtual CanvasMesh BuildMesh() const = 0;

protected:
    // Quads of local geometry mapped to the screen.
    void MapToScreen(CanvasMesh& mesh) const;

private:
    Engine::Color _color{1, 1, 1, 1};
    bool _raycastTarget = true;
    std::shared_ptr<Engine::Material> _material;
};

struct CanvasPointerEvent {
    Vector2 position{0, 0};
    // The graphic the pointer landed on.
    Ref<Graphic> target;
};

// Components that take pointer presses on canvases (buttons, toggles, texts with links). The nearest
// one on the graphic's object or its parents that accepts the pointer gets the press.
class CanvasPointerHandler {
public:
    virtual ~CanvasPointerHandler() = default;
    virtual bool AcceptsPointer() const { return true; }
    virtual void OnCanvasPointerDown(const CanvasPointerEvent&) {}
    virtual void OnCanvasPointerUp(const CanvasPointerEvent&) {}
    // A press and release over the same handler.
    virtual void OnCanvasClick(const CanvasPointerEvent&) {}
};

// The pointer on the canvases: each frame in phase 4 (before the messages on colliders) a press goes
// to the topmost graphic under the pointer on the highest-order canvas, its release to the same
// handler, and a click when the release lands on that handler again.
class CanvasInput {
public:
    // The topmost raycast target under a screen point, or null.
    static Graphic* GraphicAt(Vector2 screen);
    // Whether the pointer is over a raycast target of a canvas now.
    static bool PointerOverCanvas();
    // Run by the frame loop; tests may call it to stand in for a frame.
    static void Process();
};

}  // namespace Engine
