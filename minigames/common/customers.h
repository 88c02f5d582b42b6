#pragma once
// The customers the serving modes share: their kinds, their keyed pool ("ObjectPool/Customers") and
// the figures they are built as. A mode's template builds the figure and adds its own customer
// component to it.
#include <cstdint>
#include <memory>

#include "core/pools/pool.h"
#include "engine/core/game_object.h"
#include "minigames/common/figure.h"

namespace Tablewise::Minigames {

// The serving modes use the first four figures; CustomerCheckout is the cashier's.
enum class CustomerType : std::int32_t {
    Customer1 = 0,
    Customer2 = 1,
    Customer3 = 2,
    Customer4 = 3,
    CustomerCheckout = 4
};

// Hair, clothes and height of each of the four figures; Customer1's for any other kind.
const FigureLook& CustomerLook(CustomerType type);

// "Idle", "Step" (a trigger, back to Idle when its clip ends), "Walk" (while "Spped" > 0.5), "Happy"
// (a trigger) and "Sad" (while "UnHappy" holds).
std::shared_ptr<Engine::AnimatorController> CustomerAnimator();

struct CustomerFigure {
    Engine::GameObject* root = nullptr;
    Engine::Animator* animator = nullptr;
    // Above the head and a little towards the counter: where a speech bubble stands.
    Engine::Transform* bubbleAnchor = nullptr;
};

// A standing customer named "Customer<n>" under `parent`, moved by its animator's states.
CustomerFigure BuildCustomerFigure(Engine::Transform* parent, CustomerType type);

// Files the pool's start-up hook once per engine start (the pool reads its asset then).
void RegisterCustomersPool();

}  // namespace Tablewise::Minigames

namespace Vorlane::ObjectPool {

struct CustomersItem : PoolItem<Tablewise::Minigames::CustomerType> {};
class CustomersComponent : public PoolableComponent<Tablewise::Minigames::CustomerType> {};
class Customers
    : public Pool<Customers, CustomersItem, CustomersComponent, Tablewise::Minigames::CustomerType> {};

}  // namespace Vorlane::ObjectPool
