// The desktop stand-ins and scripted doubles of the advertising id, the store review flow, the social
// SDK, the waterfall library and the native message bridge.
#include <fstream>
#include <vector>

#include "engine/platform/application.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/engine_reset.h"
#include "engine/runtime/routine.h"
#include "publisher_sdk/components/coroutine_runner.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/internal/utils/utils.h"
#include "publisher_sdk/platform/advertising_id.h"
#include "publisher_sdk/platform/native_bridge.h"
#include "publisher_sdk/platform/service_slot.h"
#include "publisher_sdk/platform/social_sdk.h"
#include "publisher_sdk/platform/store_review.h"
#include "publisher_sdk/platform/waterfall_library.h"

namespace Qez::Platform {

using Components::Log;

namespace {
// Defers an answer through the coroutine runner, so a caller gets its return value before its
// callback runs.
void AfterFrames(int frames, std::function<void()> action) {
    // The lambda captures nothing and takes its data as parameters: a coroutine copies its
    // parameters into its own frame, whereas captures would die with the lambda when AfterFrames
    // returns, before the wait is over.
    auto body = [](int count, std::function<void()> act) -> Engine::Routine {
        // Counts below one are raised to one, so a scripted 0 still answers in a later frame and
        // not inside the request.
        co_await Engine::Frames(count < 1 ? 1 : count);
        act();
    };
    Components::CoroutineRunner::Instance()->Begin(body(frames, std::move(action)));
}
}  // namespace

// ---- advertising id

using AdIdSlot = detail::ServiceSlot<AdvertisingId, DesktopAdvertisingId>;
// The reference does not own the service. Setting another instance or an engine reset can destroy
// the object behind it, so fetch it again rather than keep it.
AdvertisingId& AdvertisingId::Instance() {
    return *AdIdSlot::Shared();
}
// A null service empties the slot, and the next Instance() then builds the desktop one.
void AdvertisingId::SetInstance(std::shared_ptr<AdvertisingId> service) {
    AdIdSlot::Set(std::move(service));
}

// Keeps one id across runs in a file under the persistent data path, and reports tracking as
// enabled each time.
bool DesktopAdvertisingId::Request(Callback callback) {
    std::string path = Engine::Application::PersistentDataPath() + "/advertising_id";
    std::string id;
    {
        // The inner scope closes the file before the same path may be opened for writing below.
        std::ifstream in(path);
        std::getline(in, id);
    }
    // Only the length is checked: 36 characters is a GUID with its hyphens. A missing or empty
    // file leaves the id at length 0, so a new one is made and replaces the file's content.
    if (id.size() != 36) {
        id = Internal::Utils::NewGuid();
        std::ofstream out(path, std::ios::trunc);
        out << id << '\n';
    }
    AfterFrames(1, [callback = std::move(callback), id] {
        if (callback) callback(id, true, "");
    });
    return true;
}

// The return value tells whether an answer is to be expected. Unsupported returns false and drops
// the callback; Never returns true yet leaves the caller waiting, which lets a timeout be
// exercised.
bool ScriptedAdvertisingId::Request(Callback callback) {
    ++requests;
    if (mode == Mode::Unsupported) return false;
    if (mode == Mode::Never) return true;
    // The id and tracking flag are copied now, so changing the double afterwards does not alter an
    // answer already under way, and the delayed call does not touch the double.
    AfterFrames(frames, [callback = std::move(callback), id = id, tracking = trackingEnabled] {
        if (callback) callback(id, tracking, "");
    });
    return true;
}

// ---- store review

std::string ToString(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError:
            return "NoError";
        case ReviewErrorCode::StoreUnavailable:
            return "StoreUnavailable";
        case ReviewErrorCode::NoNetwork:
            return "NoNetwork";
        case ReviewErrorCode::OperationFailed:
            return "OperationFailed";
    }
    // Reached only by a value without a case above, which is given as its number: a code of 42
    // becomes "42".
    return std::to_string(static_cast<int>(code));
}

using ReviewSlot = detail::ServiceSlot<StoreReview, DesktopStoreReview>;
StoreReview& StoreReview::Instance() {
    return *ReviewSlot::Shared();
}
// Shares ownership, so a caller holding the pointer keeps the service alive through a swap or
// reset.
std::shared_ptr<StoreReview> StoreReview::Shared() {
    return ReviewSlot::Shared();
}
void StoreReview::SetInstance(std::shared_ptr<StoreReview> service) {
    ReviewSlot::Set(std::move(service));
}

// The operation is finished when returned, so a caller polling isDone sees the failure at once.
std::shared_ptr<ReviewOperation> DesktopStoreReview::RequestReviewFlow() {
    auto op = std::make_shared<ReviewOperation>();
    op->isDone = true;
    op->error = ReviewErrorCode::StoreUnavailable;
    return op;
}

std::shared_ptr<ReviewOperation> DesktopStoreReview::LaunchReviewFlow(std::shared_ptr<ReviewInfo>) {
    return RequestReviewFlow();
}

