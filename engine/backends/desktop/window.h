#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context made current on the main thread.
// Its event pump turns the platform's events into the engine's: close, focus, size, the pointer, the
// back key (Escape) and text input for the touch keyboard. While it is open it is the engine's input
// source and the engine's screen is its drawable, in pixels.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/event.h"
#include "engine/core/math.h"

struct SDL_Window;
union SDL_Event;

namespace Engine {

class EventInputSource;

class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    std::string title;  // the application's product name when empty
    // Window units; a portrait phone shape by default.
    int width = 540;
    int height = 1170;
    bool resizable = true;
    // Not shown on the display (tests, screenshot runs). It still draws and reads back.
    bool hidden = false;
    bool vsync = true;
    // No display server: SDL's off-screen video driver over Mesa's surfaceless EGL. It draws and
    // reads back like a hidden window. Decided by the first window of the process.
    bool offscreen = false;
};

class Window {
public:
    // Whether the environment names a display server to open a window on.
    static bool DisplayAvailable();
    // The window that is open, or null.
    static Window* Current();

    // Opens the window and its context, sets the screen to its pixel size and installs its input
    // source; throws WindowError when the window or the context cannot be had. One at a time.
    explicit Window(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every pending platform event; once before each frame.
    void PumpEvents();
    // Handles one event as if it came from the platform (events for other windows are ignored).
    void HandleEvent(const SDL_Event& event);

    // Closing was asked for (the window's close button, or the platform quitting).
    bool CloseRequested() const { return _closeRequested; }

    // The drawable's size in pixels; it can differ from the size in window units on dense displays.
    int PixelWidth() const { return _pixelWidth; }
    int PixelHeight() const { return _pixelHeight; }
    // In window units.
    int Width() const;
    int Height() const;
    void SetSize(int width, int height);
    bool Focused() const { return _focused; }
    std::uint32_t Id() const;
    SDL_Window* Handle() const { return _window; }

    // Shows what was drawn into the window's default framebuffer.
    void SwapBuffers();

    // Text typed while text input is on arrives through TextEntered.
    void StartTextInput();
    void StopTextInput();
    bool TextInputActive() const;

    // Window-unit position (top-left origin) to engine screen pixels (bottom-left origin).
    Vector2 ToScreenPixels(float x, float y) const;

    // The source the window feeds; installed with Input::SetSource when the window opens (again
    // after an engine reset, by calling InstallInput).
    const std::shared_ptr<EventInputSource>& InputSource() const { return _input; }
    void InstallInput();

    Event<int, int> Resized;  // new pixel size
    Event<bool> FocusChanged;
    Event<bool> BackKey;  // down or up
    Event<const std::string&> TextEntered;

private:
    void RefreshPixelSize();
    void PixelSizeMayHaveChanged();
    void SetFocus(bool focused);
    int FingerSlot(std::int64_t touchId, std::int64_t fingerId, bool create);

    std::shared_ptr<EventInputSource> _input;
    // Platform fingers to the small ids the engine reports, lowest free first.
    std::map<std::pair<std::int64_t, std::int64_t>, int> _fingers;

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    int _pixelWidth = 0;
    int _pixelHeight = 0;
    bool _focused = true;
    bool _closeRequested = false;
};

}  // namespace Engine
