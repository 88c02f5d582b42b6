/*
 * Plays a win animation and reports its end to whoever opened the popup. OnOpenStart stores the
 * action and sets the upper-cased text, and OnOpenComplete starts the "action" clip, whose
 * Complete event runs the stored action. Without a skeleton or a track entry that event never
 * comes, so the action is not run from here. Closing returns the skeleton to "init", ready for
 * another opening.
 */
#include "shell/views/popups/victory_popup.h"

#include <algorithm>
#include <cctype>

#include "engine/animation/skeleton_animation.h"
#include "shell/views/popups/popup_params.h"
#include "shell/views/view_param_extensions.h"
#include "ui/text/text.h"

using Vorlane::UI::ViewParamExtensions;

namespace {
// Letters of the ASCII range only: other characters stay as written.
std::string UpperCase(std::string text) {
    // Taking unsigned char keeps bytes from 0x80 up from arriving as negative numbers, so the
    // comparison catches them and std::toupper receives only 0 to 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return c < 0x80 ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
    });
    return text;
}
}  // namespace

VictoryPopup::VictoryPopup(Engine::Transform* container, std::vector<Tablewise::Button*> closeAreaButtons,
                           Engine::SkeletonAnimation* animation, Vorlane::UI::Text* taskText)
    : AnimatedPopup(container, std::move(closeAreaButtons)), _animation(animation), _taskText(taskText) {}

void VictoryPopup::OnViewCreate() {
    AnimatedPopup::OnViewCreate();
    if (_animation) _animation->SetAnimation(0, InitAnimation, false);
}

void VictoryPopup::OnOpenStart(Vorlane::UI::ViewParamPtr param) {
    _completed = Tablewise::ReadAction(param, CompletedKey);
    const auto text = ViewParamExtensions::GetValueOrDefault<std::string>(param, TaskTextKey, "");
    if (_taskText) _taskText->SetValue(UpperCase(text));
}

void VictoryPopup::OnOpenComplete() {
    if (!_animation) return;
    auto entry = _animation->SetAnimation(0, ActionAnimation, false);
    if (!entry) return;
    Engine::Ref<VictoryPopup> self(this);
    entry->Complete += [self](Engine::TrackEntry*) {
        if (self) self->InvokeCompleted();
    };
}

void VictoryPopup::OnAnimationComplete() {
    InvokeCompleted();
}

void VictoryPopup::InvokeCompleted() {
    // A copy: the action may close this popup, which forgets it.
    if (auto completed = _completed) completed();
}

void VictoryPopup::OnCloseStart() {
    // A Complete event arriving after this point finds no action to run.
    _completed = nullptr;
    if (_animation) _animation->SetAnimation(0, InitAnimation, false);
}
