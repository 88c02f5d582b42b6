/*
 * Owns the off-screen framebuffer that stands for the screen, and the vertex array that drawing
 * needs. A frame runs from BeginScreen, which sizes and binds the framebuffer, through an optional
 * clear and the draws, to Present, which copies the image to the window and binds the framebuffer
 * again.
 */
#include "engine/render/gl/gl_backend.h"

#include <algorithm>

namespace Engine {

static_assert(sizeof(Color32) == 4, "pixels are read straight into Color32 arrays");

GLBackend::GLBackend() {
    // The version is ten times the major number plus the minor, so 3.3 is 33.
    if (epoxy_gl_version() < 33) throw GLError("The OpenGL backend needs an OpenGL 3.3 context.");
    glGenVertexArrays(1, &_vao);
    glBindVertexArray(_vao);
    CheckGL("GLBackend");
}

GLBackend::~GLBackend() {
    if (_vao) glDeleteVertexArrays(1, &_vao);
}

void GLBackend::BeginScreen(int width, int height) {
    _screen.Resize(width, height);
    _screen.Bind();
}

void GLBackend::ClearScreen(Color color) {
    _screen.Bind();
    // Clearing obeys the scissor test and the write masks, so state left by earlier draws could
    // shield part of the screen.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(color.r, color.g, color.b, color.a);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

std::vector<Color32> GLBackend::ReadScreen(int x, int y, int width, int height) const {
    return _screen.ReadPixels(x, y, width, height);
}

void GLBackend::Present(int windowWidth, int windowHeight) {
    if (!_screen.Valid()) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _screen.Id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Keep the screen's shape inside the window; the rest stays black.
    float scale = std::min(static_cast<float>(windowWidth) / _screen.Width(),
                           static_cast<float>(windowHeight) / _screen.Height());
    // An 800 by 600 screen in a 1920 by 1080 window scales by 1.8 to 1440 by 1080, with 240 black
    // pixels on either side.
    int w = static_cast<int>(_screen.Width() * scale + 0.5f);
    int h = static_cast<int>(_screen.Height() * scale + 0.5f);
    int x = (windowWidth - w) / 2, y = (windowHeight - h) / 2;
    bool exact = w == _screen.Width() && h == _screen.Height();
    glBlitFramebuffer(0, 0, _screen.Width(), _screen.Height(), x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                      exact ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, _screen.Id());
    CheckGL("GLBackend::Present");
}

}  // namespace Engine
