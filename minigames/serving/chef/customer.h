#pragma once
// A customer of the counter: a pooled figure with a speech bubble of the products it wants above a
// patience bar. It walks in, waits, turns and walks off, and says when its patience ran out (Gone)
// or when it has everything (RequestCompleted).
#include <map>
#include <memory>
#include <vector>

#include "core/pools/pool_interfaces.h"
#include "engine/core/event.h"
#include "engine/runtime/task.h"
#include "engine/tween/tween.h"
#include "minigames/serving/chef/chef_config.h"
#include "ui/element.h"
#include "ui/recycler/recycler.h"

namespace Engine {
class Animator;
class Sprite;
class SpriteRenderer;
}  // namespace Engine

namespace Tablewise {
class ProgressBar;
}

namespace Tablewise::Chef {

class BaseProduct;

class Request {
public:
    explicit Request(Chef::ProductType type) : ProductType(type) {}
    Chef::ProductType ProductType;
    Engine::Event<Chef::ProductType, bool> ChangedStatus;
    bool IsDone() const { return _isDone; }
    void SetIsDone(bool done) {
        _isDone = done;
        ChangedStatus(ProductType, done);
    }

private:
    bool _isDone = false;
};

class BubbleProduct : public Vorlane::UI::Element, public Vorlane::UI::IReleasable {
public:
    void OnCreate() override { ResetIcons(); }
    void OnReleased() override { ResetIcons(); }
    void SetIcon(std::shared_ptr<Engine::Sprite> sprite);
    Engine::Sequence ShowCompleteIcon();

    Engine::SpriteRenderer* _icon = nullptr;
    Engine::SpriteRenderer* _completeIcon = nullptr;

private:
    void ResetIcons();
};

class CustomerBubble : public Vorlane::UI::Element, public Vorlane::UI::IReleasable {
public:
    enum class State { Happy = 0, Calm = 1, Evil = 2 };
    static constexpr float MinValueProgress = 0.09f;

    Engine::Event<State> ChangedState;
    State CurrentState() const { return _currentState; }
    Tablewise::ProgressBar* Bar() const { return _progressBar; }
    const std::map<ProductType, BubbleProduct*>& Products() const { return _products; }

    void OnCreate() override;
    void Set(const std::vector<std::shared_ptr<Request>>& requests,
             const std::vector<BubbleProductUI>& productUi);
    Engine::Sequence StartProgress(float duration);
    void ResetProgress();
    void ChangeState(State state);
    Engine::Task<> UpdateStatus(ProductType type);
    Engine::Vector3 GetProductPosition(ProductType type) const;
    Engine::Tween Show();
    Engine::Tween Hide();
    void OnReleased() override;

    // Designer fields.
    Tablewise::ProgressBar* _progressBar = nullptr;
    Engine::SpriteRenderer* _tail = nullptr;
    Engine::Transform* _productsTransform = nullptr;
    std::shared_ptr<Engine::Sprite> _greenProgress, _orangeProgress, _redProgress;
    std::shared_ptr<Engine::Sprite> _greenTailColor, _orangeTailColor, _redTailColor;

private:
    float TailHeight() const;
    void SetTailY(float y);

    float _tailStartPosition = 0, _tailEndPosition = 0;
    std::map<ProductType, BubbleProduct*> _products;
    State _currentState = State::Happy;
    Engine::Sequence _completedSequence;
};

class Customer : public Vorlane::UI::Element, public Vorlane::ObjectPool::IReleasable {
public:
    enum class Location { Center = 0, Left = 1, Right = 2 };
    static constexpr float EndPositionX = 1.8f;

    Engine::Event<> Gone;
    Engine::Event<Customer*> RequestCompleted;

    bool IsDone() const;
    // The waiting time less the time the patience timer has run; 0 before it ever ran.
    float TimeLeft() const;
    bool IsTimerRunning() const { return _isStartTimer; }
    Location GetLocation() const { return _location; }
    CustomerBubble* Bubble() const { return _bubble.Get(); }
    const std::vector<std::shared_ptr<Request>>& Requests() const { return _requests; }
    Engine::Animator* GetAnimator() const { return _animator; }

    // New timers start paused while the level is paused, so a customer that walks in or opens its
    // bubble behind the settings popup cannot run out of patience.
    void SetPaused(bool paused) { _paused = paused; }

    void Init(const std::vector<ProductType>& productTypes, Location location,
              const std::vector<BubbleProductUI>& productUi, float waitingTime);
    std::shared_ptr<Request> GetRequest(const BaseProduct* product) const;
    void GiveProduct(BaseProduct* product);
    void RunProgress();
    Engine::Task<> ShowBubble();
    void HideBubble();
    void StartTimer();
    void StopTimer();
    void ResetTimer();
    void Clear();
    void OnGone();
    void PlayCompleteAnimation();
    void PauseTimers();
    void ResumeTimers();
    Engine::Task<> MoveOneStep(Engine::Vector3 position);
    Engine::Task<> Rotate();
    // True when the walk ended and the customer went back to the pool.
    Engine::Task<bool> MoveRight();
    void OnReleased() override;

    // Designer fields.
    Engine::Transform* _bubbleTransform = nullptr;
    Engine::Animator* _animator = nullptr;

private:
    void AddBubble(const std::vector<BubbleProductUI>& productUi);
    Engine::Task<> Apply(ProductType type);
    // False when the opening was cut short.
    Engine::Task<bool> ShowBubbleShown();
    void BubbleOnChangedState(CustomerBubble::State state);

    std::vector<std::shared_ptr<Request>> _requests;
    Engine::Ref<CustomerBubble> _bubble;
    Engine::EventToken _bubbleState = 0;
    Location _location = Location::Center;
    bool _isStartTimer = false;
    bool _timerEverStarted = false;
    bool _paused = false;
    float _waitingTime = 0;
    Engine::Sequence _timer;
    Engine::Tween _showBubbleTween, _rotateTweener, _moveTweener, _moveTween;
};

}  // namespace Tablewise::Chef
