#include "shell/widgets/player_panel.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/tween/tweens.h"
#include "shell/save/player_controller.h"
#include "ui/text/text.h"

namespace Tablewise {

namespace {
// The tween's float as a count: nearest integer, halves to even, kept inside the int range (a float
// near the top of it rounds past it).
std::int32_t ShownCount(float shown) {
    const double rounded = std::nearbyint(static_cast<double>(shown));
    if (!(rounded >= std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (rounded >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}
}  // namespace

void PlayerPanel::OnCreate() {
    if (_countCustomers) _initCustomerColor = _countCustomers->Color();
    _customerValue = PlayerController::CountCustomers();
    Show(_customerValue);
    Engine::Ref<PlayerPanel> self(this);
    _subscription = PlayerController::CustomersChanged.Subscribe([self](std::int32_t value) {
        if (self) self->OnCustomersChanged(value);
    });
}

void PlayerPanel::OnDestroy() {
    // The event outlives the page; a destroyed panel must not be reached through it.
    PlayerController::CustomersChanged.Unsubscribe(_subscription);
    _sequence.Kill();
}

void PlayerPanel::Show(std::int32_t value) {
    if (_countCustomers) _countCustomers->SetValue(std::to_string(value));
}

void PlayerPanel::OnCustomersChanged(std::int32_t value) {
    if (!_countCustomers) return;
    _sequence.Kill();
    Engine::Transform* scaled = _countCustomers->GetTransform();
    scaled->SetLocalScale({1, 1, 1});
    _countCustomers->SetColor(_changedCustomerColor);

    Engine::Ref<PlayerPanel> self(this);
    const std::uint64_t id = ++_sequenceId;
    auto count = Engine::Tweens::Virtual(static_cast<float>(_customerValue), static_cast<float>(value), 0.8f,
                                         [self](float shown) {
                                             if (self) self->Show(ShownCount(shown));
                                         });
    auto pulse =
        Engine::Tweens::PunchScale(scaled, Engine::Vector3(0.45f, 0.45f, 0.45f), 0.2f, 0, 1.0f).SetLoops(3);
    _sequence = Engine::Tweens::NewSequence();
    _sequence.Append(count)
        .Join(pulse)
        .SetTarget(this)
        .OnComplete([self, value] {
            if (!self) return;
            self->_customerValue = value;
            // The text may have gone before the panel while the count ran.
            if (!self->_countCustomers) return;
            self->_countCustomers->SetColor(self->_initCustomerColor);
            self->Show(value);
            self->_countCustomers->GetTransform()->SetLocalScale({1, 1, 1});
        })
        .OnKill([self, id] {
            // A later change may already have started the next sequence.
            if (!self || self->_sequenceId != id) return;
            if (self->_countCustomers) self->_countCustomers->GetTransform()->SetLocalScale({1, 1, 1});
            self->_sequence = Engine::Sequence();
        });
}

}  // namespace Tablewise
