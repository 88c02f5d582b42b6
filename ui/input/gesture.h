#pragma once
// The gesture core: a processor per control interface hands each touched control a touch handler for
// the length of a gesture; the handlers turn down, pressed and up samples into the interface callbacks.
#include <deque>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "ui/input/input_data.h"

namespace Vorlane::UI::Core {

class ITouchHandler {
public:
    virtual ~ITouchHandler() = default;
    virtual void OnDown(InputData data) = 0;
    virtual void OnPress(InputData data) = 0;
    virtual void OnUp(InputData data) = 0;
    virtual void OnReset() = 0;
};

class IProcessor {
public:
    virtual ~IProcessor() = default;
    // The control interface it serves.
    virtual std::type_index ControlHandleType() const = 0;
    virtual bool Active() const = 0;
    virtual void SetActive(bool active) = 0;
    // The handler of this control for the current gesture, or null when the control does not
    // implement the interface or the processor is not active.
    virtual std::shared_ptr<ITouchHandler> StartProcessing(InputData inputTouch) = 0;
    virtual void EndProcessing() = 0;
};

template <class TControl, class THandler>
class InputProcessor final : public IProcessor {
    static_assert(std::is_base_of_v<ITouchHandler, THandler>);

public:
    std::type_index ControlHandleType() const override { return typeid(TControl); }
    bool Active() const override { return _enable; }
    // Switching off ends processing at once: the dispatcher still lists those handlers until its next
    // Clear, and a reset handler does nothing.
    void SetActive(bool active) override {
        _enable = active;
        if (!active) EndProcessing();
    }

    std::shared_ptr<ITouchHandler> StartProcessing(InputData inputTouch) override {
        if (!_enable || !dynamic_cast<TControl*>(inputTouch.Control)) return nullptr;
        for (auto& [control, handler] : _controlHandlers)
            if (control == inputTouch.Control) return handler;
        std::shared_ptr<ITouchHandler> handler;
        if (!_handlers.empty()) {
            handler = std::move(_handlers.front());
            _handlers.pop_front();
        } else {
            handler = std::make_shared<THandler>();
        }
        _controlHandlers.emplace_back(inputTouch.Control, handler);
        return handler;
    }

    void EndProcessing() override {
        auto assigned = std::move(_controlHandlers);
        _controlHandlers.clear();
        for (auto& [control, handler] : assigned) {
            handler->OnReset();
            _handlers.push_back(handler);
        }
    }

    // Handlers waiting for reuse.
    int PooledCount() const { return static_cast<int>(_handlers.size()); }

private:
    bool _enable = true;
    std::deque<std::shared_ptr<ITouchHandler>> _handlers;
    std::vector<std::pair<IControl*, std::shared_ptr<ITouchHandler>>> _controlHandlers;
};

// IHoldable: down on the control, then hold and release wherever the pointer goes.
class HoldableHandler final : public ITouchHandler {
public:
    void OnDown(InputData data) override;
    void OnPress(InputData data) override;
    void OnUp(InputData data) override;
    void OnReset() override { _control.Reset(); }

private:
    ControlRef<IHoldable> _control;
};

// IPressable: up when the pointer leaves the control, down again when it comes back.
class PressableHandler final : public ITouchHandler {
public:
    void OnDown(InputData data) override;
    void OnPress(InputData data) override;
    void OnUp(InputData data) override;
    void OnReset() override {
        _currentControl.Reset();
        _control.Reset();
    }

protected:
    ControlRef<IPressable> _currentControl;

private:
    ControlRef<IPressable> _control;
};

// IClickable: a click at the up over the same control, unless the control itself moved more than
// half a unit along x or y during the gesture, or the up came in the down's own sample.
class ClickableHandler final : public ITouchHandler {
public:
    static constexpr float HorizontalDragDetectionOffset = 0.5f;
    static constexpr float VerticalDragDetectionOffset = 0.5f;

    void OnDown(InputData data) override;
    void OnPress(InputData data) override;
    void OnUp(InputData data) override;
    void OnReset() override;
    bool IsTouchDragged() const { return _isHorizontalTouchDragged || _isVerticalTouchDragged; }

private:
    Engine::Vector3 _positionOnDown{0, 0, 0};
    bool _isHorizontalTouchDragged = false;
    bool _isVerticalTouchDragged = false;
    ControlRef<IClickable> _control;
    int _frame = 0;
};

}  // namespace Vorlane::UI::Core
