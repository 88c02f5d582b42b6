/*
 * Runs a customer's visit, from its speech bubble and patience countdown to serving and walking
 * off. Init builds the requests and a pooled bubble, and RunProgress opens the bubble and then
 * starts the countdown. The bubble's progress sequence is itself the patience timer: it drains the
 * bar, switches the mood that drives the animator, and raises Gone when it ends. A served product
 * plays its tick first, and RequestCompleted follows once no request is open. Bubbles, icons and
 * customers are all reused, so the OnReleased methods must undo whatever a visit changed.
 */
#include "minigames/serving/chef/customer.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tweens.h"
#include "minigames/common/customers.h"
#include "minigames/serving/chef/products.h"
#include "shell/widgets/progress_bars.h"

namespace Tablewise::Chef {

using Engine::Ease;
using Engine::Vector3;
using Vorlane::UI::Recycler;

// ---- BubbleProduct ------------------------------------------------------------------------------

void BubbleProduct::ResetIcons() {
    if (_icon) _icon->GetTransform()->SetLocalScale({1, 1, 1});
    if (_completeIcon) _completeIcon->GetTransform()->SetLocalScale({0, 0, 0});
}

void BubbleProduct::SetIcon(std::shared_ptr<Engine::Sprite> sprite) {
    if (_icon) _icon->SetSprite(std::move(sprite));
}

// Hides the product icon at once, then pops the tick to 1.15 and settles it at 1, half a second in
// all. Without a tick renderer the sequence stays empty.
Engine::Sequence BubbleProduct::ShowCompleteIcon() {
    auto sequence = Engine::Tweens::NewSequence();
    if (_icon) _icon->GetTransform()->SetLocalScale({0, 0, 0});
    if (_completeIcon) {
        Engine::Transform* t = _completeIcon->GetTransform();
        sequence.Append(Engine::Tweens::Scale(t, 1.15f, 0.3f).SetEase(Ease::OutCubic))
            .Append(Engine::Tweens::Scale(t, 1.0f, 0.2f).SetEase(Ease::InOutCubic));
    }
    sequence.SetTarget(this);
    return sequence;
}

// ---- CustomerBubble -----------------------------------------------------------------------------

float CustomerBubble::TailHeight() const {
    return _tail ? _tail->GetBounds().Size().y : 0.0f;
}

void CustomerBubble::SetTailY(float y) {
    if (!_tail) return;
    Vector3 p = _tail->GetTransform()->LocalPosition();
    _tail->GetTransform()->SetLocalPosition({p.x, y, p.z});
}

// Works out the tail's travel beside the bar, keeping half a tail off each end. A bar of maximum
// size 2 and a tail of height 0.2 give a start of 1.9 and an end of 0.1.
void CustomerBubble::OnCreate() {
    float tail = TailHeight();
    _tailEndPosition = tail * 0.5f;
    _tailStartPosition = (_progressBar ? _progressBar->MaxSize() : 0.0f) - tail * 0.5f;
    SetTailY(_tailStartPosition);
}

void CustomerBubble::Set(const std::vector<std::shared_ptr<Request>>& requests,
                         const std::vector<BubbleProductUI>& productUi) {
    if (requests.empty()) return;
    // The first icon is fetched before the loop because the layout needs its height; later ones
    // are fetched inside it.
    BubbleProduct* icon = Recycler::Get<BubbleProduct>();
    if (!icon) return;
    auto n = static_cast<float>(requests.size());
    float H = _progressBar ? _progressBar->Size().y : 0.0f;
    float h = icon->Size().y;
    // Spare height is halved into a gap. One icon of height 1 on a bar of height 3 gives a gap of
    // 1 and y = 1.5 - 0.5 - 1 = 0, the middle.
    float gap = (H - h * n) * 0.5f;
    float y = H * 0.5f - h * 0.5f - gap;
    std::map<ProductType, std::shared_ptr<Engine::Sprite>> sprites;
    // emplace keeps the first sprite when a product type is listed twice.
    for (const auto& ui : productUi) sprites.emplace(ui.ProductType, ui.Sprite);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (i > 0) icon = Recycler::Get<BubbleProduct>();
        // Requests left without an icon can still be served: UpdateStatus returns at once for
        // them.
        if (!icon) break;
        Engine::Transform* t = icon->GetTransform();
        t->SetParent(_productsTransform ? _productsTransform : GetTransform(), false);
        t->SetLocalPosition({0, y, 0});
        t->SetLocalScale({1, 1, 1});
        t->SetLocalEulerAngles({0, 0, 0});
        ProductType type = requests[i]->ProductType;
        if (auto it = sprites.find(type); it != sprites.end()) icon->SetIcon(it->second);
        // The type is the key by which UpdateStatus, GetProductPosition and OnReleased find the
        // icon again.
        _products[type] = icon;
        y = y - gap - icon->Size().y;
    }
    if (_progressBar) _progressBar->SetValue(1);
}

