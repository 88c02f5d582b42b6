/*
 * Moves products between the stations and reacts to taps on them. The stove takes pancakes from
 * the recycler and cooks them at once, the tray holds finished products, and the coffee machine
 * keeps one cup brewing or waiting. Each station subscribes to its product's Click and asks the
 * MechanicController where the product may go; only when that succeeds does it give up its own
 * hold. Subscriptions are removed by token at that point, so that a later tap no longer reaches
 * the old station.
 */
#include "minigames/serving/chef/stations.h"

#include "engine/render/particle_system.h"
#include "engine/tween/tweens.h"
#include "minigames/serving/chef/controllers.h"
#include "shell/services/vibration_manager.h"

namespace Tablewise::Chef {

using Engine::Ease;
using Vorlane::HapticType;
using Vorlane::UI::Recycler;

namespace {
// Centres the child on the container at unit scale, whatever scale it had before. Its local
// rotation is left alone.
void PlaceIn(Engine::Transform* child, Engine::Transform* container) {
    child->SetParent(container, false);
    child->SetLocalPosition({0, 0, 0});
    child->SetLocalScale({1, 1, 1});
}
}  // namespace

// ---- Plates of dough and jam --------------------------------------------------------------------

void MoveButton::OnCreate() {
    // The authored depth is the resting position. With z at 0.5 and the default offset of 0.1, a
    // press slides the button to 0.6.
    _backPosition = LocalPosition().z;
    _forwardPosition = _backPosition + _offsetZ;
}

void MoveButton::OnDown(Vorlane::UI::InputPoint) {
    if (!Enabled()) return;
    _tweener.Kill();
    _tweener =
        Engine::Tweens::LocalMoveZ(GetTransform(), _forwardPosition, TimeAnimation).SetEase(Ease::InQuad);
}

void MoveButton::OnRelease(Vorlane::UI::InputPoint) {
    if (!Enabled()) return;
    _tweener.Kill();
    _tweener = Engine::Tweens::LocalMoveZ(GetTransform(), _backPosition, TimeAnimation).SetEase(Ease::InQuad);
}

void MoveButton::OnDestroy() {
    _tweener.Kill(true);
    // x and y are kept as they are, since this button animates z alone.
    Engine::Vector3 p = LocalPosition();
    SetLocalPosition({p.x, p.y, _backPosition});
}

void ZoomButton::OnCreate() {
    _initScale = Scale();
}

void ZoomButton::OnDown(Vorlane::UI::InputPoint) {
    if (!Enabled()) return;
    _tweener.Kill();
    // Scales from the stored resting size instead of the current one, so quick repeated presses do
    // not add up: a scale of 1 goes to 1.15 each time.
    _tweener =
        Engine::Tweens::Scale(GetTransform(), _initScale * _scaleFactor, TimeAnimation).SetEase(Ease::InQuad);
}

void ZoomButton::OnRelease(Vorlane::UI::InputPoint) {
    if (!Enabled()) return;
    _tweener.Kill();
    _tweener = Engine::Tweens::Scale(GetTransform(), _initScale, TimeAnimation).SetEase(Ease::InQuad);
}

void ZoomButton::OnDestroy() {
    _tweener.Kill(true);
    SetScale(_initScale);
}

// ---- Stove --------------------------------------------------------------------------------------

void Hotplate::SetProduct(Pancake* pancake) {
    _isEmpty = false;
    _pancake = Engine::Ref<Pancake>(pancake);
    PlaceIn(pancake->GetTransform(), _container ? _container : GetTransform());
    pancake->Cook();
}

void Hotplate::Remove() {
    // Stops the coroutine and the clock before the reference is dropped; otherwise the pancake
    // would go on to burn after leaving the stove.
    if (Pancake* pancake = _pancake.Get()) pancake->StopCooking();
    _isEmpty = true;
    _pancake = {};
}

// Hotplates fill in list order. With none free the player feels a warning vibration and nothing is
// created; if the recycler gives no pancake, the chosen hotplate stays empty.
void GasStove::Set() {
    Hotplate* free = nullptr;
    for (Hotplate* hotplate : _hotplates)
        if (hotplate->IsEmpty()) {
            free = hotplate;
            break;
        }
    if (!free) {
        VibrationManager::Vibrate(HapticType::Warning);
        return;
    }
    Pancake* pancake = Recycler::Get<Pancake>();
    if (!pancake) return;
    Engine::EventToken click = pancake->Click += [this](BaseProduct* product) { ProductOnClick(product); };
    free->SetProduct(pancake);
    _pancakes.push_back({Engine::Ref<Pancake>(pancake), free, click});
    VibrationManager::Vibrate(HapticType::LightImpact);
}

void GasStove::ProductOnClick(BaseProduct* product) {
    auto* pancake = dynamic_cast<Pancake*>(product);
    // Taps on raw dough end here, so a pancake cannot be taken off early.
    if (!pancake || !pancake->IsCooked()) return;
    if (pancake->IsBurn()) {
        // The stove lets go first, so its hotplate is free and its click handler gone before the
        // pancake is handed to the trash.
        Remove(pancake);
        _mechanicController->MoveToTrash(pancake);
        return;
    }
    // When no plate accepts the pancake it stays on the hotplate and keeps heading for burning.
    // Remove does not move the pancake itself, so calling it after the plate has taken over leaves
    // it in its new place.
    if (_mechanicController->TryPutInPlate(pancake)) Remove(pancake);
}

void GasStove::Remove(Pancake* pancake) {
    for (auto it = _pancakes.begin(); it != _pancakes.end(); ++it) {
        if (it->pancake.Get() != pancake) continue;
        it->hotplate->Remove();
        pancake->Click -= it->click;
        // Erasing invalidates the iterator, hence the immediate return. A pancake that is not
        // listed is ignored.
        _pancakes.erase(it);
        return;
    }
}

// Halts cooking but leaves the pancakes on their hotplates and in the list; OnDestroy is what
// hands them back.
void GasStove::Clear() {
    for (auto& entry : _pancakes)
        if (Pancake* pancake = entry.pancake.Get()) pancake->StopCooking();
}

void GasStove::OnDestroy() {
    for (auto& entry : _pancakes)
        if (Pancake* pancake = entry.pancake.Get()) {
            pancake->Click -= entry.click;
            Recycler::Release(pancake);
        }
    _pancakes.clear();
}

// ---- Tray ---------------------------------------------------------------------------------------

void Plate::Set(BaseProduct* product) {
    _baseProduct = Engine::Ref<BaseProduct>(product);
    PlaceIn(product->GetTransform(), _container ? _container : GetTransform());
    _isEmpty = false;
}

// Returns false and leaves the product untouched when all plates are taken, so the caller can keep
// it where it is.
bool Tray::TrySet(BaseProduct* product) {
    Plate* free = nullptr;
    for (Plate* plate : _plates)
        if (plate->IsEmpty()) {
            free = plate;
            break;
        }
    if (!free) return false;
    free->Set(product);
    Engine::EventToken click = product->Click += [this](BaseProduct* p) { ProductOnClick(p); };
    Entry entry{Engine::Ref<BaseProduct>(product), free, click};
    // Each insertion undoes the latest recorded removal, so the index cannot exceed the list's
    // size. From A, B, C, removing A and then B records 0 and 0; adding D gives D, C and adding E
    // gives E, D, C.
    if (!_freed.empty()) {
        std::size_t slot = _freed.back();
        _freed.pop_back();
        _products.insert(_products.begin() + static_cast<std::ptrdiff_t>(slot), entry);
    } else {
        _products.push_back(entry);
    }
    return true;
}

// The first match in list order wins, so when two products satisfy the predicate the order kept by
// TrySet decides which is returned.
BaseProduct* Tray::GetProduct(const std::function<bool(BaseProduct*)>& predicate) const {
    for (const Entry& entry : _products) {
        BaseProduct* product = entry.product.Get();
        if (product && !entry.plate->IsEmpty() && predicate(product)) return product;
    }
    return nullptr;
}

// A customer is tried on each tap. If none takes the product, the third counted tap throws it
// away. Taps made on the stove after cooking count as well: a pancake that arrives with a count of
// 1 goes to the trash on its second refused tap here.
void Tray::ProductOnClick(BaseProduct* product) {
    if (_mechanicController->TryPutCustomer(product)) {
        Remove(product);
    } else if (product->CountClick() > 2) {
        Remove(product);
        _mechanicController->MoveToTrash(product);
    }
}

void Tray::Remove(BaseProduct* product) {
    for (std::size_t i = 0; i < _products.size(); ++i) {
        Entry& entry = _products[i];
        if (entry.product.Get() != product) continue;
        entry.plate->Clear();
        product->Click -= entry.click;
        _products.erase(_products.begin() + static_cast<std::ptrdiff_t>(i));
        // The index is the position at the time of this removal, which is why TrySet must take
        // these back in reverse order.
        _freed.push_back(i);
        return;
    }
}

void Tray::OnDestroy() {
    for (auto& entry : _products)
        if (BaseProduct* product = entry.product.Get()) {
            product->Click -= entry.click;
            Recycler::Release(product);
        }
    _products.clear();
    // The recorded positions refer to the list just emptied and would point past its end.
    _freed.clear();
}

// ---- Coffee machine -----------------------------------------------------------------------------

void CoffeeMachine::Init(MechanicController* mechanicController) {
    _mechanicController = mechanicController;
    _coffee = Engine::Ref<Coffee>(GetCoffee());
    if (_liquid) _initLiquidRotation = _liquid->LocalEulerAngles();
}

Coffee* CoffeeMachine::GetCoffee() {
    Coffee* coffee = Recycler::Get<Coffee>();
    if (!coffee) return nullptr;
    Engine::Transform* t = coffee->GetTransform();
    t->SetParent(_coffeeTransform ? _coffeeTransform : GetTransform(), false);
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalEulerAngles({0, 0, 0});
    t->SetLocalScale({1, 1, 1});
    // Overwrites the tokens of the previous cup, so that cup must be unsubscribed before this is
    // called.
    _click = coffee->Click += [this](BaseProduct* p) { CoffeeOnClick(p); };
    _cooked = coffee->Cooked += [this](BaseProduct* p) { CoffeeOnCooked(p); };
    return coffee;
}

void CoffeeMachine::Run() {
    ShowMachineAnimation();
    if (Coffee* coffee = _coffee.Get()) coffee->Cook();
}

void CoffeeMachine::ShowMachineAnimation() {
    _liquidSequence.Kill();
    if (_pouringFx) _pouringFx->Play();
    if (!_liquid) return;
    // The swing starts from rest even if the previous one was cut off halfway, so the tilt does
    // not build up from run to run.
    _liquid->SetLocalEulerAngles(_initLiquidRotation);
    Engine::Vector3 turned{_initLiquidRotation.x, LiquidRotateY, _initLiquidRotation.z};
    _liquidSequence = Engine::Tweens::NewSequence();
    _liquidSequence.Append(Engine::Tweens::LocalRotate(_liquid, turned, 0.35f))
        .SetEase(Ease::OutFlash)
        .SetLoops(-1, Engine::LoopType::Yoyo)
        .SetTarget(_liquid);
}

void CoffeeMachine::StopMachineAnimation() {
    _liquidSequence.Kill();
    if (_liquid) _liquid->SetLocalEulerAngles(_initLiquidRotation);
    if (_pouringFx) _pouringFx->Stop();
}

void CoffeeMachine::CoffeeOnCooked(BaseProduct*) {
    StopMachineAnimation();
}

void CoffeeMachine::CoffeeOnClick(BaseProduct* product) {
    // The cooked test comes first, so a half-brewed cup is never offered to a customer. If nobody
    // wants the coffee, the cup stays and can be tapped again.
    if (!product->IsCooked() || !_mechanicController->TryPutCustomer(product)) return;
    // The cup that flies away keeps its own subscriptions no more.
    product->Click -= _click;
    product->Cooked -= _cooked;
    _coffee = Engine::Ref<Coffee>(GetCoffee());
    Run();
}

// Keeps the cup and its subscriptions, so Run can brew in it again.
void CoffeeMachine::Clear() {
    StopMachineAnimation();
    if (Coffee* coffee = _coffee.Get()) coffee->StopCooking();
}

void CoffeeMachine::OnDestroy() {
    StopMachineAnimation();
    if (Coffee* coffee = _coffee.Get()) {
        coffee->Click -= _click;
        coffee->Cooked -= _cooked;
        Recycler::Release(coffee);
    }
    _coffee = {};
}

}  // namespace Tablewise::Chef
