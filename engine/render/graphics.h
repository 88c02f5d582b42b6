#pragma once
// What a backend draws and how it is asked to. Cameras describe one view each (RenderView) and hand it
// to Graphics::Draw in phase 10; the backend reads the drawn set (enabled renderers on active objects
// and the canvases) and the state of each. The null backend draws nothing: it records what it was
// asked to draw, and its render targets read back blank.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace Engine {

class Object;
class Renderer;
class Material;
class Texture2D;
class RenderTexture;
class Canvas;
class Camera;

enum class ViewClear { Color, DepthOnly, Nothing };

// One camera's view, filled in by the camera.
struct RenderView {
    const Object* camera = nullptr;
    Matrix4 worldToView{1.0f};
    Matrix4 projection{1.0f};
    Vector3 position{0, 0, 0};
    Vector3 forward{0, 0, 1};
    bool orthographic = true;
    // Pixels of the target the view draws into (x, y from the bottom left).
    Rect pixelRect{0, 0, 1, 1};
    int cullingMask = -1;
    ViewClear clear = ViewClear::Color;
    Engine::Color background{0.19f, 0.30f, 0.47f, 1.0f};
    // Null: the screen. Valid for the duration of the call.
    RenderTexture* target = nullptr;
    float depth = 0;

    // A view from `position` looking along +z (no rotation), `halfHeight` world units from the centre
    // to the top edge, for a target of `pixelWidth` by `pixelHeight`.
    static RenderView Orthographic(Vector3 position, float halfHeight, float pixelWidth, float pixelHeight,
                                   float nearPlane = 0.3f, float farPlane = 1000.0f);
    // The same for a perspective view with a vertical field of view in degrees.
    static RenderView Perspective(Vector3 position, float fieldOfView, float pixelWidth, float pixelHeight,
                                  float nearPlane = 0.3f, float farPlane = 1000.0f);
};

// One draw of the sorted list: a renderer's sub-mesh (or its only draw) with the material of that slot.
struct DrawItem {
    Renderer* renderer = nullptr;
    Material* material = nullptr;
    int subMesh = 0;
    int queue = 2000;
    float distance = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual std::string Name() const = 0;
    // Draws one view; `draws` is its sorted draw list (Graphics::CollectDraws).
    virtual void DrawView(const RenderView& view, const std::vector<DrawItem>& draws) = 0;
    // The canvases, after every camera of the frame: the backend draws the overlay ones (and may draw
    // camera-space ones here, over their camera's view). Canvas::BuildDrawList gives their geometry.
    virtual void DrawOverlays(const std::vector<Canvas*>& canvases) = 0;
    // Copies `source` pixels of a render target (null: the screen) into `destination` at (destX, destY).
    virtual void ReadPixels(RenderTexture* source, Rect sourceRect, Texture2D& destination, int destX,
                            int destY) = 0;
    virtual void CreateRenderTexture(RenderTexture& texture) {}
    // A texture (or render texture) went away or was released; drop any copy of it.
    virtual void ReleaseTexture(std::uint64_t instanceId) {}
    virtual void EndFrame() {}
};

// What the null backend saw of one draw.
struct DrawRecord {
    std::string object;
    std::string material;
    int subMesh = 0;
    int sortingOrder = 0;
    // The share shown ("_Value") of a radial fill draw.
    std::optional<float> fill;
};

struct ViewRecord {
    long long frame = 0;
    float depth = 0;
    bool toTexture = false;
    std::vector<DrawRecord> draws;
};

class NullBackend : public RenderBackend {
public:
    std::string Name() const override { return "null"; }
    void DrawView(const RenderView& view, const std::vector<DrawItem>& draws) override;
    void DrawOverlays(const std::vector<Canvas*>& canvases) override;
    void ReadPixels(RenderTexture* source, Rect sourceRect, Texture2D& destination, int destX,
                    int destY) override;
    void ReleaseTexture(std::uint64_t instanceId) override;

    // Views drawn since the backend was made (the last 64 are kept).
    long long ViewCount() const { return _viewCount; }
    const std::vector<ViewRecord>& RecentViews() const { return _views; }
    // Overlay canvases drawn by the last overlay pass, and their graphic count.
    int LastOverlayCanvasCount() const { return _overlayCanvases; }
    int LastOverlayGraphicCount() const { return _overlayGraphics; }

private:
    struct Surface {
        std::uint64_t id;
        int width, height;
        std::vector<Color32> pixels;
    };
    Surface* SurfaceOf(RenderTexture& texture);
    long long _viewCount = 0;
    std::vector<ViewRecord> _views;
    std::vector<Surface> _surfaces;
    int _overlayCanvases = 0;
    int _overlayGraphics = 0;
};

class Graphics {
public:
    // The backend in use; the null backend until another is set (and again after an engine reset).
    static RenderBackend& Backend();
    static void SetBackend(std::unique_ptr<RenderBackend> backend);

    // Draws one view with the backend, marks what it drew visible.
    static void Draw(const RenderView& view);
    // The view a camera sees, and drawing it once now (into its target texture when it has one). Every
    // frame, phase 10 draws the enabled cameras lowest depth first.
    static RenderView ViewOf(const Camera& camera);
    static void DrawCamera(const Camera& camera);
    // The overlay canvases of the frame (screen space, no camera), after the cameras.
    static void DrawOverlays();
    // Phase 10's two steps: the enabled cameras, lowest depth first; then the overlays and the end
    // of the backend's frame.
    static void DrawCameras();
    static void FinishFrame();

    // The drawn set: enabled renderers on active objects, in the order they were enabled.
    static const std::vector<Renderer*>& Renderers();
    // The draws of a view: culled by layer mask and (for renderers with bounds) the view's sides;
    // opaque queues first, front to back; then transparent ones by sorting layer, order, distance
    // back to front.
    static std::vector<DrawItem> CollectDraws(const RenderView& view);
    // Frame number of the last frame in which a view was drawn.
    static long long LastDrawnFrame();

    // Used by Renderer and Canvas.
    static void Register(Renderer* renderer);
    static void Unregister(Renderer* renderer);
    static void RegisterCanvas(Canvas* canvas);
    static void UnregisterCanvas(Canvas* canvas);
    static const std::vector<Canvas*>& Canvases();
};

}  // namespace Engine
