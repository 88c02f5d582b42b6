/*
 * Declares the serving flow in three layers. CustomerController keeps the chains of customers,
 * MechanicController owns it and takes products and clicks from the stations, and GameController
 * is the game mode holding a pointer to that mechanic. Run, pause, resume, skip and clear calls go
 * down through the layers. Results come back up as events, and each upper layer keeps tokens for
 * what it listens to: AllServed, ChainCompleted and Gone in the mechanic, Completed and Defeat in
 * the mode.
 */
#pragma once
// Chef's level flow: the chains of customers, the hub that wires the stations to them, and the mode
// controller the game shell drives.
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/runtime/task.h"
#include "minigames/serving/chef/chef_config.h"
#include "minigames/serving/chef/customer.h"
#include "minigames/serving/chef/stations.h"
#include "shell/modes/base_game_mode.h"

namespace Engine {
class MeshRenderer;
}

namespace Tablewise::Chef {

class CustomerController {
public:
    static constexpr float OffsetBetweenCharacters = 0.7f;

    Engine::Event<> AllServed;
    Engine::Event<> ChainCompleted;
    Engine::Event<> Gone;

    CustomerController(std::vector<CustomerChain> data, std::vector<Engine::Transform*> slots,
                       std::vector<BubbleProductUI> productUi, float waitingTime);

    // The cast keeps the comparison signed. With two chains in _data this turns true at index 2,
    // and with empty data it is true from the start.
    bool IsCompleteChain() const { return _chainIndex >= static_cast<int>(_data.size()); }
    // Looks only at the current chain, so it is also true before any chain has been made current.
    // Read it together with IsCompleteChain to tell a finished chain from a finished level.
    bool IsComplete() const { return _currentChain.empty(); }
    int ChainIndex() const { return _chainIndex; }
    bool IsPaused() const { return _paused; }
    const std::vector<Engine::Ref<Customer>>& CurrentChain() const { return _currentChain; }
    const std::deque<std::vector<Engine::Ref<Customer>>>& Queue() const { return _customerQueue; }

    Engine::Task<> RunStep();
    Engine::Task<> MoveCharacters();
    Customer* GetCustomer(BaseProduct* product);
    void PauseTimers();
    void ResumeTimers();
    void Clear();
    void Reset();

private:
    void BuildChains(const std::vector<BubbleProductUI>& productUi, float waitingTime);
    void CustomerOnGone();
    Engine::Task<> CustomerOnRequestCompleted(Customer* customer);
    void RemoveCustomer(Customer* customer);

    struct Subscriptions {
        Engine::EventToken gone = 0, completed = 0;
    };

    std::vector<Engine::Transform*> _slots;
    // Customers are held as Ref here and in _currentChain; test Get() before use, since a customer
    // can be destroyed with its scene while still listed.
    std::deque<std::vector<Engine::Ref<Customer>>> _customerQueue;
    std::vector<Engine::Ref<Customer>> _currentChain;
    // Add and remove entries at the same index as in _currentChain, or a customer would be
    // detached with another one's tokens.
    std::vector<Subscriptions> _subscriptions;  // parallel to _currentChain
    std::vector<CustomerChain> _data;
    int _chainIndex = 0;
    bool _paused = false;
    bool _blockerShown = false;
    // Flows still under way check it before they touch the controller again.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Sole owner of the CustomerController; the stations and slots below are plain pointers into the
// scene and are not owned.
class MechanicController : public Engine::Behaviour {
public:
    Engine::Event<> Completed;
    Engine::Event<> Defeat;

    void Init(const std::vector<CustomerChain>& customerChains, const std::vector<BubbleProductUI>& productUi,
              float waitingTime);
    void RunLevel();
    bool TryPutCustomer(BaseProduct* product);
    bool TryPutInPlate(BaseProduct* product);
    void MoveToTrash(BaseProduct* product);
    void Clear();
    void SkipLevel();
    void PauseGamePlay();
    void ResumeGamePlay();
    // Null while no controller is held. The pointer is borrowed and dies with the controller, so
    // don't keep it across a replacement.
    CustomerController* Customers() const { return _customerController.get(); }
    void OnDestroy() override;

    // Designer fields.
    MoveButton* _plateDough = nullptr;
    ZoomButton* _plateJam = nullptr;
    GasStove* _gasStove = nullptr;
    Tray* _tray = nullptr;
    CoffeeMachine* _coffeeMachine = nullptr;
    std::vector<Engine::Transform*> _castomerSlots;

private:
    void PlateDoughOnClick();
    void PlateJamOnClick();
    Engine::Task<> RunFirstStep();

    std::unique_ptr<CustomerController> _customerController;
    // One token per subscription, needed to detach that handler later.
    Engine::EventToken _doughClick = 0, _jamClick = 0, _allServed = 0, _chainCompleted = 0, _gone = 0;
    bool _initialised = false;
};

class GameController : public Tablewise::BaseGameMode {
public:
    GameController() : BaseGameMode(Tablewise::GameModes::Chef) {}

    void OnCreate() override;
    void OnDestroy() override;
    void Load(int optionIndex) override;
    void OnLoaded() override;
    Engine::Task<> SkipLevel() override;
    void PauseGamePlay() override;
    void ResumeGamePlay() override;
    MechanicController* Mechanics() const { return _mechanicController; }

    // Null by default, and Mechanics() hands it out unchecked, so callers must test it.
    MechanicController* _mechanicController = nullptr;
    // Drawn with the scene's own wall material, whose texture an option may replace.
    Engine::MeshRenderer* _wall = nullptr;

protected:
    Engine::Vector3 CameraPositionOffset() const override { return {0, 0.5f, 0}; }
    float CameraZoom() const override { return 0.1f; }

private:
    Engine::Task<> Play();
    void Subscribe();
    void Unsubscribe();

    Engine::EventToken _completed = 0, _defeat = 0;
    bool _subscribed = false;
};

}  // namespace Tablewise::Chef