// Refills the bar, then drains it to MinValueProgress while the tail slides down in the same time.
// The caller keeps the returned sequence to pause, kill or await its end.
Engine::Sequence CustomerBubble::StartProgress(float duration) {
    ResetProgress();
    auto sequence = Engine::Tweens::NewSequence();
    if (_progressBar) {
        sequence.Append(Engine::Tweens::To([this] { return _progressBar->Value(); },
                                           [this](float v) { _progressBar->SetValue(v); }, MinValueProgress,
                                           duration));
    }
    if (_tail) sequence.Join(Engine::Tweens::LocalMoveY(_tail->GetTransform(), _tailEndPosition, duration));
    sequence.SetTarget(this).OnUpdate([this] {
        if (!_progressBar) return;
        float v = _progressBar->Value();
        // Above 0.6 the mood stays Happy, and at exactly 0.25 it stays as it was. Running this on
        // every update is cheap because ChangeState ignores a repeated state.
        if (v > 0.25f && v <= 0.6f)
            ChangeState(State::Calm);
        else if (v < 0.25f)
            ChangeState(State::Evil);
    });
    return sequence;
}

void CustomerBubble::ResetProgress() {
    if (_progressBar) _progressBar->SetValue(1);
    SetTailY(_tailStartPosition);
    ChangeState(State::Happy);
}

// Swaps the bar and tail sprites and tells listeners, but only on a real change. A new bubble
// already counts as Happy, so its first reset leaves the scene's own sprites in place.
void CustomerBubble::ChangeState(State state) {
    if (state == _currentState) return;
    const std::shared_ptr<Engine::Sprite>* bar = &_greenProgress;
    const std::shared_ptr<Engine::Sprite>* tail = &_greenTailColor;
    if (state == State::Calm) {
        bar = &_orangeProgress;
        tail = &_orangeTailColor;
    } else if (state == State::Evil) {
        bar = &_redProgress;
        tail = &_redTailColor;
    }
    if (_progressBar) {
        if (Engine::SpriteRenderer* sprite = _progressBar->ProgressSprite.Get()) {
            // The drawn size is the bar's value: keep it across the change of sprite.
            Engine::Vector2 size = sprite->Size();
            sprite->SetSprite(*bar);
            sprite->SetSize(size);
        }
    }
    if (_tail) _tail->SetSprite(*tail);
    // Stored before the event fires, so a listener that asks CurrentState gets the new mood.
    _currentState = state;
    ChangedState(state);
}

Engine::Task<> CustomerBubble::UpdateStatus(ProductType type) {
    auto it = _products.find(type);
    if (it == _products.end()) co_return;
    // Kept in a member so that OnReleased can kill a tick that is still playing.
    _completedSequence = it->second->ShowCompleteIcon();
    co_await _completedSequence;
}

Vector3 CustomerBubble::GetProductPosition(ProductType type) const {
    auto it = _products.find(type);
    // A type with no icon yields the origin, not an error.
    return it == _products.end() ? Vector3(0, 0, 0) : it->second->Position();
}

Engine::Tween CustomerBubble::Show() {
    return Engine::Tweens::Scale(GetTransform(), Vector3(1, 1, 1), 0.35f).SetEase(Ease::InOutQuint);
}

Engine::Tween CustomerBubble::Hide() {
    return Engine::Tweens::Scale(GetTransform(), Vector3(0, 0, 0), 0.35f).SetEase(Ease::InOutQuint);
}

void CustomerBubble::OnReleased() {
    for (auto& [type, icon] : _products) Recycler::Release(icon);
    _products.clear();
    // May raise ChangedState when the mood was not Happy, so a listener that must not hear this
    // has to detach before the release, as Customer does.
    ResetProgress();
    SetTailY(_tailStartPosition);
    _completedSequence.Kill();
    ChangedState.Clear();
}

// ---- Customer -----------------------------------------------------------------------------------

bool Customer::IsDone() const {
    return std::all_of(_requests.begin(), _requests.end(), [](const auto& r) { return r->IsDone(); });
}

