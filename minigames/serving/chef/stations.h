/*
 * Declares the stations and the records that tie each product to its place. Stove and tray work
 * alike: a list of entries joins a product, the spot it occupies and the token of its click
 * handler, and Remove undoes all three together. The coffee machine holds a single cup and
 * replaces it as soon as it is served. Products are held through Engine::Ref, so code checks the
 * result of Get() before using it.
 */
#pragma once
// The kitchen stations: the plates of dough and jam (buttons), the gas stove with its hotplates, the
// tray of plates and the coffee machine.
#include <functional>
#include <utility>
#include <vector>

#include "engine/tween/tween.h"
#include "minigames/serving/chef/products.h"
#include "ui/controls/base_button.h"

namespace Tablewise::Chef {

class MechanicController;

// The plate of dough: slides forward while pressed.
class MoveButton : public Vorlane::UI::BaseButton, public Vorlane::UI::IHoldable {
public:
    static constexpr float TimeAnimation = 0.1f;
    void OnCreate() override;
    void OnDestroy() override;
    void OnDown(Vorlane::UI::InputPoint point) override;
    void OnHold(Vorlane::UI::InputPoint point) override {}
    void OnRelease(Vorlane::UI::InputPoint point) override;

    float _offsetZ = 0.1f;

private:
    // Both depths are computed once in OnCreate, so a later change to _offsetZ has no effect on an
    // existing button.
    float _forwardPosition = 0, _backPosition = 0;
    Engine::Tween _tweener;
};

// The plate of jam: grows while pressed.
class ZoomButton : public Vorlane::UI::BaseButton, public Vorlane::UI::IHoldable {
public:
    static constexpr float TimeAnimation = 0.1f;
    void OnCreate() override;
    void OnDestroy() override;
    void OnDown(Vorlane::UI::InputPoint point) override;
    void OnHold(Vorlane::UI::InputPoint point) override {}
    void OnRelease(Vorlane::UI::InputPoint point) override;

    // Read at each press, unlike the offset of MoveButton, so it can be changed while the button
    // exists.
    float _scaleFactor = 1.15f;

private:
    Engine::Vector3 _initScale{1, 1, 1};
    Engine::Tween _tweener;
};

// One cooking place on the stove. It starts and stops the pancake's cooking but does not release
// it to the recycler.
class Hotplate : public Engine::Behaviour {
public:
    bool IsEmpty() const { return _isEmpty; }
    Pancake* Product() const { return _pancake.Get(); }
    void SetProduct(Pancake* pancake);
    void Remove();

    Engine::Transform* _container = nullptr;

private:
    Engine::Ref<Pancake> _pancake;
    // Kept apart from _pancake: the hotplate counts as taken until Remove is called, even if the
    // reference no longer yields a pancake.
    bool _isEmpty = true;
};

class GasStove : public Engine::Behaviour {
public:
    // A new pancake on the first free hotplate.
    void Set();
    void Clear();
    void OnDestroy() override;
    void ProductOnClick(BaseProduct* product);
    // Frees the hotplate and drops the click handler without releasing the pancake, which by then
    // belongs to the plate or the trash.
    void Remove(Pancake* pancake);
    int PancakeCount() const { return static_cast<int>(_pancakes.size()); }

    std::vector<Hotplate*> _hotplates;
    // Used without a null check when a cooked pancake is tapped, so it must be set before play
    // starts.
    MechanicController* _mechanicController = nullptr;

private:
    struct Entry {
        Engine::Ref<Pancake> pancake;
        Hotplate* hotplate;
        // Needed to take off this one handler while leaving other subscribers of the same product
        // in place.
        Engine::EventToken click;
    };
    std::vector<Entry> _pancakes;
};

// Holds one product and nothing more; the tray checks IsEmpty() before calling Set, which would
// otherwise overwrite the current product.
class Plate : public Vorlane::UI::Element {
public:
    bool IsEmpty() const { return _isEmpty; }
    BaseProduct* Product() const { return _baseProduct.Get(); }
    void Set(BaseProduct* product);
    void Clear() {
        _baseProduct = {};
        _isEmpty = true;
    }

    Engine::Transform* _container = nullptr;

private:
    Engine::Ref<BaseProduct> _baseProduct;
    bool _isEmpty = true;
};

// Stores finished products until a customer accepts them or repeated taps throw them away. The
// order of its list matters, because GetProduct returns the first match.
class Tray : public Engine::Behaviour {
public:
    bool TrySet(BaseProduct* product);
    BaseProduct* GetProduct(const std::function<bool(BaseProduct*)>& predicate) const;
    void ProductOnClick(BaseProduct* product);
    void Remove(BaseProduct* product);
    void OnDestroy() override;
    int ProductCount() const { return static_cast<int>(_products.size()); }

    std::vector<Plate*> _plates;
    MechanicController* _mechanicController = nullptr;

private:
    struct Entry {
        Engine::Ref<BaseProduct> product;
        Plate* plate;
        Engine::EventToken click;
    };
    // In the order a dictionary enumerates: a product stored after removals takes the place of the
    // entry removed last.
    std::vector<Entry> _products;
    // Positions of removed entries, the latest at the back. TrySet consumes them from the back and
    // appends a product only when none are left.
    std::vector<std::size_t> _freed;
};

class CoffeeMachine : public Engine::Behaviour {
public:
    static constexpr float LiquidRotateY = 3;

    void Init(MechanicController* mechanicController);
    void Run();
    void Clear();
    void OnDestroy() override;
    Coffee* Cup() const { return _coffee.Get(); }
    // Follows the liquid's swing, not the particle effect, so it never becomes true on a machine
    // without _liquid.
    bool IsPouring() const { return _liquidSequence.IsActive(); }

    Engine::Transform* _coffeeTransform = nullptr;
    Engine::ParticleSystem* _pouringFx = nullptr;
    Engine::Transform* _liquid = nullptr;

private:
    // Takes a cup from the recycler, places it and subscribes to it. Returns null when there is
    // none; storing the result in _coffee is left to the caller.
    Coffee* GetCoffee();
    void ShowMachineAnimation();
    void StopMachineAnimation();
    void CoffeeOnClick(BaseProduct* product);
    void CoffeeOnCooked(BaseProduct* product);

    MechanicController* _mechanicController = nullptr;
    Engine::Ref<Coffee> _coffee;
    // Belong to the cup now in _coffee and are replaced with each new one.
    Engine::EventToken _click, _cooked;
    Engine::Sequence _liquidSequence;
    Engine::Vector3 _initLiquidRotation{0, 0, 0};
};

}  // namespace Tablewise::Chef
