#pragma once
// The customer counter on the gameplay page. A change counts up (or down) to the new number over 0.8 s
// in green while the text pulses three times, then the text takes its own colour back.
#include <cstdint>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace Vorlane::UI {
class Text;
}

namespace Tablewise {

class PlayerPanel : public Engine::Behaviour {
public:
    explicit PlayerPanel(Vorlane::UI::Text* countCustomers) : _countCustomers(countCustomers) {}

    static constexpr Engine::Color kChangedCustomerColor{0.18f, 1.0f, 0.0f, 1.0f};

    void OnCreate() override;
    void OnDestroy() override;

    // The count last shown at rest.
    std::int32_t CustomerValue() const { return _customerValue; }

private:
    void OnCustomersChanged(std::int32_t value);
    void Show(std::int32_t value);

    Engine::Ref<Vorlane::UI::Text> _countCustomers;
    Engine::Color _initCustomerColor;
    Engine::Color _changedCustomerColor = kChangedCustomerColor;
    Engine::Sequence _sequence;
    std::int32_t _customerValue = 0;
    Engine::EventToken _subscription = 0;
    std::uint64_t _sequenceId = 0;
};

}  // namespace Tablewise