// With a waiting time of 20 and 5 elapsed this gives 15. Once a timer has been started, an
// inactive one reports the full 20 until the customer is released.
float Customer::TimeLeft() const {
    if (!_timer.IsActive()) return _isStartTimer || _timerEverStarted ? _waitingTime : 0.0f;
    return _waitingTime - _timer.Elapsed(true);
}

void Customer::Init(const std::vector<ProductType>& productTypes, Location location,
                    const std::vector<BubbleProductUI>& productUi, float waitingTime) {
    _waitingTime = waitingTime;
    // Appends to the list, so it relies on OnReleased having emptied it. The requests must exist
    // before AddBubble, which lays out one icon for each.
    for (ProductType type : productTypes) _requests.push_back(std::make_shared<Request>(type));
    _location = location;
    AddBubble(productUi);
}

void Customer::AddBubble(const std::vector<BubbleProductUI>& productUi) {
    CustomerBubble* bubble = Recycler::Get<CustomerBubble>();
    if (!bubble) return;
    _bubble = Engine::Ref<CustomerBubble>(bubble);
    Engine::Transform* t = bubble->GetTransform();
    t->SetParent(_bubbleTransform ? _bubbleTransform : GetTransform(), false);
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalEulerAngles({0, 0, 0});
    bubble->Set(_requests, productUi);
    // Starts closed; Show scales it up later.
    t->SetLocalScale({0, 0, 0});
    _bubbleState = bubble->ChangedState +=
        [this](CustomerBubble::State state) { BubbleOnChangedState(state); };
}

// Finds the first open request of the product's type. It gives null unless the timer is flagged as
// started, so nothing is accepted before the bubble has opened or after StopTimer. With two
// requests of one type, the second is found once the first is done.
std::shared_ptr<Request> Customer::GetRequest(const BaseProduct* product) const {
    if (!_isStartTimer) return nullptr;
    for (const auto& request : _requests)
        if (!request->IsDone() && request->ProductType == product->Type()) return request;
    return nullptr;
}

// Sends the product to its icon and applies it when GiveAway calls back. Neither this nor Apply
// marks a request done: SetIsDone has to be called elsewhere, or RequestCompleted never fires.
void Customer::GiveProduct(BaseProduct* product) {
    ProductType type = product->Type();
    CustomerBubble* bubble = _bubble.Get();
    Vector3 position = bubble ? bubble->GetProductPosition(type) : Vector3(0, 0, 0);
    // The callback can run after the customer is destroyed, so it holds a Ref instead of this.
    Engine::Ref<Customer> self(this);
    product->GiveAway(position, [self, type] {
        if (Customer* customer = self.Get()) customer->Apply(type).Forget();
    });
}

Engine::Task<> Customer::Apply(ProductType type) {
    // Waits for the tick to finish, so the customer doesn't react before the player has seen it.
    if (CustomerBubble* bubble = _bubble.Get()) co_await bubble->UpdateStatus(type);
    if (IsDone()) {
        if (_animator) _animator->SetBool("UnHappy", false);
        RequestCompleted(this);
    }
}

void Customer::RunProgress() {
    // The customer is passed as a parameter because a coroutine copies its parameters into its own
    // frame. A capture would live in the temporary lambda, which is gone before the coroutine
    // resumes.
    [](Customer* self) -> Engine::Task<> {
        bool shown = co_await self->ShowBubbleShown();
        // A bubble hidden again while it opened (the customer was cleared or turned away) starts no
        // patience timer.
        if (shown) self->StartTimer();
    }(this)
                              .Forget();
}

Engine::Task<bool> Customer::ShowBubbleShown() {
    // Stops a running hide or show first, so two tweens never fight over the bubble's scale.
    _showBubbleTween.Kill();
    CustomerBubble* bubble = _bubble.Get();
    // A missing bubble counts as shown, so StartTimer still runs and the customer can be served.
    if (!bubble) co_return true;
    _showBubbleTween = bubble->Show();
    bool completed = co_await _showBubbleTween;
    co_return completed;
}

Engine::Task<> Customer::ShowBubble() {
    co_await ShowBubbleShown();
}

void Customer::HideBubble() {
    // Killing an opening tween makes the wait in ShowBubbleShown return false, which keeps
    // RunProgress from starting the timer.
    _showBubbleTween.Kill();
    if (CustomerBubble* bubble = _bubble.Get()) _showBubbleTween = bubble->Hide();
}

