#pragma once
// The platform's on-screen keyboard. A service opens a keyboard for one edit; the caller polls the open
// keyboard once per frame for its text and status and hides it when the edit ends. The desktop service
// is the window's text input; tests use the scripted one, which is also the service in place until
// another is set.
#include <memory>
#include <string>
#include <vector>

namespace Engine {

enum class TouchKeyboardType {
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    Social = 8,
    Search = 9,
    DecimalPad = 10,
};

enum class TouchKeyboardStatus { Visible = 0, Done = 1, Canceled = 2, LostFocus = 3 };

struct TouchKeyboardRequest {
    std::string text;
    TouchKeyboardType type = TouchKeyboardType::Default;
    bool autocorrection = true;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
};

// One open keyboard. Text is UTF-8.
class TouchKeyboard {
public:
    virtual ~TouchKeyboard() = default;
    virtual std::string Text() const = 0;
    virtual TouchKeyboardStatus Status() const = 0;
    // 0 means no limit; a limit cuts the text the user types, not the text it was opened with.
    virtual int CharacterLimit() const = 0;
    virtual void SetCharacterLimit(int limit) = 0;
    // Takes the keyboard off the screen; it stays readable.
    virtual void Hide() = 0;
    virtual bool Active() const = 0;
};

class TouchKeyboardService {
public:
    virtual ~TouchKeyboardService() = default;
    virtual std::shared_ptr<TouchKeyboard> Open(const TouchKeyboardRequest& request) = 0;
};

// The test service: it records each request, and the test types into the keyboard it opened last.
class ScriptedTouchKeyboard : public TouchKeyboardService {
public:
    class Keyboard : public TouchKeyboard {
    public:
        explicit Keyboard(TouchKeyboardRequest request);
        std::string Text() const override { return _text; }
        TouchKeyboardStatus Status() const override { return _status; }
        int CharacterLimit() const override { return _limit; }
        void SetCharacterLimit(int limit) override;
        void Hide() override { _active = false; }
        bool Active() const override { return _active; }

        const TouchKeyboardRequest& Request() const { return _request; }
        // Appends as a user would, up to the character limit (in code points).
        void Type(const std::string& text);
        // Removes the last code point.
        void Backspace();
        void SetText(std::string text) { _text = std::move(text); }
        void PressDone();
        void Cancel();
        void LoseFocus();

    private:
        TouchKeyboardRequest _request;
        std::string _text;
        TouchKeyboardStatus _status = TouchKeyboardStatus::Visible;
        int _limit = 0;
        bool _active = true;
    };

    std::shared_ptr<TouchKeyboard> Open(const TouchKeyboardRequest& request) override;

    // The keyboard opened last, or null.
    Keyboard* Last() const { return _opened.empty() ? nullptr : _opened.back().get(); }
    const std::vector<std::shared_ptr<Keyboard>>& Opened() const { return _opened; }

private:
    std::vector<std::shared_ptr<Keyboard>> _opened;
};

class TouchKeyboards {
public:
    static TouchKeyboardService& Service();
    // Null goes back to the built-in scripted service.
    static void SetService(std::shared_ptr<TouchKeyboardService> service);
    // The built-in scripted service; a fresh one after each engine reset.
    static ScriptedTouchKeyboard& Script();
    static std::shared_ptr<TouchKeyboard> Open(const TouchKeyboardRequest& request) {
        return Service().Open(request);
    }
    static void Reset();
};

}  // namespace Engine
