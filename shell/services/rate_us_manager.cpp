/*
 * Opens a rating prompt when one particular level is finished and, if the player agrees, runs the
 * store's two-step review flow. TryShowPopup compares the level with the position held by
 * BeginFromLevel, and ShowDialog passes the message box a callback that starts ShowRateUs as a
 * main-thread routine. That routine first requests the review information, then launches the
 * review with it; a failure in either step is logged and ends the flow.
 */
#include "shell/services/rate_us_manager.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/main_thread/main_thread_helper.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/engine_reset.h"
#include "publisher_sdk/platform/store_review.h"
#include "shell/config/game_config.h"
#include "shell/views/message_boxes/rate_us_message_box.h"
#include "ui/views/base_message_box.h"

namespace Tablewise {

namespace {

std::optional<std::int32_t>& BeginFrom() {
    static auto* value = [] {
        // The reset empties the optional, so the next BeginFromLevel call reads the game data
        // again.
        Engine::AddResetHook([] { BeginFrom().reset(); });
        return new std::optional<std::int32_t>();
    }();
    return *value;
}

using Qez::Platform::ReviewErrorCode;

void LogReviewError(ReviewErrorCode code) {
    Engine::Log::Error(Engine::Format("[Rate us] {0}", Qez::Platform::ToString(code)));
}

}  // namespace

std::int32_t RateUsManager::BeginFromLevel() {
    auto& value = BeginFrom();
    // Fixed on first use: a later remote fetch does not move the prompt within this run.
    if (!value) {
        auto data = GameConfig::Instance().GameData();
        // Without game data the default of 3 is used, and it is kept just like a value that was
        // read: data arriving later does not replace it.
        value = data ? data->RateUsLevel : DefaultBeginFromLevel;
    }
    return *value;
}

bool RateUsManager::TryShowPopup(std::int32_t level) {
    // An exact match, not a threshold: with position 3, levels 2 and 4 both answer false.
    if (level != BeginFromLevel()) return false;
    ShowDialog();
    return true;
}

void RateUsManager::ShowDialog() {
    auto param = std::make_shared<Vorlane::UI::ViewParam>();
    // The callback captures nothing, so it does not depend on this call's locals when the box runs
    // it later.
    param->Add(RateUsMessageBox::PositiveActionKey, std::function<void()>([] {
                   Engine::Log::Info("Show rate us");
                   Vorlane::MainThreadHelper::StartCoroutineFromMainThread(ShowRateUs());
               }));
    Vorlane::UI::BaseMessageBox::Open<RateUsMessageBox>(std::move(param));
}

Engine::Routine RateUsManager::ShowRateUs() {
    // The service is held for the whole flow: a test or a reset may install another meanwhile.
    auto review = Qez::Platform::StoreReview::Shared();
    auto request = review->RequestReviewFlow();
    // A null request ends the wait at once instead of being dereferenced; the check below then
    // reports it as OperationFailed.
    auto requested = Engine::WaitUntil([request] { return !request || request->isDone; });
    co_await requested;
    if (!request || request->error != ReviewErrorCode::NoError || !request->info) {
        LogReviewError(request ? request->error : ReviewErrorCode::OperationFailed);
        co_return;
    }
    // The launch needs the info object delivered by the finished request, so the two steps cannot
    // be swapped or run side by side.
    auto launch = review->LaunchReviewFlow(request->info);
    auto launched = Engine::WaitUntil([launch] { return !launch || launch->isDone; });
    co_await launched;
    if (!launch || launch->error != ReviewErrorCode::NoError) {
        LogReviewError(launch ? launch->error : ReviewErrorCode::OperationFailed);
        co_return;
    }
    Engine::Log::Info("[ShowRateUs] Complete");
}

}  // namespace Tablewise
