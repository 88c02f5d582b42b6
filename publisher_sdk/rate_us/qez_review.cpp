/*
 * Decides when the rate-us prompt is due and shows it, either as the store's review flow or as the
 * SDK's own panel. The caller asks ShouldShowThisLevel and then calls Show, which does not repeat
 * the check. A prompt that was really put up leaves a key in the preferences, and that key turns
 * the rule off from then on. With the panel, the button clicks come back here: both choices are
 * logged, and yes goes on to the store review once the panel has closed.
 */
#include "publisher_sdk/rate_us/qez_review.h"

#include "engine/core/format.h"
#include "engine/scene/resources.h"
#include "publisher_sdk/analytics/events.h"
#include "publisher_sdk/analytics/qez_analytics.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/core/qez.h"
#include "publisher_sdk/internal/game_config/qez_game_config.h"
#include "publisher_sdk/internal/storage/prefs_storage.h"
#include "publisher_sdk/internal/utils/constants.h"

namespace Qez::Core {

using ::Qez::Components::Log;
using ::Qez::Internal::GameConfig::QezGameConfig;
using ::Qez::Internal::Storage::PrefsStorage;
using ::Qez::Internal::Utils::Constants;
using Keys = QezGameConfig::GlobalConfigKeys;
using OverrideKeys = QezGameConfig::OverrideGlobalConfigKeys;

Engine::GameObject* QezReview::BuildTemplate(Engine::Transform* parent) {
    auto* root = Engine::GameObject::Create(kObjectName, parent);
    root->AddComponent<Engine::RectTransform>();
    auto* canvas = root->AddComponent<Engine::Canvas>();
    canvas->SetScaleMode(Engine::CanvasScaleMode::ScaleWithScreenSize);
    canvas->SetReferenceResolution({1080, 1920});
    canvas->SetMatchWidthOrHeight(0.5f);
    canvas->SetSortingOrder(kSortingOrder);
    auto* panel = UI::RateUS::RateUsPanelMiddle::Build(root->GetTransform());
    auto* review = root->AddComponent<QezReview>();
    // Has to be set before OnSingletonCreate runs, as that is the one place where the buttons are
    // subscribed, and it skips them when there is no panel.
    review->RateUsPanel = panel->GetComponent<UI::RateUS::RateUsPanelMiddle>();
    return root;
}

void QezReview::OnSingletonCreate() {
    KeepAcrossLoads();
    GetGameObject()->SetName(kObjectName);
    if (!RateUsPanel) return;
    // The handlers hold a Ref rather than a bare pointer, so a click that arrives after this
    // behaviour is gone does nothing.
    Engine::Ref<QezReview> self(this);
    _yes = RateUsPanel->YesButton()->Clicked.Subscribe([self] {
        if (auto* review = self.Get()) review->OnYesButtonClicked();
    });
    _no = RateUsPanel->NoButton()->Clicked.Subscribe([self] {
        if (auto* review = self.Get()) review->OnNoButtonClicked();
    });
}

void QezReview::OnDestroy() {
    // The panel or a button may already have been destroyed by now, so each is checked before its
    // event is touched.
    if (RateUsPanel && RateUsPanel->IsAlive()) {
        if (auto* yes = RateUsPanel->YesButton(); yes && yes->IsAlive()) yes->Clicked.Unsubscribe(_yes);
        if (auto* no = RateUsPanel->NoButton(); no && no->IsAlive()) no->Clicked.Unsubscribe(_no);
    }
}

bool QezReview::ShouldShowThisLevel() {
    auto& config = QezGameConfig::Instance();
    int level = config.GetIntValueWithOverride(Keys::RateUsShowLevel, OverrideKeys::RateUsShowLevel);
    int session = config.GetIntValueWithOverride(Keys::RateUsShowSession, OverrideKeys::RateUsShowSession);
    // The type plays no part in the rule; it is read for the log line below.
    int type = config.GetIntValueWithOverride(Keys::RateUsType, OverrideKeys::RateUsType);
    bool shownBefore = PrefsStorage::Instance().HasKey(Constants::RateUs);
    auto* analytics = QezAnalytics::Instance();
    // Without user data both counts are 0, which would match a configured 0.
    int playCount = analytics->UserData ? analytics->UserData->PlayCount : 0;
    int currentSession = analytics->UserData ? analytics->UserData->AmountSession : 0;
    Log::Instance().Debug(Engine::Format("Trying to show RateUS: ShowedBefore: {0} ShowType: {1} ShowLevel: {2} "
                                         "ShowSession: {3} PlayCount: {4} CurrentSession: {5}",
                                         shownBefore ? "True" : "False", type, level, session, playCount,
                                         currentSession),
                          "ShouldShowThisLevel");
    if (shownBefore) return false;
    // -1 switches a condition off. With session -1 and level 5 the prompt is due at play count 5
    // exactly, not at 4 or 6. With both at -1 it is never due.
    if (session == -1) return level != -1 && level == playCount;
    // With level -1 and session 3 it is due in session 3 while exactly one level has been
    // completed in that session. Setting both values, say level 5 and session 3, makes it never
    // due.
    return level == -1 && session == currentSession && analytics->SessionCompletedLevelCount == 1;
}

void QezReview::Show() {
    Log::Instance().Debug("Showing rate us", "Show");
    auto& config = QezGameConfig::Instance();
    int type = config.GetIntValueWithOverride(Keys::RateUsType, OverrideKeys::RateUsType);
    // Any type other than 0 takes the store route.
    if (type != 0) {
        Qez* orchestrator = Qez::Current();
        // Asked before the routine starts, so nothing StartReview does can change the answer. The
        // routine is started even without review info, but then Show ends below and writes no key.
        bool canStart = orchestrator && orchestrator->HasReviewInfo();
        if (orchestrator) StartRoutine(orchestrator->StartReview());
        // A prompt the store could not show must not count as shown.
        if (!canStart) {
            Log::Instance().Warn("Rate us not shown: the store review cannot start", "Show");
            return;
        }
    } else {
        if (!RateUsPanel) {
            Log::Instance().Warn("Rate us not shown: there is no rate-us panel", "Show");
            return;
        }
        RateUsPanel->Open(nullptr);
    }
    auto* analytics = QezAnalytics::Instance();
    // Kept for the choice log, which reports the play count at the time of showing even if it has
    // moved on by the click.
    _lastShowedLevel = analytics->UserData ? analytics->UserData->PlayCount : 0;
    if (analytics->AnalyticsServer)
        analytics->AnalyticsServer->Send(std::make_shared<::Qez::Analytics::Events::RateUsImpressionEvent>());
    // Reached once the panel was opened or the store review was started with its info. The early
    // returns above skip it, so a failed attempt leaves the prompt due under the same rule.
    PrefsStorage::Instance().SetInt(Constants::RateUs, 1);
}

void QezReview::OnNoButtonClicked() {
    if (RateUsPanel) RateUsPanel->Close(nullptr);
    auto* analytics = QezAnalytics::Instance();
    analytics->LogRateUsChoice(analytics->UserData ? analytics->UserData->AmountSession : 0, _lastShowedLevel, false);
}

void QezReview::OnYesButtonClicked() {
    auto* analytics = QezAnalytics::Instance();
    // Logged before the animation, so the choice is recorded even if the panel goes away before
    // its callback runs.
    analytics->LogRateUsChoice(analytics->UserData ? analytics->UserData->AmountSession : 0, _lastShowedLevel, true);
    if (!RateUsPanel) return;
    Engine::Ref<QezReview> self(this);
    RateUsPanel->OnYes([self] {
        auto* review = self.Get();
        Qez* orchestrator = Qez::Current();
        // Runs from the panel's Close, when the panel's object is already inactive; the routine
        // therefore belongs to this behaviour and not to the panel.
        if (review && orchestrator) review->StartRoutine(orchestrator->StartReview());
    });
}

}  // namespace Qez::Core
