#pragma once
// One message, closed by a tap anywhere on the box.
#include <vector>

#include "shell/views/view_bases.h"

namespace Tablewise {
class UIButton;
}

class InfoMessageBox : public Vorlane::UI::AnimatedMessageBox {
public:
    // Open parameter: an std::string; the text stays as it was when the key is missing.
    static constexpr const char* MessageKey = "message";

    InfoMessageBox(Engine::Transform* container, std::vector<Tablewise::Button*> closeAreaButtons,
                   Vorlane::UI::Text* message, Tablewise::UIButton* tapArea);

    void OnViewCreate() override;
    void OnOpenStart(Vorlane::UI::ViewParamPtr param) override;

    Vorlane::UI::Text* Message() const { return _message.Get(); }
    Tablewise::UIButton* TapArea() const { return _tapArea.Get(); }

private:
    Engine::Ref<Vorlane::UI::Text> _message;
    Engine::Ref<Tablewise::UIButton> _tapArea;
};
