#include "engine/backends/desktop/window.h"

#define SDL_MAIN_HANDLED
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/application.h"
#include "engine/platform/screen.h"
#include "engine/backends/desktop/gl_backend.h"
#include "engine/render/graphics.h"

// Mesa's driver and the session bus keep a few allocations for the whole process; the leak checker of
// sanitized builds would otherwise report them in every program that opens a window.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libLLVM\nleak:libX11.so\n";
}

namespace Engine {

namespace {

Window* g_current = nullptr;

// SDL's video layer is started once and kept for the process: stopping it unloads the GL driver,
// which leaves the driver's own allocations unreachable. Windows still come and go freely.
void StartVideo(bool offscreen) {
    static bool started = false;
    if (started) return;
    SDL_SetMainReady();
    if (offscreen) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // Mesa's EGL without any display; a platform the caller chose stays.
        setenv("EGL_PLATFORM", "surfaceless", 0);
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The desktop build leaves the screensaver alone (inhibiting it needs the session bus).
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Touches reach the engine as touches, the mouse as the mouse; neither is made up from the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw WindowError(Format("Could not start the video system: {0}", SDL_GetError()));
    started = true;
}

}  // namespace

bool Window::DisplayAvailable() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

Window* Window::Current() {
    return g_current;
}

Window::Window(const WindowOptions& options) {
    if (g_current) throw WindowError("A window is already open.");
    StartVideo(options.offscreen);
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Everything is drawn off-screen first; the window's own framebuffer needs no depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    int width = std::max(1, options.width);
    int height = std::max(1, options.height);
    const std::string title = options.title.empty() ? Application::ProductName() : options.title;
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (!_window) throw WindowError(Format("Could not open a window: {0}", SDL_GetError()));
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        std::string error = SDL_GetError();
        SDL_DestroyWindow(_window);
        throw WindowError(Format("Could not create an OpenGL 3.3 core context: {0}", error));
    }
    SDL_GL_MakeCurrent(_window, _context);
    if (epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == 0) {
        int version = epoxy_gl_version();
        SDL_GL_DeleteContext(_context);
        SDL_DestroyWindow(_window);
        throw WindowError(
            Format("OpenGL 3.3 is needed; the context offers {0}.{1}.", version / 10, version % 10));
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    // Text input starts on with SDL; the touch keyboard turns it on when a field wants it.
    SDL_StopTextInput();
    RefreshPixelSize();
    g_current = this;
    Screen::SetResolution(_pixelWidth, _pixelHeight);
    _input = std::make_shared<EventInputSource>();
    _input->SetMousePresent(true);
    InstallInput();
    Log::Info(Format("Window {0}x{1} ({2} by {3} pixels), OpenGL {4} on {5}.", width, height, _pixelWidth,
                     _pixelHeight, reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                     reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
}

Window::~Window() {
    if (g_current == this) g_current = nullptr;
    // What the source last held (a button, a finger) must not stay pressed for ever.
    Input::SetSource(nullptr);
    // The backend's objects live in this context: they go first.
    if (dynamic_cast<GLBackend*>(&Graphics::Backend())) Graphics::SetBackend(nullptr);
    SDL_GL_MakeCurrent(_window, nullptr);
    SDL_GL_DeleteContext(_context);
    SDL_DestroyWindow(_window);
    // Events still queued for this window would reach the next one as its own.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

int Window::Width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return w;
}

int Window::Height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return h;
}

void Window::SetSize(int width, int height) {
    SDL_SetWindowSize(_window, std::max(1, width), std::max(1, height));
    PixelSizeMayHaveChanged();
}

void Window::InstallInput() {
    Input::SetSource(_input);
}

void Window::PixelSizeMayHaveChanged() {
    int oldWidth = _pixelWidth, oldHeight = _pixelHeight;
    RefreshPixelSize();
    if (oldWidth == _pixelWidth && oldHeight == _pixelHeight) return;
    // A desktop window has no notch: the safe area goes back to the whole screen.
    Screen::SetResolution(_pixelWidth, _pixelHeight);
    Resized.Raise(_pixelWidth, _pixelHeight);
}

void Window::SetFocus(bool focused) {
    if (focused == _focused) return;
    _focused = focused;
    _input->Focus(focused);
    FocusChanged.Raise(focused);
}

int Window::FingerSlot(std::int64_t touchId, std::int64_t fingerId, bool create) {
    auto key = std::make_pair(touchId, fingerId);
    auto found = _fingers.find(key);
    if (found != _fingers.end()) return found->second;
    if (!create) return -1;
    int slot = 0;
    for (bool taken = true; taken;) {
        taken = false;
        for (auto& [k, id] : _fingers)
            if (id == slot) {
                taken = true;
                ++slot;
                break;
            }
    }
    _fingers.emplace(key, slot);
    return slot;
}

std::uint32_t Window::Id() const {
    return SDL_GetWindowID(_window);
}

void Window::RefreshPixelSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    _pixelWidth = std::max(1, w);
    _pixelHeight = std::max(1, h);
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(_window);
}

void Window::StartTextInput() {
    SDL_StartTextInput();
}
void Window::StopTextInput() {
    SDL_StopTextInput();
}
bool Window::TextInputActive() const {
    return SDL_IsTextInputActive() == SDL_TRUE;
}

Vector2 Window::ToScreenPixels(float x, float y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    float sx = w > 0 ? static_cast<float>(_pixelWidth) / w : 1.0f;
    float sy = h > 0 ? static_cast<float>(_pixelHeight) / h : 1.0f;
    // The pixel row under the cursor, counted from the bottom.
    return {x * sx, static_cast<float>(_pixelHeight) - (y + 1.0f) * sy};
}

void Window::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
}

