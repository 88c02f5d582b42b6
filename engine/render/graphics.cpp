/*
 * Turns registered renderers and canvases into backend calls. A camera becomes a RenderView in
 * ViewOf, Draw has CollectDraws cull and sort the renderers for it, and the backend's DrawView
 * receives the sorted list. The lists, the backend and the last drawn frame sit in one state
 * object fetched through Context. Within a frame DrawCameras has to come before FinishFrame, which
 * draws the overlays and then ends the backend's frame. The null backend records the calls and
 * keeps a pixel store for render textures, so that they can still be read back.
 */
#include "engine/render/graphics.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/core/context.h"
#include "engine/runtime/time.h"

namespace Engine {

namespace {
struct GraphicsState {
    // Never null: it starts as a null backend and SetBackend replaces a null argument with one, so
    // Backend() can dereference it unchecked.
    std::unique_ptr<RenderBackend> backend = std::make_unique<NullBackend>();
    // Borrowed pointers, like the canvases below. Each must be unregistered before its object is
    // freed, since CollectDraws dereferences every entry.
    std::vector<Renderer*> renderers;
    std::vector<Canvas*> canvases;
    // Stays -1 until the first Draw.
    long long lastDrawnFrame = -1;
};
GraphicsState& G() {
    return Context::Get<GraphicsState>();
}

// A point p is on the inner side when dot(normal, p) + distance >= 0. The normal is not unit
// length, which is enough because Outside looks only at the sign.
struct SidePlane {
    Vector3 normal;
    float distance;
};

// The four side planes of a clip-space view (-w <= x, y <= w).
std::vector<SidePlane> SidePlanes(const Matrix4& m) {
    // glm indexes a matrix as m[column][row], so a row has to be gathered across the four columns.
    auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vector4 r0 = row(0), r1 = row(1), r3 = row(3);
    std::vector<SidePlane> planes;
    // Clip x is r0 * p and clip w is r3 * p, so -w <= x becomes (r3 + r0) * p >= 0, and the other
    // three follow the same way. Near and far are not among the planes, so a box beyond the far
    // plane stays in the list.
    for (Vector4 p : {r3 + r0, r3 - r0, r3 + r1, r3 - r1}) planes.push_back({Vector3(p), p.w});
    return planes;
}

// True when the box lies wholly behind one plane. r is how far the box reaches along the normal:
// with normal (1, 0, 0), distance 5 and centre x -7, an extent of 1 gives -7 + 5 + 1 = -1 and is
// outside, an extent of 3 gives 1 and is kept. A box past a corner may be kept although it is not
// visible.
bool Outside(const std::vector<SidePlane>& planes, const Bounds& b) {
    for (auto& p : planes) {
        float r = std::fabs(p.normal.x) * b.extents.x + std::fabs(p.normal.y) * b.extents.y +
                  std::fabs(p.normal.z) * b.extents.z;
        if (glm::dot(p.normal, b.center) + p.distance + r < 0.0f) return true;
    }
    return false;
}
}  // namespace

// ---- RenderView

RenderView RenderView::Orthographic(Vector3 position, float halfHeight, float pixelWidth, float pixelHeight,
                                    float nearPlane, float farPlane) {
    RenderView v;
    v.position = position;
    v.forward = Vector3(0, 0, 1);
    v.orthographic = true;
    v.pixelRect = Rect(0, 0, pixelWidth, pixelHeight);
    // The width follows the aspect ratio: a half height of 5 at 1920 by 1080 gives about 8.89. The
    // lower bound of 1 avoids a division by zero height.
    float halfWidth = halfHeight * pixelWidth / std::max(1.0f, pixelHeight);
    // Without a rotation the view matrix is just the move by the negated position.
    v.worldToView = glm::translate(Matrix4(1.0f), -position);
    v.projection = glm::orthoLH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, nearPlane, farPlane);
    return v;
}

