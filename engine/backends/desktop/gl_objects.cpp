/*
 * Builds shader programs and off-screen framebuffers, and turns driver failures into GLError
 * exceptions. A program compiles both stages, links them, then looks up uniform locations on
 * demand and remembers them. A framebuffer gets its storage from Resize, which must run before
 * Bind or ReadPixels can reach an off-screen image. Errors travel two ways: compile, link and
 * completeness results are queried directly, while the GL error flags are collected by CheckGL
 * after a group of calls.
 */
#include "engine/backends/desktop/gl_objects.h"

#include <algorithm>

#include "engine/core/format.h"

namespace Engine {

namespace {

const char* ErrorName(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM:
            return "invalid enum";
        case GL_INVALID_VALUE:
            return "invalid value";
        case GL_INVALID_OPERATION:
            return "invalid operation";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "invalid framebuffer operation";
        case GL_OUT_OF_MEMORY:
            return "out of memory";
        default:
            return "unknown error";
    }
}

// Returns a shader the caller must delete; on failure it deletes the shader itself before
// throwing.
GLuint Compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the terminating null, and at least one byte is kept so
        // c_str() is valid even when the driver has no log.
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        glDeleteShader(shader);
        throw GLError(Format("The {0} shader does not compile: {1}",
                             kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log.c_str()));
    }
    return shader;
}

}  // namespace

// GL errors stay recorded until read, so the one thrown may come from any earlier unchecked call;
// `where` names the place of the check, not necessarily the culprit.
void CheckGL(const char* where) {
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    // Drain the rest so the next check reports its own.
    while (glGetError() != GL_NO_ERROR) {
    }
    throw GLError(Format("OpenGL reported {0} in {1}.", ErrorName(error), where));
}

GLProgram::GLProgram(const char* vertexSource, const char* fragmentSource,
                     const std::vector<std::pair<GLuint, const char*>>& attributes) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = 0;
    try {
        fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        // The vertex shader is a bare handle with no owner yet, so it must be freed here before
        // the exception passes on.
        glDeleteShader(vs);
        throw;
    }
    _id = glCreateProgram();
    glAttachShader(_id, vs);
    glAttachShader(_id, fs);
    // Attribute and output locations take effect only at link time, so these bindings must come
    // before glLinkProgram.
    for (auto& [location, name] : attributes) glBindAttribLocation(_id, location, name);
    glBindFragDataLocation(_id, 0, "outColor");
    glLinkProgram(_id);
    // A deleted shader lives on while attached to a program. Detaching first lets both go now; the
    // linked program no longer needs them.
    glDetachShader(_id, vs);
    glDetachShader(_id, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(_id, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(_id, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(_id, length, nullptr, log.data());
        // The destructor does not run when a constructor throws, so the program is deleted here.
        glDeleteProgram(_id);
        _id = 0;
        throw GLError(Format("A shader program does not link: {0}", log.c_str()));
    }
}

GLProgram::~GLProgram() {
    if (_id) glDeleteProgram(_id);
}

GLint GLProgram::Uniform(const char* name) {
    auto found = _uniforms.find(name);
    if (found != _uniforms.end()) return found->second;
    GLint location = glGetUniformLocation(_id, name);
    // Missing uniforms are cached as -1 too, so the driver is asked once per name. Cached
    // locations hold because the program is never linked again.
    _uniforms.emplace(name, location);
    return location;
}

GLFramebuffer::~GLFramebuffer() {
    Release();
}

void GLFramebuffer::Release() {
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
    if (_color) glDeleteTextures(1, &_color);
    if (_depthStencil) glDeleteRenderbuffers(1, &_depthStencil);
    // Zeroed handles make a second Release harmless and let Resize and Valid tell that there is no
    // storage.
    _fbo = _color = _depthStencil = 0;
    _width = _height = 0;
}

// An unchanged size returns early, keeping contents and bindings; otherwise everything is
// recreated and the new framebuffer stays bound, without its viewport being set. Sizes are raised
// to at least 1, so 0 by 20 becomes 1 by 20.
void GLFramebuffer::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (_fbo && width == _width && height == _height) return;
    Release();
    _width = width;
    _height = height;
    glGenTextures(1, &_color);
    glBindTexture(GL_TEXTURE_2D, _color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &_depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, _depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Release();
        // Release has zeroed the members, so the message takes the size from the parameters.
        throw GLError(Format("An off-screen framebuffer of {0} by {1} is incomplete (0x{2}).", width, height,
                             static_cast<unsigned>(status)));
    }
    // New storage reads as transparent black until something is drawn into it.
    glDisable(GL_SCISSOR_TEST);
    // glClear obeys the scissor test and write masks, so state left by earlier drawing could keep
    // part of the storage uncleared. These settings remain in force afterwards.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    CheckGL("GLFramebuffer::Resize");
}

void GLFramebuffer::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glViewport(0, 0, _width, _height);
}

std::vector<Color32> GLFramebuffer::ReadPixels(int x, int y, int width, int height) const {
    width = std::max(0, width);
    height = std::max(0, height);
    std::vector<Color32> out(static_cast<size_t>(width) * height, Color32(0, 0, 0, 0));
    if (!_fbo || width == 0 || height == 0) return out;
    // Clipping yields half-open ranges: in a buffer 100 wide, x = -2 with width 4 gives x0 = 0 and
    // x1 = 2.
    int x0 = std::clamp(x, 0, _width), x1 = std::clamp(x + width, 0, _width);
    int y0 = std::clamp(y, 0, _height), y1 = std::clamp(y + height, 0, _height);
    if (x0 >= x1 || y0 >= y1) return out;
    std::vector<Color32> inside(static_cast<size_t>(x1 - x0) * (y1 - y0));
    // Only the read binding changes, so the current draw target is kept.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, inside.data());
    CheckGL("GLFramebuffer::ReadPixels");
    // Places each clipped row at its offset in the requested rectangle. For x = -2, y = -1, 4 by 2
    // pixels, buffer row 0 lands at index 1 * 4 + 2 = 6, filling 6 and 7 and leaving the rest
    // transparent.
    for (int row = y0; row < y1; ++row)
        std::copy_n(inside.begin() + static_cast<size_t>(row - y0) * (x1 - x0), x1 - x0,
                    out.begin() + static_cast<size_t>(row - y) * width + (x0 - x));
    return out;
}

}  // namespace Engine