void Window::HandleEvent(const SDL_Event& event) {
    std::uint32_t id = Id();
    switch (event.type) {
        case SDL_QUIT:
            _closeRequested = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != id) break;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    _closeRequested = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    PixelSizeMayHaveChanged();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    SetFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    SetFocus(false);
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (event.key.windowID != id && event.key.windowID != 0) break;
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK) {
                if (event.type == SDL_KEYDOWN && event.key.repeat) break;
                _input->BackKey(event.type == SDL_KEYDOWN);
                BackKey.Raise(event.type == SDL_KEYDOWN);
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.windowID != id || event.motion.which == SDL_TOUCH_MOUSEID) break;
            _input->SetMousePresent(true);
            _input->MouseMoved(
                ToScreenPixels(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.windowID != id || event.button.which == SDL_TOUCH_MOUSEID) break;
            int button = event.button.button == SDL_BUTTON_LEFT     ? 0
                         : event.button.button == SDL_BUTTON_RIGHT  ? 1
                         : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                    : -1;
            _input->SetMousePresent(true);
            _input->MouseMoved(
                ToScreenPixels(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            if (button >= 0) _input->MouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.windowID != id || event.wheel.which == SDL_TOUCH_MOUSEID) break;
            float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            _input->MouseScrolled(Vector2(event.wheel.preciseX, event.wheel.preciseY) * flip);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (event.tfinger.windowID != id && event.tfinger.windowID != 0) break;
            // Finger positions come normalised over the window, y down.
            Vector2 at(event.tfinger.x * _pixelWidth, (1.0f - event.tfinger.y) * _pixelHeight);
            // The device last used is the pointer: a touch hides the mouse until it moves again.
            _input->SetMousePresent(false);
            if (event.type == SDL_FINGERDOWN) {
                _input->TouchDown(FingerSlot(event.tfinger.touchId, event.tfinger.fingerId, true), at);
            } else {
                int slot = FingerSlot(event.tfinger.touchId, event.tfinger.fingerId, false);
                if (slot < 0) break;
                _input->TouchMoved(slot, at);
                if (event.type == SDL_FINGERUP) {
                    _input->TouchUp(slot);
                    _fingers.erase({event.tfinger.touchId, event.tfinger.fingerId});
                }
            }
            break;
        }
        case SDL_TEXTINPUT:
            if (event.text.windowID != id && event.text.windowID != 0) break;
            TextEntered.Raise(std::string(event.text.text));
            break;
        default:
            break;
    }
}

}  // namespace Engine