RenderView RenderView::Perspective(Vector3 position, float fieldOfView, float pixelWidth, float pixelHeight,
                                   float nearPlane, float farPlane) {
    RenderView v;
    v.position = position;
    v.forward = Vector3(0, 0, 1);
    v.orthographic = false;
    v.pixelRect = Rect(0, 0, pixelWidth, pixelHeight);
    v.worldToView = glm::translate(Matrix4(1.0f), -position);
    // glm expects the vertical field of view in radians.
    v.projection = glm::perspectiveLH_NO(fieldOfView * Mathf::Deg2Rad,
                                         pixelWidth / std::max(1.0f, pixelHeight), nearPlane, farPlane);
    return v;
}

// ---- Graphics

RenderBackend& Graphics::Backend() {
    return *G().backend;
}

void Graphics::SetBackend(std::unique_ptr<RenderBackend> backend) {
    // The assignment destroys the previous backend, so a reference kept from Backend() is stale
    // afterwards.
    G().backend = backend ? std::move(backend) : std::make_unique<NullBackend>();
}

const std::vector<Renderer*>& Graphics::Renderers() {
    return G().renderers;
}

void Graphics::Register(Renderer* renderer) {
    auto& list = G().renderers;
    // Registering twice keeps the first position. Order matters because the stable sorts in
    // CollectDraws use it to settle ties.
    if (std::find(list.begin(), list.end(), renderer) == list.end()) list.push_back(renderer);
}

void Graphics::Unregister(Renderer* renderer) {
    auto& list = G().renderers;
    list.erase(std::remove(list.begin(), list.end(), renderer), list.end());
}

void Graphics::RegisterCanvas(Canvas* canvas) {
    auto& list = G().canvases;
    if (std::find(list.begin(), list.end(), canvas) == list.end()) list.push_back(canvas);
}

void Graphics::DrawCameras() {
    for (Camera* camera : Camera::ByDepth())
        if (camera->IsAlive() && camera->GetGameObject()->ActiveInHierarchy()) Graphics::DrawCamera(*camera);
}

void Graphics::FinishFrame() {
    // DrawOverlays catches what the backend throws, so EndFrame is reached even when the overlays
    // fail.
    Graphics::DrawOverlays();
    Graphics::Backend().EndFrame();
}

void Graphics::UnregisterCanvas(Canvas* canvas) {
    auto& list = G().canvases;
    list.erase(std::remove(list.begin(), list.end(), canvas), list.end());
}

const std::vector<Canvas*>& Graphics::Canvases() {
    return G().canvases;
}

long long Graphics::LastDrawnFrame() {
    return G().lastDrawnFrame;
}

