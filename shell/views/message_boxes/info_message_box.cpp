/*
 * Shows one text passed in at opening and treats a press on the tap area as the back action.
 */
#include "shell/views/message_boxes/info_message_box.h"

#include <string>

#include "shell/widgets/buttons.h"
#include "ui/text/text.h"

InfoMessageBox::InfoMessageBox(Engine::Transform* container, std::vector<Tablewise::Button*> closeAreaButtons,
                               Vorlane::UI::Text* message, Tablewise::UIButton* tapArea)
    : AnimatedMessageBox(container, std::move(closeAreaButtons)), _message(message), _tapArea(tapArea) {}

void InfoMessageBox::OnViewCreate() {
    AnimatedMessageBox::OnViewCreate();
    Engine::Ref<InfoMessageBox> self(this);
    if (_tapArea)
        _tapArea->Click += [self] {
            // Goes through BackPressed, so a tap closes the box by the same path as the back
            // action.
            if (self) self->BackPressed();
        };
}

void InfoMessageBox::OnOpenStart(Vorlane::UI::ViewParamPtr param) {
    // The message has to be stored as std::string, the type asked for here.
    if (param && param->ContainsKey(MessageKey) && _message)
        _message->SetValue(param->Get<std::string>(MessageKey));
}
