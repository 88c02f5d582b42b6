#pragma once
// The celebration after a win: the mode's completion message, and the page is told through
// "Completed" once the skeleton's "action" clip has played to its end.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/views/view_bases.h"

namespace Engine {
class SkeletonAnimation;
}

class VictoryPopup : public Vorlane::UI::AnimatedPopup {
public:
    // Open parameters: an action (std::function<void()> or ViewAction) and an std::string.
    static constexpr const char* CompletedKey = "Completed";
    static constexpr const char* TaskTextKey = "TaskText";
    // Clip names of the skeleton data.
    static constexpr const char* InitAnimation = "init";
    static constexpr const char* ActionAnimation = "action";

    VictoryPopup(Engine::Transform* container, std::vector<Tablewise::Button*> closeAreaButtons,
                 Engine::SkeletonAnimation* animation, Vorlane::UI::Text* taskText);

    void OnViewCreate() override;
    void OnOpenStart(Vorlane::UI::ViewParamPtr param) override;
    void OnOpenComplete() override;
    // Invokes the stored action; nothing in the game calls it.
    void OnAnimationComplete();
    // The back key cannot close it.
    void BackPressed() override {}
    void OnCloseStart() override;

    Engine::SkeletonAnimation* Animation() const { return _animation.Get(); }

private:
    void InvokeCompleted();

    Engine::Ref<Engine::SkeletonAnimation> _animation;
    Engine::Ref<Vorlane::UI::Text> _taskText;
    std::function<void()> _completed;
};
