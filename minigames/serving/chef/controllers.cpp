/*
 * Runs a Chef level from loading to win or defeat. GameController checks the chosen option, passes
 * it to MechanicController::Init and, once the camera has moved in, starts the level.
 * MechanicController links the dough, jam, stove, tray and coffee machine to the customers and
 * passes the outcome back as Completed or Defeat. CustomerController queues the chains, brings
 * them to the counter one at a time and matches products to orders. Serving a chain's last
 * customer raises AllServed, which starts the next step, or ChainCompleted at the end. Init has to
 * come before RunLevel, since it creates the CustomerController.
 */
#include "minigames/serving/chef/controllers.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/cancellation.h"
#include "minigames/common/customers.h"
#include "minigames/common/mode_option.h"
#include "shell/config/game_mode_configs.h"
#include "shell/services/vibration_manager.h"
#include "shell/views/blocker_manager.h"

namespace Tablewise::Chef {

using Vorlane::HapticType;
using Vorlane::ObjectPool::Customers;

// ---- CustomerController -------------------------------------------------------------------------

CustomerController::CustomerController(std::vector<CustomerChain> data, std::vector<Engine::Transform*> slots,
                                       std::vector<BubbleProductUI> productUi, float waitingTime)
    : _slots(std::move(slots)), _data(std::move(data)) {
    BuildChains(productUi, waitingTime);
}

// Takes the customers of every chain from the pool before play begins and lines them up in rows:
// chain 0 at the counter, chain 1 one OffsetBetweenCharacters behind it, chain 2 two behind.
void CustomerController::BuildChains(const std::vector<BubbleProductUI>& productUi, float waitingTime) {
    for (std::size_t n = 0; n < _data.size(); ++n) {
        const auto& records = _data[n].Chains;
        std::vector<Engine::Ref<Customer>> chain;
        std::size_t k = records.size();
        int m = 0;
        for (const CustomerData& record : records) {
            Customer* customer = Customers::Get<Customer>(record.CustomerType);
            if (!customer) {
                Engine::Log::Error("[Chef.CustomerController] Customer is null");
                continue;
            }
            // A lone customer takes slot 0 in the centre; a pair takes slots 1 and 2. The counter
            // m rises when a customer has been placed, so one the pool could not supply leaves no
            // gap.
            std::size_t slot = k <= 1 ? 0 : static_cast<std::size_t>(m + 1);
            if (slot >= _slots.size()) {
                // The option's chains are checked against the slots when the level is built.
                Customers::Release(customer);
                continue;
            }
            Engine::Transform* t = customer->GetTransform();
            // A pooled figure may still carry the transform of its last use, so position and scale
            // are set afresh after it is attached.
            t->SetParent(_slots[slot], false);
            t->SetLocalPosition({0, 0, OffsetBetweenCharacters * static_cast<float>(n)});
            t->SetLocalScale({1, 1, 1});
            auto location = static_cast<Customer::Location>(std::min<std::size_t>(slot, 2));
            customer->Init(record.ProductTypes, location, productUi, waitingTime);
            chain.emplace_back(customer);
            ++m;
        }
        _customerQueue.push_back(std::move(chain));
    }
}

// Brings the next chain to the counter. The blocker stays up while the customers walk in, and
// their patience starts when all of them have arrived.
Engine::Task<> CustomerController::RunStep() {
    if (_customerQueue.empty()) co_return;
    // This copy of the flag outlives the controller. Reset sets it to false, so the check after
    // the wait can end the call before it touches members that may be gone.
    std::shared_ptr<bool> alive = _alive;
    Vorlane::UI::BlockerManager::Show();
    _blockerShown = true;
    _currentChain = std::move(_customerQueue.front());
    _customerQueue.pop_front();
    // Runs parallel to _currentChain, index for index; RemoveCustomer erases from both to keep it
    // so.
    _subscriptions.assign(_currentChain.size(), {});
    std::vector<Engine::Task<>> walks;
    for (std::size_t i = 0; i < _currentChain.size(); ++i) {
        Customer* customer = _currentChain[i].Get();
        if (!customer) continue;
        customer->SetPaused(_paused);
        // The first chain is built at the counter and does not walk. Later chains stand one row
        // back when their turn comes and walk to the slot's origin.
        if (_chainIndex >= 1) walks.push_back(customer->MoveOneStep({0, 0, 0}));
        _subscriptions[i].gone = customer->Gone += [this] { CustomerOnGone(); };
        _subscriptions[i].completed = customer->RequestCompleted +=
            [this](Customer* c) { CustomerOnRequestCompleted(c).Forget(); };
    }
    co_await Engine::WhenAll(std::move(walks));
    if (!*alive) co_return;
    for (auto& customer : _currentChain)
        if (Customer* c = customer.Get()) c->RunProgress();
    Vorlane::UI::BlockerManager::Hide();
    _blockerShown = false;
    // From the second chain on, the rows behind close up: as chain 1 has moved from one offset to
    // 0, chain 2 moves from two offsets to one. This waits until the blocker is down, so the
    // player can already serve.
    if (_chainIndex >= 1) co_await MoveCharacters();
}

Engine::Task<> CustomerController::MoveCharacters() {
    std::vector<Engine::Task<>> steps;
    for (auto& chain : _customerQueue)
        for (auto& customer : chain)
            if (Customer* c = customer.Get())
                steps.push_back(
                    c->MoveOneStep(c->LocalPosition() + Engine::Vector3(0, 0, -OffsetBetweenCharacters)));
    co_await Engine::WhenAll(std::move(steps));
}

// More than a lookup: it ticks off the chosen request and resets that customer's timer, so the
// caller has to hand the product over. Among those who want it, the one with the least time left
// gets it: with 20 and 12 left, the second. On a tie the earlier in the chain is chosen. Returns
// nullptr if nobody wants it.
Customer* CustomerController::GetCustomer(BaseProduct* product) {
    Customer* best = nullptr;
    std::shared_ptr<Request> bestRequest;
    float bestTime = std::numeric_limits<float>::max();
    for (auto& ref : _currentChain) {
        Customer* customer = ref.Get();
        if (!customer) continue;
        auto request = customer->GetRequest(product);
        if (request && bestTime > customer->TimeLeft()) {
            best = customer;
            bestRequest = request;
            bestTime = customer->TimeLeft();
        }
    }
    if (best) {
        bestRequest->SetIsDone(true);
        best->ResetTimer();
    }
    return best;
}

// Waiting chains get the paused state alone, as their patience has not started; the current
// chain's timers are stopped as well. The flag is kept so that RunStep can apply it to the chain
// it brings in.
void CustomerController::PauseTimers() {
    _paused = true;
    for (auto& chain : _customerQueue)
        for (auto& c : chain)
            if (Customer* customer = c.Get()) customer->SetPaused(true);
    for (auto& c : _currentChain)
        if (Customer* customer = c.Get()) {
            customer->SetPaused(true);
            customer->PauseTimers();
        }
}

void CustomerController::ResumeTimers() {
    _paused = false;
    for (auto& chain : _customerQueue)
        for (auto& c : chain)
            if (Customer* customer = c.Get()) customer->SetPaused(false);
    for (auto& c : _currentChain)
        if (Customer* customer = c.Get()) {
            customer->SetPaused(false);
            customer->ResumeTimers();
        }
}

void CustomerController::Clear() {
    for (auto& c : _currentChain)
        if (Customer* customer = c.Get()) customer->Clear();
}

// Handlers come off before a customer is released, since the pool can hand the figure out again
// and it would still call into this controller. Clearing the alive flag at the end stops RunStep
// and CustomerOnRequestCompleted from going on after a wait.
void CustomerController::Reset() {
    for (std::size_t i = 0; i < _currentChain.size(); ++i) {
        Customer* customer = _currentChain[i].Get();
        if (!customer) continue;
        customer->Gone -= _subscriptions[i].gone;
        customer->RequestCompleted -= _subscriptions[i].completed;
        Customers::Release(customer);
    }
    _currentChain.clear();
    _subscriptions.clear();
    AllServed.Clear();
    ChainCompleted.Clear();
    Gone.Clear();
    // A chain cut off while it walked in (the level skipped or unloaded) must not leave the shared
    // blocker up over whatever comes next.
    if (_blockerShown) Vorlane::UI::BlockerManager::Hide();
    _blockerShown = false;
    *_alive = false;
}

// Takes the customer out of the chain and off its events without releasing it, because it still
// has to turn and walk away or celebrate.
void CustomerController::RemoveCustomer(Customer* customer) {
    for (std::size_t i = 0; i < _currentChain.size(); ++i) {
        if (_currentChain[i].Get() != customer) continue;
        customer->Gone -= _subscriptions[i].gone;
        customer->RequestCompleted -= _subscriptions[i].completed;
        _currentChain.erase(_currentChain.begin() + static_cast<std::ptrdiff_t>(i));
        _subscriptions.erase(_subscriptions.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

// One customer running out of patience loses the level, and the whole chain reacts. Gone is raised
// first, and the chain is copied afterwards, so the loop is not disturbed if a reaction changes
// _currentChain.
void CustomerController::CustomerOnGone() {
    Gone();
    std::vector<Engine::Ref<Customer>> chain = _currentChain;
    for (auto& c : chain)
        if (Customer* customer = c.Get()) customer->OnGone();
}

// Has three endings. While others in the chain still wait, the served customer just leaves. The
// last of a chain leaves and calls in the next one. The last of the level stays and celebrates.
Engine::Task<> CustomerController::CustomerOnRequestCompleted(Customer* customer) {
    if (IsCompleteChain()) co_return;
    std::shared_ptr<bool> alive = _alive;
    // The customer may be destroyed while this call waits, so the reference is tested together
    // with the alive flag after the turn.
    Engine::Ref<Customer> self(customer);
    RemoveCustomer(customer);
    if (IsComplete()) {
        // Has to rise before AllServed is raised: the RunStep it starts reads the index to decide
        // whether its chain walks in.
        ++_chainIndex;
        if (!IsCompleteChain()) {
            co_await customer->Rotate();
            if (!*alive || !self) co_return;
            // Raised between the turn and the walk, so the next chain need not wait until this
            // customer has left.
            AllServed();
            co_await customer->MoveRight();
        } else {
            customer->PlayCompleteAnimation();
            ChainCompleted();
        }
    } else {
        co_await customer->Rotate();
        if (!*alive || !self) co_return;
        co_await customer->MoveRight();
    }
}

// ---- MechanicController -------------------------------------------------------------------------

void MechanicController::Init(const std::vector<CustomerChain>& customerChains,
                              const std::vector<BubbleProductUI>& productUi, float waitingTime) {
    // The tokens returned here are kept so that OnDestroy can take off exactly these handlers.
    if (_plateDough) _doughClick = _plateDough->Click += [this] { PlateDoughOnClick(); };
    if (_plateJam) _jamClick = _plateJam->Click += [this] { PlateJamOnClick(); };
    if (_gasStove) _gasStove->_mechanicController = this;
    if (_tray) _tray->_mechanicController = this;
    if (_coffeeMachine) _coffeeMachine->Init(this);
    // The slots built into the scene set the limit: three of them let pairs through.
    auto checked = CheckChains(customerChains, static_cast<int>(_castomerSlots.size()));
    _customerController =
        std::make_unique<CustomerController>(std::move(checked), _castomerSlots, productUi, waitingTime);
    _allServed = _customerController->AllServed += [this] { RunFirstStep().Forget(); };
    _chainCompleted = _customerController->ChainCompleted += [this] { Completed(); };
    _gone = _customerController->Gone += [this] { Defeat(); };
    _initialised = true;
}

// Serves every step, not just the first: RunLevel calls it for the opening chain and AllServed for
// each later one.
Engine::Task<> MechanicController::RunFirstStep() {
    // Bound to the hub: when the mode scene goes, the call ends where it waits.
    if (_customerController) co_await _customerController->RunStep();
}

void MechanicController::RunLevel() {
    if (_coffeeMachine) _coffeeMachine->Run();
    RunFirstStep().Forget();
}

// GetCustomer has already ticked off the request, so GiveProduct must follow. On false nothing has
// changed and the product stays with the caller.
bool MechanicController::TryPutCustomer(BaseProduct* product) {
    if (!_customerController) return false;
    Customer* customer = _customerController->GetCustomer(product);
    if (!customer) return false;
    customer->GiveProduct(product);
    VibrationManager::Vibrate(HapticType::Success);
    return true;
}

bool MechanicController::TryPutInPlate(BaseProduct* product) {
    VibrationManager::Vibrate(HapticType::LightImpact);
    return _tray && _tray->TrySet(product);
}

// A pancake has to stop cooking before it goes back to the Recycler, where the object may be
// reused.
void MechanicController::MoveToTrash(BaseProduct* product) {
    if (auto* pancake = dynamic_cast<Pancake*>(product)) pancake->StopCooking();
    VibrationManager::Vibrate(HapticType::MediumImpact);
    Vorlane::UI::Recycler::Release(product);
}

void MechanicController::PlateDoughOnClick() {
    if (_gasStove) _gasStove->Set();
}

// Jam goes on a pancake that lies on the tray without jam; one on the stove is not considered. If
// there is none, found is null, the cast gives null too, and the player feels a warning.
void MechanicController::PlateJamOnClick() {
    BaseProduct* found = _tray ? _tray->GetProduct([](BaseProduct* product) {
        auto* pancake = dynamic_cast<Pancake*>(product);
        return pancake && !pancake->IsJam();
    })
                               : nullptr;
    if (auto* pancake = dynamic_cast<Pancake*>(found)) {
        pancake->AddJam();
        VibrationManager::Vibrate(HapticType::LightImpact);
    } else {
        VibrationManager::Vibrate(HapticType::Warning);
    }
}

// Stops the stove and the machine and leaves the customers alone, so they can still play their
// reaction to a win or defeat.
void MechanicController::Clear() {
    if (_gasStove) _gasStove->Clear();
    if (_coffeeMachine) _coffeeMachine->Clear();
}

void MechanicController::SkipLevel() {
    Clear();
    if (_customerController) _customerController->Clear();
}

void MechanicController::PauseGamePlay() {
    if (_customerController) _customerController->PauseTimers();
}

void MechanicController::ResumeGamePlay() {
    if (_customerController) _customerController->ResumeTimers();
}

void MechanicController::OnDestroy() {
    // The click tokens exist only after Init, which does not run when Load refuses the level.
    if (_initialised) {
        if (_plateDough) _plateDough->Click -= _doughClick;
        if (_plateJam) _plateJam->Click -= _jamClick;
    }
    if (_customerController) {
        _customerController->AllServed -= _allServed;
        _customerController->ChainCompleted -= _chainCompleted;
        _customerController->Gone -= _gone;
        _customerController->Reset();
    }
    Completed.Clear();
    Defeat.Clear();
}

// ---- GameController -----------------------------------------------------------------------------

void GameController::OnCreate() {
    if (_wall) SetWallMaterial(_wall->SharedMaterial());
    Subscribe();
    SetInitialCameraValues();
}

void GameController::OnDestroy() {
    Unsubscribe();
}

// The flag keeps a second call from adding the handlers twice. Both handlers clear the counter
// before they report the result.
void GameController::Subscribe() {
    if (!_mechanicController || _subscribed) return;
    _completed = _mechanicController->Completed += [this] {
        _mechanicController->Clear();
        Complete();
    };
    _defeat = _mechanicController->Defeat += [this] {
        _mechanicController->Clear();
        OnDefeat();
    };
    _subscribed = true;
}

// Called by SkipLevel and again by OnDestroy; the flag makes the later call do nothing.
void GameController::Unsubscribe() {
    if (!_subscribed) return;
    _mechanicController->Completed -= _completed;
    _mechanicController->Defeat -= _defeat;
    _subscribed = false;
}

// Makes every check before Init, so a refused level leaves the hub untouched. The waiting time is
// tested as "not greater than 0", which turns away NaN as well as zero and negative values.
void GameController::Load(int optionIndex) {
    auto found = Minigames::ModeOption<ChefGameModeConfig>(GameMode, optionIndex, "Chef");
    if (!found) return RefuseLevel();
    if (!_mechanicController) return RefuseLevel("Chef", "the scene was built without its game");
    const ChefOptionConfig& option = *found;
    // Lost at once, or never ended.
    if (!(option._waitingTime > 0))
        return RefuseLevel("Chef", Engine::Format("a waiting time of {0} s in option {1}",
                                                  option._waitingTime, optionIndex));
    if (option.CustomersData.empty())
        return RefuseLevel("Chef", Engine::Format("option {0} has no customers", optionIndex));
    // An empty chain has nobody to complete an order, and a completed order is what brings on the
    // next chain.
    for (const auto& chain : option.CustomersData)
        if (chain.Chains.empty())
            return RefuseLevel("Chef", Engine::Format("an empty chain in option {0}", optionIndex));
    _mechanicController->Init(option.CustomersData, found.config->ProductsInBubble, option._waitingTime);
    SetWallTexture(option.WallTexture());
}

void GameController::OnLoaded() {
    Play().Forget();
}

// The machine and the customers start after the camera move, so no patience is lost while the view
// is still travelling.
Engine::Task<> GameController::Play() {
    co_await CameraMoveTo(1.5f);
    if (_mechanicController) _mechanicController->RunLevel();
}

Engine::Task<> GameController::SkipLevel() {
    // Comes first, so that nothing raised while the level is cleared can count as a win or defeat.
    Unsubscribe();
    if (_mechanicController) _mechanicController->SkipLevel();
    co_await BaseGameMode::SkipLevel();
}

void GameController::PauseGamePlay() {
    if (_mechanicController) _mechanicController->PauseGamePlay();
}

void GameController::ResumeGamePlay() {
    if (_mechanicController) _mechanicController->ResumeGamePlay();
}

}  // namespace Tablewise::Chef
