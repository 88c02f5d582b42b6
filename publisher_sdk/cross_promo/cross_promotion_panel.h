#pragma once
// The cross-promotion panel: plays the promoted game's cached video with its headline and a button to
// the game's store page. The host game puts it in a scene (Create builds one on a canvas of its own);
// nothing in the SDK shows it.
#include "engine/render/canvas.h"
#include "engine/render/canvas_widgets.h"
#include "engine/render/label.h"
#include "engine/runtime/routine.h"
#include "publisher_sdk/components/auto_singleton.h"
#include "publisher_sdk/platform/video_player.h"

namespace Qez::UI::CrossPromotion {

class CrossPromotionPanel : public Components::AutoSingletonBehaviour<CrossPromotionPanel> {
public:
    Platform::VideoPlayer* Player = nullptr;
    Engine::Label* HeadlineText = nullptr;
    Engine::Label* ButtonText = nullptr;
    Engine::RawImage* Image = nullptr;
    Engine::GameObject* CrossPromoGO = nullptr;
    Engine::Button* PlayButton = nullptr;

    // A panel on a canvas of its own (sorting order kSortingOrder), hidden; the registered one when
    // there is one already.
    static CrossPromotionPanel* Create();

    // Plays the promoted game's video, only when it is in the cache.
    void Show();
    void Hide();
    void OnPlayClick();

    void OnDestroy() override;

    static constexpr int kSortingOrder = 1100;

protected:
    void OnSingletonCreate() override;

private:
    static Engine::GameObject* Build(Engine::Transform* parent, CrossPromotionPanel*& made);
    Engine::Routine Play();
    void OnStarted();
    void OnError(const std::string& message);

    Engine::EventToken _started = 0, _error = 0, _clicked = 0;
};

}  // namespace Qez::UI::CrossPromotion
