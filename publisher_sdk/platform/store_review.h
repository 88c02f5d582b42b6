#pragma once
// The store's in-app review flow: request the flow (which hands back the review info), then launch it
// with that info. Both answer later on the main thread through an operation polled each frame. On the
// desktop there is no store: every request fails as unavailable. Tests install the scripted double.
#include <deque>
#include <memory>
#include <string>

namespace Qez::Platform {

enum class ReviewErrorCode { NoError = 0, StoreUnavailable = 1, NoNetwork = 2, OperationFailed = 3 };
std::string ToString(ReviewErrorCode code);

// What the review flow hands back to be launched; only the platform reads it.
struct ReviewInfo {
    std::string token;
};

struct ReviewOperation {
    bool isDone = false;
    ReviewErrorCode error = ReviewErrorCode::NoError;
    std::shared_ptr<ReviewInfo> info;  // set by a successful flow request
};

class StoreReview {
public:
    virtual ~StoreReview() = default;
    virtual std::shared_ptr<ReviewOperation> RequestReviewFlow() = 0;
    virtual std::shared_ptr<ReviewOperation> LaunchReviewFlow(std::shared_ptr<ReviewInfo> info) = 0;

    static StoreReview& Instance();
    static std::shared_ptr<StoreReview> Shared();
    static void SetInstance(std::shared_ptr<StoreReview> service);
};

class DesktopStoreReview : public StoreReview {
public:
    std::shared_ptr<ReviewOperation> RequestReviewFlow() override;
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(std::shared_ptr<ReviewInfo> info) override;
};

// Answers at once with the next scripted error code of each queue (NoError when a queue is empty).
class ScriptedStoreReview : public StoreReview {
public:
    std::deque<ReviewErrorCode> requestErrors;
    std::deque<ReviewErrorCode> launchErrors;
    int requests = 0;
    int launches = 0;

    std::shared_ptr<ReviewOperation> RequestReviewFlow() override;
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(std::shared_ptr<ReviewInfo> info) override;
};

}  // namespace Qez::Platform
