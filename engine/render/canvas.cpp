/*
 * Lays out rectangles on a canvas, maps them to screen pixels and sends the pointer to the
 * handlers under it. Layout is worked out on demand: each rectangle asks its parent's, up to the
 * canvas, and composed matrices take local points to canvas units, which the scale factor turns
 * into pixels. The draw list and the pointer search use the same list of graphics, the search from
 * its end. The pressed handler is kept in the context from press to release.
 */
#include "engine/render/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/core/context.h"

namespace Engine {

// ---- CanvasMatrix

Vector2 CanvasMatrix::Inverse(Vector2 p) const {
    // Solves for the local point by Cramer's rule. With axes (2, 0) and (0, 4) and origin (10,
    // 10), point (14, 18) gives (2, 2). A scale of 0 makes the determinant 0, so no inverse exists
    // and callers get NaN to test for.
    float det = axisX.x * axisY.y - axisY.x * axisX.y;
    if (std::fabs(det) < 1e-12f) return {std::nanf(""), std::nanf("")};
    Vector2 d = p - origin;
    return {(d.x * axisY.y - axisY.x * d.y) / det, (axisX.x * d.y - d.x * axisX.y) / det};
}

namespace {
// Builds a child's map: its origin goes through the outer map, and its axes are the outer ones
// scaled. Rotation plays no part.
CanvasMatrix Compose(const CanvasMatrix& outer, Vector2 translate, Vector2 scale) {
    CanvasMatrix m;
    m.origin = outer.Apply(translate);
    m.axisX = outer.axisX * scale.x;
    m.axisY = outer.axisY * scale.y;
    return m;
}

Vector2 CanvasSizeOf(const Canvas* canvas) {
    return canvas ? canvas->Size()
                  : Vector2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
}
float ScaleOf(const Canvas* canvas) {
    return canvas ? canvas->ScaleFactor() : 1.0f;
}
}  // namespace

// ---- RectTransform

void RectTransform::Fill() {
    // Anchors on opposite corners with no size delta give the parent's size. The pivot can stay as
    // it is, because the rectangle's offset from its pivot cancels the pivot's place in the
    // parent.
    _anchorMin = {0, 0};
    _anchorMax = {1, 1};
    _sizeDelta = {0, 0};
    _anchoredPosition = {0, 0};
}

RectTransform* RectTransform::ParentRectTransform() const {
    // Objects without a RectTransform are skipped, so their position and scale do not affect the
    // layout.
    for (Transform* t = GetTransform()->Parent(); t; t = t->Parent())
        if (auto* r = t->GetGameObject()->GetComponent<RectTransform>()) return r;
    return nullptr;
}

Engine::Canvas* RectTransform::GetCanvas() const {
    // The search starts at this object, so a canvas object finds its own canvas and the nearest of
    // nested canvases wins.
    for (Transform* t = GetTransform(); t; t = t->Parent())
        if (auto* c = t->GetGameObject()->GetComponent<Engine::Canvas>()) return c;
    return nullptr;
}

Engine::Rect RectTransform::ParentRect() const {
    if (GetGameObject()->GetComponent<Engine::Canvas>()) {
        Vector2 size = CanvasSizeOf(GetGameObject()->GetComponent<Engine::Canvas>());
        return Engine::Rect(0, 0, size.x, size.y);
    }
    // This rectangle is in the parent's local units, with the parent's pivot at 0. The fallback
    // below starts at the canvas corner instead.
    if (RectTransform* parent = ParentRectTransform()) return parent->GetRect();
    Vector2 size = CanvasSizeOf(GetCanvas());
    return Engine::Rect(0, 0, size.x, size.y);
}

Engine::Rect RectTransform::GetRect() const {
    if (auto* canvas = GetGameObject()->GetComponent<Engine::Canvas>()) {
        // A canvas's own rectangle is the whole canvas.
        Vector2 size = canvas->Size();
        return Engine::Rect(-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y);
    }
    Engine::Rect pr = ParentRect();
    // Anchors are fractions of the parent's rectangle. A parent 200 wide with pivot 0.5 starts at
    // -100, so anchors 0.25 and 0.75 fall at -50 and 50. A size delta of -20 then makes the width
    // 80. When both anchors coincide, the size is the size delta alone.
    Vector2 aMin(pr.x + _anchorMin.x * pr.width, pr.y + _anchorMin.y * pr.height);
    Vector2 aMax(pr.x + _anchorMax.x * pr.width, pr.y + _anchorMax.y * pr.height);
    Vector2 size = aMax - aMin + _sizeDelta;
    return Engine::Rect(-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y);
}

CanvasMatrix RectTransform::CanvasMap() const {
    Vector3 scale3 = GetTransform()->LocalScale();
    Vector2 scale(scale3.x, scale3.y);
    if (auto* canvas = GetGameObject()->GetComponent<Engine::Canvas>()) {
        Vector2 size = canvas->Size();
        // Puts the canvas's lower-left corner at (0, 0) in canvas units: with width 400 and pivot
        // 0.5 the origin is 200 and the local left edge -200. The canvas object's own scale is
        // ignored.
        return Compose(CanvasMatrix{}, _pivot * size, Vector2(1, 1));
    }
    Engine::Rect pr = ParentRect();
    Vector2 aMin(pr.x + _anchorMin.x * pr.width, pr.y + _anchorMin.y * pr.height);
    Vector2 aMax(pr.x + _anchorMax.x * pr.width, pr.y + _anchorMax.y * pr.height);
    // The pivot sits at its own fraction of the way between the anchors, then moves by the
    // anchored position: anchors at -50 and 50 with pivot 0.5 and position 30 give 30.
    Vector2 pivotAt = aMin + (aMax - aMin) * _pivot + _anchoredPosition;
    RectTransform* parent = ParentRectTransform();
    CanvasMatrix outer = parent ? parent->CanvasMap() : CanvasMatrix{};
    return Compose(outer, pivotAt, scale);
}

std::vector<Vector2> RectTransform::ScreenCorners() const {
    Engine::Rect r = GetRect();
    CanvasMatrix m = CanvasMap();
    float s = ScaleOf(GetCanvas());
    // The corners run lower left, upper left, upper right, lower right in local terms.
    return {m.Apply({r.x, r.y}) * s, m.Apply({r.x, r.y + r.height}) * s,
            m.Apply({r.x + r.width, r.y + r.height}) * s, m.Apply({r.x + r.width, r.y}) * s};
}

Engine::Rect RectTransform::ScreenRect() const {
    auto c = ScreenCorners();
    // A negative scale swaps corners, so the bounds come from all of them and not from two fixed
    // ones.
    Vector2 lo = c[0], hi = c[0];
    for (auto p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Engine::Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

Vector2 RectTransform::ScreenToLocal(Vector2 screen) const {
    // The reverse of ScreenCorners: pixels become canvas units first, because CanvasMap() knows
    // nothing of the scale factor.
    return CanvasMap().Inverse(screen / ScaleOf(GetCanvas()));
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    Vector2 p = ScreenToLocal(screen);
    if (std::isnan(p.x)) return false;
    Engine::Rect r = GetRect();
    // Edges count as inside, so two touching rectangles both contain their shared edge.
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// ---- Canvas

namespace {
struct CanvasState {
    Ref<Component> pressed;  // the handler pressed, as a component
    Ref<Graphic> pressedGraphic;
};
CanvasState& C() {
    return Context::Get<CanvasState>();
}

CanvasPointerHandler* HandlerFor(Graphic* g) {
    if (!g) return nullptr;
    // Climbs from the graphic to the nearest canvas object, that object included, and takes the
    // first handler willing to accept the pointer. A label inside a button therefore presses the
    // button.
    for (Transform* t = g->GetTransform(); t; t = t->Parent()) {
        for (auto& c : t->GetGameObject()->Components()) {
            auto* h = dynamic_cast<CanvasPointerHandler*>(c.get());
            if (!h || !h->AcceptsPointer()) continue;
            // Components that are not Behaviours skip this check and count as enabled.
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->IsActiveAndEnabled()) continue;
            return h;
        }
        if (t->GetGameObject()->GetComponent<Canvas>()) break;
    }
    return nullptr;
}
}  // namespace

Camera* Canvas::WorldCamera() const {
    if (Camera* c = _camera.Get()) return c;
    return Camera::Main();
}
void Canvas::SetWorldCamera(Camera* camera) {
    _camera = Ref<Camera>(camera);
}

float Canvas::ScaleFactor() const {
    if (_scaleMode == CanvasScaleMode::ConstantPixelSize) return _scaleFactor;
    float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    // The two ratios are blended as logarithms, so doubling and halving cancel out: ratios 2 and
    // 0.5 with match 0.5 give 1 and -1, then 0, and so scale 1. A plain average would give 1.25.
    float lw = std::log2(w / std::max(1.0f, _reference.x)), lh = std::log2(h / std::max(1.0f, _reference.y));
    return std::exp2(lw + (lh - lw) * _match);
}

Vector2 Canvas::Size() const {
    float s = ScaleFactor();
    return {static_cast<float>(Screen::Width()) / s, static_cast<float>(Screen::Height()) / s};
}

std::vector<Graphic*> Canvas::GetGraphics() const {
    std::vector<Graphic*> out;
    // Graphics under a nested canvas are left out here, since their nearest canvas is that one and
    // it lists them itself.
    for (GameObject* go : GetGameObject()->Hierarchy(false))
        for (Graphic* g : go->GetComponents<Graphic>())
            if (g->IsActiveAndEnabled() && g->GetCanvas() == this) out.push_back(g);
    return out;
}

std::vector<CanvasDraw> Canvas::BuildDrawList() const {
    std::vector<CanvasDraw> out;
    for (Graphic* g : GetGraphics()) out.push_back({g, g->BuildMesh()});
    return out;
}

void Canvas::OnEnable() {
    Engine::Graphics::RegisterCanvas(this);
}

void Canvas::OnDisable() {
    Engine::Graphics::UnregisterCanvas(this);
}
Canvas::~Canvas() {
    // Repeated here so that no pointer to a destroyed canvas stays registered.
    Engine::Graphics::UnregisterCanvas(this);
}

// ---- Graphic

RectTransform* Graphic::GetRectTransform() {
    if (auto* r = GetComponent<RectTransform>()) return r;
    // Adds the missing component, whereas the const overload returns null and its callers have to
    // check.
    return GetGameObject()->AddComponent<RectTransform>();
}
const RectTransform* Graphic::GetRectTransform() const {
    return GetComponent<RectTransform>();
}

Engine::Canvas* Graphic::GetCanvas() const {
    for (Transform* t = GetTransform(); t; t = t->Parent())
        if (auto* c = t->GetGameObject()->GetComponent<Engine::Canvas>()) return c;
    return nullptr;
}

bool Graphic::HitTest(Vector2 screen) const {
    const RectTransform* r = GetRectTransform();
    return r && r->ContainsScreenPoint(screen);
}

void Graphic::MapToScreen(CanvasMesh& mesh) const {
    const RectTransform* r = GetRectTransform();
    if (!r) return;
    CanvasMatrix m = r->CanvasMap();
    float s = ScaleOf(GetCanvas());
    // Vertices are changed in place from local units to pixels, so a mesh must pass through here
    // only once.
    for (auto& v : mesh.vertices) v = m.Apply(v) * s;
    // A material already on the mesh takes precedence over the graphic's own.
    if (!mesh.material) mesh.material = _material;
}

// ---- CanvasInput

Graphic* CanvasInput::GraphicAt(Vector2 screen) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : Engine::Graphics::Canvases())
        if (c->IsAlive() && c->IsActiveAndEnabled()) canvases.push_back(c);
    // Highest sorting order first; equal orders keep their place from the registered list.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->SortingOrder() > b->SortingOrder(); });
    for (Canvas* c : canvases) {
        auto graphics = c->GetGraphics();
        // Walks backwards so that later entries of the draw list are tried first. The first hit
        // ends the search even when it has no handler, so a plain raycast target blocks what lies
        // beneath it.
        for (auto it = graphics.rbegin(); it != graphics.rend(); ++it)
            if ((*it)->RaycastTarget() && (*it)->HitTest(screen)) return *it;
    }
    return nullptr;
}

bool CanvasInput::PointerOverCanvas() {
    const PointerState& p = Input::Pointer();
    return p.present && GraphicAt(p.position) != nullptr;
}

void CanvasInput::Process() {
    const PointerState& p = Input::Pointer();
    auto& s = C();
    auto asComponent = [](CanvasPointerHandler* h) { return dynamic_cast<Component*>(h); };
    // Press is handled before release, so a tap that begins and ends within one frame still gives
    // down, up and click.
    if (p.wentDown) {
        Graphic* g = GraphicAt(p.position);
        CanvasPointerHandler* h = HandlerFor(g);
        // Stored before the callback, so the press is remembered even if the callback throws. A
        // press on nothing stores null, and the release that follows then calls no handler.
        s.pressed = Ref<Component>(asComponent(h));
        s.pressedGraphic = Ref<Graphic>(g);
        if (h) {
            try {
                h->OnCanvasPointerDown({p.position, Ref<Graphic>(g)});
            } catch (...) {
                Log::Exception(std::current_exception(), asComponent(h), "canvas pointer down");
            }
        }
    }
    if (p.wentUp) {
        Component* pressed = s.pressed.Get();
        // Cleared before the callbacks run, so an exception cannot leave an old press behind.
        s.pressed.Reset();
        auto* h = dynamic_cast<CanvasPointerHandler*>(pressed);
        if (h) {
            Ref<Component> keep(pressed);
            Graphic* g = GraphicAt(p.position);
            // A click needs the release to resolve to the same handler, not the same graphic:
            // pressing a button's label and releasing on its icon still clicks. This is settled
            // before the up callback, which may change the hierarchy.
            bool over = HandlerFor(g) == h;
            try {
                h->OnCanvasPointerUp({p.position, Ref<Graphic>(g)});
                // The reference is tested again because the up callback may have destroyed the
                // handler.
                if (over && keep) h->OnCanvasClick({p.position, Ref<Graphic>(g)});
            } catch (...) {
                Log::Exception(std::current_exception(), pressed, "canvas click");
            }
        }
        s.pressedGraphic.Reset();
    }
}

}  // namespace Engine