std::vector<DrawItem> Graphics::CollectDraws(const RenderView& view) {
    std::vector<DrawItem> opaque, transparent;
    const auto planes = SidePlanes(view.projection * view.worldToView);
    for (Renderer* r : G().renderers) {
        GameObject* go = r->GetGameObject();
        // IsAlive is tested first, so the game object of a dead renderer is not touched.
        if (!r->IsAlive() || !go->ActiveInHierarchy()) continue;
        // The mask holds one bit per layer: mask 5 (binary 101) keeps layers 0 and 2 and drops
        // layer 1. The layer must be within 0 to 31 for the shift to be defined.
        if (((static_cast<unsigned>(view.cullingMask) >> go->Layer()) & 1u) == 0) continue;
        int count = r->DrawCount();
        if (count <= 0) continue;
        Bounds b = r->GetBounds();
        if (Outside(planes, b)) continue;
        // An orthographic view sorts by depth along its direction, a perspective one by straight
        // distance to the bounds' centre. All sub-meshes of a renderer share this one value.
        float distance = view.orthographic ? glm::dot(b.center - view.position, view.forward)
                                           : glm::length(b.center - view.position);
        const auto& materials = r->SharedMaterials();
        for (int i = 0; i < count; ++i) {
            DrawItem item;
            item.renderer = r;
            item.subMesh = i;
            // The last material serves the sub-meshes beyond the list: three sub-meshes with two
            // materials use slots 0, 1, 1. The empty test also keeps size() - 1 from wrapping
            // round.
            if (!materials.empty())
                item.material = materials[std::min<size_t>(i, materials.size() - 1)].get();
            // A draw without a material counts as queue 2000 and so as opaque. The split below
            // includes 2500 in the opaque list; 2501 is transparent.
            item.queue = item.material ? item.material->RenderQueue() : 2000;
            item.distance = distance;
            (item.queue <= 2500 ? opaque : transparent).push_back(item);
        }
    }
    // Near draws first within a queue, so that a depth test can reject what they hide.
    std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        return a.distance < b.distance;
    });
    // Blending needs far draws before near ones, but layer and order outrank both queue and
    // distance: in one layer, order 0 in queue 3100 is drawn before order 1 in queue 3000.
    std::stable_sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        int la = SortingLayers::OrderOf(a.renderer->SortingLayerId());
        int lb = SortingLayers::OrderOf(b.renderer->SortingLayerId());
        if (la != lb) return la < lb;
        if (a.renderer->SortingOrder() != b.renderer->SortingOrder())
            return a.renderer->SortingOrder() < b.renderer->SortingOrder();
        if (a.queue != b.queue) return a.queue < b.queue;
        return a.distance > b.distance;
    });
    opaque.insert(opaque.end(), transparent.begin(), transparent.end());
    return opaque;
}

void Graphics::Draw(const RenderView& view) {
    auto draws = CollectDraws(view);
    // The frame and the drawn marks are set before the backend runs, so they hold even if it
    // throws.
    G().lastDrawnFrame = Time::FrameCount();
    for (auto& d : draws) d.renderer->MarkDrawn();
    try {
        G().backend->DrawView(view, draws);
    } catch (...) {
        // Logged and not passed on, so one failing view does not keep the remaining cameras from
        // drawing.
        Log::Exception(std::current_exception(), nullptr, "drawing a view");
    }
}

// Copies the camera's current settings, but camera and target remain plain pointers, so the view
// must not outlive them.
RenderView Graphics::ViewOf(const Camera& camera) {
    RenderView v;
    v.camera = &camera;
    v.worldToView = camera.WorldToCameraMatrix();
    v.projection = camera.ProjectionMatrix();
    v.position = camera.GetTransform()->Position();
    v.forward = camera.GetTransform()->Forward();
    v.orthographic = camera.Orthographic();
    v.pixelRect = camera.PixelRect();
    v.cullingMask = static_cast<int>(camera.CullingMask());
    switch (camera.ClearFlags()) {
        case CameraClearFlags::Color: v.clear = ViewClear::Color; break;
        case CameraClearFlags::DepthOnly: v.clear = ViewClear::DepthOnly; break;
        case CameraClearFlags::Nothing: v.clear = ViewClear::Nothing; break;
    }
    v.background = camera.BackgroundColor();
    v.target = camera.TargetTexture();
    v.depth = camera.Depth();
    return v;
}

void Graphics::DrawCamera(const Camera& camera) {
    Draw(ViewOf(camera));
}

void Graphics::DrawOverlays() {
    try {
        G().backend->DrawOverlays(G().canvases);
    } catch (...) {
        Log::Exception(std::current_exception(), nullptr, "drawing the overlays");
    }
}

// ---- NullBackend

