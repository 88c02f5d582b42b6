#pragma once
// Small owners of OpenGL objects: shader programs and off-screen framebuffers. They need the window's
// context current on the calling thread.
#include <epoxy/gl.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/math.h"

namespace Engine {

class GLError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws GLError naming `where` when the driver reports an error.
void CheckGL(const char* where);

class GLProgram {
public:
    // Attributes are bound to the given locations before linking. Throws GLError with the driver's
    // log when compiling or linking fails.
    GLProgram(const char* vertexSource, const char* fragmentSource,
              const std::vector<std::pair<GLuint, const char*>>& attributes);
    ~GLProgram();
    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    GLuint Id() const { return _id; }
    void Use() const { glUseProgram(_id); }
    // -1 when the program has no such uniform (or the driver optimised it away).
    GLint Uniform(const char* name);

private:
    GLuint _id = 0;
    std::unordered_map<std::string, GLint> _uniforms;
};

// A colour texture (RGBA8) with a depth and stencil buffer.
class GLFramebuffer {
public:
    GLFramebuffer() = default;
    ~GLFramebuffer();
    GLFramebuffer(const GLFramebuffer&) = delete;
    GLFramebuffer& operator=(const GLFramebuffer&) = delete;

    // Makes the storage `width` by `height` (at least 1 by 1); contents are undefined after a change.
    void Resize(int width, int height);
    void Bind() const;
    bool Valid() const { return _fbo != 0; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    GLuint ColorTexture() const { return _color; }
    GLuint Id() const { return _fbo; }

    // Reads a rectangle (clipped to the buffer) as RGBA rows from the bottom up; pixels outside the
    // buffer read as transparent black.
    std::vector<Color32> ReadPixels(int x, int y, int width, int height) const;

private:
    void Release();
    GLuint _fbo = 0;
    GLuint _color = 0;
    GLuint _depthStencil = 0;
    int _width = 0;
    int _height = 0;
};

}  // namespace Engine