void Customer::StartTimer() {
    // Set before the bubble check: a customer without a bubble accepts products but has no
    // countdown and never raises Gone here.
    _isStartTimer = true;
    _timerEverStarted = true;
    CustomerBubble* bubble = _bubble.Get();
    if (!bubble) return;
    _timer = bubble->StartProgress(_waitingTime);
    _timer.OnComplete([this] { Gone(); });
    if (_paused) _timer.Pause();
}

// Clearing the flag also closes the customer to products, since GetRequest tests it.
void Customer::StopTimer() {
    _isStartTimer = false;
    _timer.Kill(false);
}

// Restarts with full patience, unless everything has been served, in which case the timer stays
// stopped.
void Customer::ResetTimer() {
    StopTimer();
    if (!IsDone()) StartTimer();
}

void Customer::Clear() {
    StopTimer();
    HideBubble();
}

void Customer::OnGone() {
    Clear();
    // Stopping the timer leaves the bubble's mood unchanged, so the animator flag has to be
    // cleared here.
    if (_animator) _animator->SetBool("UnHappy", false);
}

void Customer::PlayCompleteAnimation() {
    Clear();
    if (_animator) _animator->SetTrigger("Happy");
}

// Touches only a timer that exists now. SetPaused covers those started later, so a full pause
// needs both; likewise ResumeTimers leaves _paused as it is.
void Customer::PauseTimers() {
    if (_timer.IsActive()) _timer.Pause();
}

void Customer::ResumeTimers() {
    if (_timer.IsActive()) _timer.Play();
}

Engine::Task<> Customer::MoveOneStep(Vector3 position) {
    if (_animator) _animator->SetTrigger("Step");
    _moveTweener = Engine::Tweens::LocalMove(GetTransform(), position, 1.09f);
    co_await _moveTweener;
}

Engine::Task<> Customer::Rotate() {
    StopTimer();
    HideBubble();
    Vector3 euler = GetTransform()->LocalEulerAngles();
    // Left turns to 90 degrees; Center and Right both turn to -90.
    float y = _location == Location::Left ? 90.0f : -90.0f;
    _rotateTweener = Engine::Tweens::LocalRotate(GetTransform(), {euler.x, y, euler.z}, 1.03f);
    co_await _rotateTweener;
}

// Walks off sideways and returns the customer to its pool. Despite the name, the direction follows
// the location: Left ends at x = -1.8, the others at 1.8. After a true result the caller must not
// go on using the customer, which may be handed out again.
Engine::Task<bool> Customer::MoveRight() {
    // The string has to match the animator's parameter as spelled; OnReleased uses the same one.
    if (_animator) _animator->SetFloat("Spped", 1);
    float x = _location == Location::Left ? -EndPositionX : EndPositionX;
    _moveTweener = Engine::Tweens::LocalMoveX(GetTransform(), x, 2.0f).SetEase(Ease::InSine);
    bool arrived = co_await _moveTweener;
    // Killed with its target (the scene is going) or by a release: nothing is left to hand back.
    if (!arrived || !IsAlive()) co_return false;
    Vorlane::ObjectPool::Customers::Release(this);
    co_return true;
}

void Customer::BubbleOnChangedState(CustomerBubble::State state) {
    // Calm and Evil both count as unhappy.
    if (_animator) _animator->SetBool("UnHappy", state != CustomerBubble::State::Happy);
}

void Customer::OnReleased() {
    _showBubbleTween.Kill();
    if (CustomerBubble* bubble = _bubble.Get()) {
        // Detached before the release, because the bubble resets its mood there and would
        // otherwise call back into this customer.
        bubble->ChangedState -= _bubbleState;
        Recycler::Release(bubble);
    }
    _bubble = {};
    _requests.clear();
    StopTimer();
    // Makes TimeLeft report 0 again for the next visit.
    _timerEverStarted = false;
    _paused = false;
    _moveTween.Kill();
    _rotateTweener.Kill();
    _moveTweener.Kill();
    // Undoes the turn made by Rotate, so a reused customer faces forward.
    GetTransform()->SetLocalEulerAngles({0, 0, 0});
    if (_animator) {
        _animator->SetFloat("Spped", 0);
        _animator->SetBool("UnHappy", false);
    }
    // Drops the old listeners, so the next user of this pooled customer doesn't trigger them.
    Gone.Clear();
    RequestCompleted.Clear();
}

}  // namespace Tablewise::Chef