NullBackend::Surface* NullBackend::SurfaceOf(RenderTexture& texture) {
    // Finds the pixel store by instance id or adds a blank one. The result points into the vector,
    // so it holds only until the next surface is added or erased.
    for (auto& s : _surfaces)
        if (s.id == texture.InstanceId()) {
            // A resized texture loses its old pixels and starts again as transparent black.
            if (s.width != texture.Width() || s.height != texture.Height()) {
                s.width = texture.Width();
                s.height = texture.Height();
                s.pixels.assign(static_cast<size_t>(s.width) * s.height, Color32(0, 0, 0, 0));
            }
            return &s;
        }
    _surfaces.push_back(
        {texture.InstanceId(), texture.Width(), texture.Height(),
         std::vector<Color32>(static_cast<size_t>(texture.Width()) * texture.Height(), Color32(0, 0, 0, 0))});
    return &_surfaces.back();
}

void NullBackend::DrawView(const RenderView& view, const std::vector<DrawItem>& draws) {
    ++_viewCount;
    ViewRecord record;
    record.frame = Time::FrameCount();
    record.depth = view.depth;
    record.toTexture = view.target != nullptr;
    // Looked up once, at the first call, and reused for every later view.
    static const int fillId = Shader::PropertyId("_Value");
    for (auto& d : draws) {
        DrawRecord draw;
        draw.object = d.renderer->GetGameObject()->Name();
        draw.material = d.material ? d.material->Name() : "";
        draw.subMesh = d.subMesh;
        draw.sortingOrder = d.renderer->SortingOrder();
        // For other shaders fill stays unset, which tells "no radial fill" apart from a fill of 0.
        if (d.material && d.material->ShaderName() == ShaderName::RadialFill)
            draw.fill = d.material->GetFloat(fillId);
        record.draws.push_back(std::move(draw));
    }
    _views.push_back(std::move(record));
    // The oldest record goes first while _viewCount keeps counting: after 70 views the count is 70
    // and the records are those of views 7 to 70.
    if (_views.size() > 64) _views.erase(_views.begin());
    // A target drawn into holds the view's clear colour: nothing is drawn on top of it.
    if (view.target && view.clear == ViewClear::Color) {
        Surface* s = SurfaceOf(*view.target);
        std::fill(s->pixels.begin(), s->pixels.end(), Color32::From(view.background));
    }
}

void NullBackend::DrawOverlays(const std::vector<Canvas*>& canvases) {
    // Both counters restart here, so they describe the latest pass and not a running sum.
    _overlayCanvases = 0;
    _overlayGraphics = 0;
    for (Canvas* c : canvases) {
        if (!c->IsActiveAndEnabled() || c->RenderMode() != CanvasRenderMode::ScreenSpaceOverlay) continue;
        ++_overlayCanvases;
        _overlayGraphics += static_cast<int>(c->BuildDrawList().size());
    }
}

void NullBackend::ReadPixels(RenderTexture* source, Rect sourceRect, Texture2D& destination, int destX,
                             int destY) {
    Surface* s = source ? SurfaceOf(*source) : nullptr;
    // The casts cut off fractions, so an x of 1.9 reads from column 1.
    int x0 = static_cast<int>(sourceRect.x), y0 = static_cast<int>(sourceRect.y);
    int w = static_cast<int>(sourceRect.width), h = static_cast<int>(sourceRect.height);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // A pixel with no source is written as transparent black, not skipped. That covers the
            // screen (null source) and positions off the surface: reading 4 columns from x = 2 of
            // a surface 4 wide leaves the last two blank.
            Color32 c(0, 0, 0, 0);
            int sx = x0 + i, sy = y0 + j;
            if (s && sx >= 0 && sy >= 0 && sx < s->width && sy < s->height)
                c = s->pixels[static_cast<size_t>(sy) * s->width + sx];
            destination.SetPixel32(destX + i, destY + j, c);
        }
}

void NullBackend::ReleaseTexture(std::uint64_t instanceId) {
    // An unknown id changes nothing. If the texture is used again, SurfaceOf gives it a new blank
    // surface.
    _surfaces.erase(std::remove_if(_surfaces.begin(), _surfaces.end(),
                                   [instanceId](const Surface& s) { return s.id == instanceId; }),
                    _surfaces.end());
}

}  // namespace Engine
