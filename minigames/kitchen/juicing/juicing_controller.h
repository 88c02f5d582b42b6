#pragma once
// The juicer: it makes the level's vegetables, spins its knife, shows the chosen vegetable over the
// knife, grinds it while the player holds (shaking, throwing pulp and juice, filling the glass) and
// lifts it off on release; a vegetable ground to its end fills the glass, which overflows.
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/runtime/task.h"
#include "engine/tween/tween.h"
#include "minigames/kitchen/juicing/juicing_config.h"

namespace Tablewise::Juicing {

class Glass;
class JuiceItem;
class FruitFx;
class JuiceFx;

// The level's vegetables by type, enumerated in the option's order.
class JuiceItemList {
public:
    using Entry = std::pair<JuiceItemType, JuiceItem*>;
    JuiceItem* Find(JuiceItemType type) const;
    bool Contains(JuiceItemType type) const { return Find(type) != nullptr; }
    // False (and nothing added) when the type is there already.
    bool TryAdd(JuiceItemType type, JuiceItem* item);
    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    std::vector<Entry>::const_iterator begin() const { return _entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return _entries.end(); }
    void Clear() { _entries.clear(); }

private:
    std::vector<Entry> _entries;
};

class JuicingController : public Engine::Behaviour {
public:
    static constexpr float FirstShowTime = 1.0f;
    static constexpr float SwitchShowTime = 1.3f;
    static constexpr float SwitchHideTime = 0.35f;
    static constexpr float MoveTime = 0.35f;

    Engine::Event<> GlassFull;

    void OnCreate() override;
    void OnDestroy() override;

    void Init(const JuicingOption& option);
    Engine::Task<> SelectItem(JuiceItemType type);
    Engine::Task<> StartGrinding();
    Engine::Task<> PauseGrinding();
    void PlayCompleteAnimation();
    void Clear();
    void TurnOn();
    void TurnOff();

    bool IsJuicePrepared() const;
    bool GlassIsFull() const;
    // A vegetable is in place and shown, not used up, and no pause is under way.
    bool CanGrind() const;
    const JuiceItemList& JuiceItems() const { return _juiceItems; }
    const JuicingOption& Option() const { return _option; }
    int CountJuiceItems() const { return _countJuiceItems; }
    JuiceItem* CurrentItem() const { return _currentItem; }
    // The type whose showing has ended; none while a vegetable is being shown.
    std::optional<JuiceItemType> SelectedType() const { return _selectedType; }
    bool IsKnifeSpinning() const { return _knifeTweener.IsActive(); }
    bool IsShaking() const { return _shakeSequence.IsActive(); }

    // Designer fields.
    Glass* _glass = nullptr;
    Engine::Transform* _juicer = nullptr;
    Engine::Transform* _knife = nullptr;
    Engine::Transform* _fillingParent = nullptr;
    FruitFx* _fruitFx = nullptr;
    JuiceFx* _juiceFx = nullptr;

private:
    Engine::Task<> ShowJuiceItem(JuiceItemType type, float animationTime);
    Engine::Task<> HideJuiceItem(float animationTime);
    Engine::Task<> GlassOnFilled();
    void CurrentItemOnCrushed(float progress);
    void StartShake();
    void StopShake();
    void Listen(JuiceItem* item);
    void Unlisten(JuiceItem* item);

    JuicingOption _option;
    JuiceItemList _juiceItems;
    Engine::Tween _knifeTweener;
    Engine::Sequence _shakeSequence;
    JuiceItem* _currentItem = nullptr;
    std::vector<std::pair<JuiceItem*, Engine::EventToken>> _crushedTokens;
    Engine::EventToken _filledToken = 0;
    bool _listeningGlass = false;
    std::optional<JuiceItemType> _selectedType;
    bool _isInterrupted = false;
    bool _isMoved = false;
    Engine::Vector3 _initJuicerRotation{0, 0, 0};
    int _countJuiceItems = 0;
};

}  // namespace Tablewise::Juicing
