#pragma once
// A level chooser for testing. Only debug builds, or a run with the setting TABLEWISE_DEBUG_TOOLS=1,
// file it in the popup table; nothing in the game opens it.
#include <cstdint>
#include <functional>

#include "engine/tween/tween.h"
#include "shell/views/view_bases.h"

namespace Vorlane::UI {
class InputField;
}

class DebugPopup : public Vorlane::UI::Popup {
public:
    // Open parameters: an std::int32_t and an std::function<void(std::int32_t)>.
    static constexpr const char* MaxLevelKey = "maxLevel";
    static constexpr const char* PositiveActionKey = "positiveAction";
    static constexpr const char* EnableSetting = "TABLEWISE_DEBUG_TOOLS";

    struct Parts {
        Vorlane::UI::InputField* levelField = nullptr;
        Vorlane::UI::Text* levelText = nullptr;
        Vorlane::UI::Text* errorText = nullptr;
        Tablewise::Button* okButton = nullptr;
        Tablewise::Button* cancelButton = nullptr;
    };

    explicit DebugPopup(Parts parts);

    // A debug build, or the setting above is "1".
    static bool IsAvailable();

    void OnViewCreate() override;
    void OnOpenStart(Vorlane::UI::ViewParamPtr param) override;
    void OnCloseStart() override;

    // A text that is not a whole 32-bit number leaves the entered level as it was.
    void LevelFieldOnValueChanged(const std::string& text);
    bool IsValidLevel() const { return _maxLevel >= _enteredLevel; }
    void OkButtonOnClick();

    Vorlane::UI::InputField* LevelField() const { return _levelField.Get(); }
    Vorlane::UI::Text* LevelText() const { return _levelText.Get(); }
    Vorlane::UI::Text* ErrorText() const { return _errorText.Get(); }
    Tablewise::Button* OkButton() const { return _okButton.Get(); }
    Tablewise::Button* CancelButton() const { return _cancelButton.Get(); }
    std::int32_t EnteredLevel() const { return _enteredLevel; }

private:
    Engine::Ref<Vorlane::UI::InputField> _levelField;
    Engine::Ref<Vorlane::UI::Text> _levelText;
    Engine::Ref<Vorlane::UI::Text> _errorText;
    Engine::Ref<Tablewise::Button> _okButton;
    Engine::Ref<Tablewise::Button> _cancelButton;
    std::function<void(std::int32_t)> _positiveAction;
    std::int32_t _enteredLevel = 0;
    std::int32_t _maxLevel = 0;
    Engine::Sequence _sequence;
};
