#pragma once
// The SDK's rate-us prompt: a rule on three remote values says when it is due (the ads facade asks
// before an interstitial and shows the prompt instead), and the prompt is the store's review flow
// (type 1) or the SDK's own panel (type 0). Shown at most once per installation.
#include "publisher_sdk/components/auto_singleton.h"
#include "publisher_sdk/rate_us/rate_us_panel.h"

namespace Qez::Core {

class QezReview : public Components::AutoSingletonBehaviour<QezReview> {
public:
    static constexpr const char* kObjectName = "_Qez_Review";

    UI::RateUS::RateUsPanelMiddle* RateUsPanel = nullptr;

    bool ShouldShowThisLevel();
    void Show();
    void OnYesButtonClicked();
    void OnNoButtonClicked();
    int LastShowedLevel() const { return _lastShowedLevel; }

    // The "Prefabs/RateUS" template: this behaviour on "_Qez_Review" with the panel on a canvas.
    static Engine::GameObject* BuildTemplate(Engine::Transform* parent);
    static constexpr int kSortingOrder = 1050;

    void OnDestroy() override;

protected:
    void OnSingletonCreate() override;

private:
    int _lastShowedLevel = 0;
    Engine::EventToken _yes = 0, _no = 0;
};

}  // namespace Qez::Core
