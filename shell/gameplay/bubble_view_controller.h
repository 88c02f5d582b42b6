#pragma once
// The rules of the rewarded customer bubble, a plain object of the gameplay page: whether the bubble
// shows at a level, and the reward a completed video pays (customers, and a wait of some levels).
#include <cstdint>
#include <memory>

#include "engine/core/game_object.h"
#include "shell/config/game_data.h"

namespace Tablewise {

class BubbleView;

class BubbleViewController {
public:
    static constexpr const char* BubbleLastLevelKey = "BubbleLastLevel";
    static constexpr const char* RewardedPlace = "BubbleVideo";

    // Takes the ads record of the game data (or the defaults), and, unless the bubble is not to show,
    // the bubble from the recycler, hidden. A missing bubble template is logged and counts as NotShow.
    BubbleViewController();
    ~BubbleViewController();
    BubbleViewController(const BubbleViewController&) = delete;
    BubbleViewController& operator=(const BubbleViewController&) = delete;

    bool IsCanView() const;
    void Show();
    void Hide(bool isAnimated);
    // Gives the bubble back to the recycler.
    void Clear();

    std::int32_t LastLevel() const { return _lastLevel; }
    // A different value is also stored under "BubbleLastLevel".
    void SetLastLevel(std::int32_t value);

    // Plays the rewarded video, or shows the note when none is ready. The reward is paid when the
    // ads facade reports this video's end (its persistent event, so every later video pays too).
    void BubbleViewOnClick();

    const AdsData& Ads() const { return _adsData; }
    BubbleDisplay Display() const { return _bubbleDisplay; }
    BubbleView* View() const { return _bubbleView.Get(); }

private:
    struct RewardWatch;
    void OnVideoCompleted(bool rewarded);

    AdsData _adsData;
    BubbleDisplay _bubbleDisplay = BubbleDisplay::NotShow;
    std::int32_t _lastLevel = 0;
    Engine::Ref<BubbleView> _bubbleView;
    std::shared_ptr<RewardWatch> _watch;
};

}  // namespace Tablewise