namespace {
// Takes the scripted results in order and succeeds once they run out: a queue holding only
// NoNetwork gives NoNetwork, then NoError from there on.
ReviewErrorCode Next(std::deque<ReviewErrorCode>& queue) {
    if (queue.empty()) return ReviewErrorCode::NoError;
    ReviewErrorCode code = queue.front();
    queue.pop_front();
    return code;
}
}  // namespace

std::shared_ptr<ReviewOperation> ScriptedStoreReview::RequestReviewFlow() {
    ++requests;
    auto op = std::make_shared<ReviewOperation>();
    op->isDone = true;
    op->error = Next(requestErrors);
    // Info is set only on success. Its number counts failed requests too, so one failure followed
    // by a success yields "review-2".
    if (op->error == ReviewErrorCode::NoError)
        op->info = std::make_shared<ReviewInfo>(ReviewInfo{"review-" + std::to_string(requests)});
    return op;
}

// Launches draw on their own error queue, apart from the requests, and ignore the info passed in.
std::shared_ptr<ReviewOperation> ScriptedStoreReview::LaunchReviewFlow(std::shared_ptr<ReviewInfo>) {
    ++launches;
    auto op = std::make_shared<ReviewOperation>();
    op->isDone = true;
    op->error = Next(launchErrors);
    return op;
}

// ---- social SDK

using SocialSlot = detail::ServiceSlot<SocialSdk, DesktopSocialSdk>;
SocialSdk& SocialSdk::Instance() {
    return *SocialSlot::Shared();
}
void SocialSdk::SetInstance(std::shared_ptr<SocialSdk> service) {
    SocialSlot::Set(std::move(service));
}

void DesktopSocialSdk::Init(std::function<void()> onInit) {
    // Holding a shared pointer keeps the service alive until the callback has run, even if the
    // slot is changed meanwhile. The object must therefore be owned by a shared_ptr.
    auto self = shared_from_this();
    AfterFrames(1, [self, onInit = std::move(onInit)] {
        // Set before the callback, so code run from onInit already sees IsInitialized() as true.
        self->_initialized = true;
        if (onInit) onInit();
    });
}

void DesktopSocialSdk::ActivateApp() {
    Log::Instance().Debug("Social app activated", "ActivateApp");
}

// ---- waterfall library

using WaterfallSlot = detail::ServiceSlot<WaterfallLibrary, DesktopWaterfallLibrary>;
WaterfallLibrary& WaterfallLibrary::Instance() {
    return *WaterfallSlot::Shared();
}
void WaterfallLibrary::SetInstance(std::shared_ptr<WaterfallLibrary> service) {
    WaterfallSlot::Set(std::move(service));
}

void DesktopWaterfallLibrary::Init(const std::string& json, bool forceLogLevel) {
    Log::Instance().Debug("Waterfall configuration (force log level " + std::string(forceLogLevel ? "1" : "0") +
                              "): " + json,
                          "WaterfallInit");
}

// ---- native bridge

namespace {
struct Registration {
    std::string object, method;
    std::weak_ptr<Engine::LifeBlock> owner;
    // Null means registered without an owner, which exempts the handler from the lifetime check in
    // Send. It is only compared, not dereferenced, as the owner may be gone.
    const Engine::Object* ownerAddress = nullptr;
    NativeBridge::Handler handler;
};
std::vector<Registration>& Registrations() {
    // Allocated once and not freed, so the list stays usable while other statics are being
    // destroyed.
    static auto* list = new std::vector<Registration>();
    static const bool hooked = [] {
        Engine::AddResetHook([] { Registrations().clear(); });
        return true;
    }();
    (void)hooked;
    return *list;
}
}  // namespace

void NativeBridge::Register(const std::string& object, const std::string& method, Engine::Object* owner,
                            Handler handler) {
    auto& list = Registrations();
    // One handler per object and method: a later registration replaces the earlier one, even when
    // its owner differs. Send relies on this to stop at the first match.
    std::erase_if(list, [&](const Registration& r) { return r.object == object && r.method == method; });
    list.push_back({object, method, owner ? owner->Life() : nullptr, owner, std::move(handler)});
}

void NativeBridge::Unregister(Engine::Object* owner) {
    // A null owner matches the handlers registered without one and removes them all.
    std::erase_if(Registrations(), [owner](const Registration& r) { return r.ownerAddress == owner; });
}

bool NativeBridge::Send(const std::string& object, const std::string& method, const std::string& argument) {
    Handler handler;
    for (auto& r : Registrations()) {
        if (r.object != object || r.method != method) continue;
        auto life = r.owner.lock();
        // A dead owner's entry stays in the list but counts as no handler, so the message ends in
        // the warning below.
        if (r.ownerAddress && (!life || !life->alive)) break;
        // Copied out of the list, so a handler may register or unregister, itself included, while
        // it runs.
        handler = r.handler;
        break;
    }
    if (!handler) {
        Log::Instance().Warn("No handler for native message " + object + "." + method + "; dropped",
                             "NativeBridge");
        return false;
    }
    try {
        handler(argument);
    } catch (const std::exception& e) {
        Log::Instance().Exception(e, method);
    } catch (...) {
        Log::Instance().Error("Native message " + object + "." + method + " failed; dropped", method);
    }
    // True means a handler was found and called, even if it threw.
    return true;
}

}  // namespace Qez::Platform
