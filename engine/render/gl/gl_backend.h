#pragma once
// The OpenGL 3.3 core backend. The screen is drawn into an off-screen framebuffer the size of the
// engine's screen, so it reads back the same with or without a visible window; Present copies it
// into the window.
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/gl/gl_objects.h"

namespace Engine {

class GLBackend {
public:
    // Needs a current OpenGL 3.3 core context (the window's).
    GLBackend();
    ~GLBackend();
    GLBackend(const GLBackend&) = delete;
    GLBackend& operator=(const GLBackend&) = delete;

    // Sizes the screen image (at least 1 by 1) and makes it the target of the following draws.
    void BeginScreen(int width, int height);
    void ClearScreen(Color color);
    // Screen pixels, rows from the bottom up; outside the screen reads as transparent black.
    std::vector<Color32> ReadScreen(int x, int y, int width, int height) const;
    int ScreenWidth() const { return _screen.Width(); }
    int ScreenHeight() const { return _screen.Height(); }

    // Copies the screen image into the window's framebuffer of the given pixel size, scaled to fit.
    void Present(int windowWidth, int windowHeight);

private:
    GLFramebuffer _screen;
    // Core contexts draw nothing without a bound vertex array.
    GLuint _vao = 0;
};

}  // namespace Engine
