#pragma once
// The OpenGL 3.3 core backend. The screen is drawn into an off-screen framebuffer the size of the
// engine's screen, so it reads back the same whether or not a window shows it; Present copies it into
// the window. Meshes and textures are uploaded when their version changes; the geometry of sprites
// and other renderers that build theirs each frame is streamed.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/graphics.h"

namespace Engine {

class GLBackend final : public RenderBackend {
public:
    // Needs a current OpenGL 3.3 core context (the window's) for its whole life.
    GLBackend();
    ~GLBackend() override;
    GLBackend(const GLBackend&) = delete;
    GLBackend& operator=(const GLBackend&) = delete;

    std::string Name() const override { return "opengl"; }
    void DrawView(const RenderView& view, const std::vector<DrawItem>& draws) override;
    void DrawOverlays(const std::vector<Canvas*>& canvases) override;
    void ReadPixels(RenderTexture* source, Rect sourceRect, Texture2D& destination, int destX,
                    int destY) override;
    void CreateRenderTexture(RenderTexture& texture) override;
    void ReleaseTexture(std::uint64_t instanceId) override;
    void EndFrame() override;

    // The screen image of the last frame: rows from the bottom up; outside it reads transparent black.
    std::vector<Color32> ReadScreen(int x, int y, int width, int height) const;
    int ScreenWidth() const;
    int ScreenHeight() const;
    // Copies the screen image into the window's framebuffer of the given pixel size, scaled to fit.
    void Present(int windowWidth, int windowHeight);

    // Draw calls made in the last finished frame (and so far in this one).
    int LastFrameDrawCalls() const { return _lastDrawCalls; }
    int DrawCallsThisFrame() const { return _drawCalls; }
    // GPU copies held for meshes and textures.
    int CachedMeshCount() const;
    int CachedTextureCount() const;

private:
    struct State;
    std::unique_ptr<State> _s;
    int _drawCalls = 0;
    int _lastDrawCalls = 0;
};

}  // namespace Engine
