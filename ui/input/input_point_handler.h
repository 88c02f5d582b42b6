#pragma once
// The dispatchers: the point handler runs the gesture of the followed pointer over the touched
// controls and their detecting ancestors; the hover handler follows the mouse's hover and wheel.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/extensions/type_name.h"
#include "engine/core/log.h"
#include "ui/exceptions.h"
#include "ui/input/gesture.h"

namespace Vorlane::UI::Core {

class InputPointHandler {
public:
    InputPointHandler() { _processors.reserve(4); }

    // A second processor for one interface is refused with a warning; the first stays.
    template <class TControl, class THandler>
    void AddProcessor() {
        if (FindProcessor(typeid(TControl))) {
            Engine::Log::Warning("[InputHandler] Processor for type " + FullTypeName<TControl>() +
                                 " already exists.");
            return;
        }
        _processors.push_back(std::make_shared<InputProcessor<TControl, THandler>>());
    }
    template <class T>
    void ActiveProcessor(bool active) {
        if (auto* p = FindProcessor(typeid(T))) p->SetActive(active);
    }
    // Throws MissingComponentException when no processor serves T.
    template <class T>
    bool IsActiveProcessor() const {
        auto* p = FindProcessor(typeid(T));
        if (!p) throw MissingComponentException("Processor for type " + FullTypeName<T>() + " not found.");
        return p->Active();
    }

    void DownHandling(const RawInputData& raw);
    void PressedHandling(const RawInputData& raw);
    void UpHandling(const RawInputData& raw);
    // Cancelables get OnCancel, then every handler an up without a control at the last pressed sample.
    void Cancel();
    // Ends the gesture without callbacks (beyond the handlers' resets).
    void Clear();
    void ClearProcessors() { _processors.clear(); }

    int ProcessorCount() const { return static_cast<int>(_processors.size()); }
    // True while a gesture holds controls.
    bool HasGesture() const { return !_handlers.empty(); }
    InputPoint LastInputPoint() const { return _lastInputPoint; }

private:
    struct Entry {
        ControlRef<IControl> control;
        std::vector<std::shared_ptr<ITouchHandler>> handlers;
    };

    IProcessor* FindProcessor(const std::type_index& type) const {
        for (auto& p : _processors)
            if (p->ControlHandleType() == type) return p.get();
        return nullptr;
    }
    Entry& EntryFor(const ControlRef<IControl>& control);
    void RemoveCancelable(IControl* control);
    // The first enabled IChildControlDetectable on `from` or above it, or null.
    static IControl* FindParentControl(Engine::Transform* from);

    std::vector<ControlRef<ICancelable>> _cancelables;
    std::vector<Entry> _handlers;
    std::vector<std::shared_ptr<IProcessor>> _processors;
    InputPoint _lastInputPoint;
    // Bumped by every Clear, so a pass can tell that a callback ended the gesture.
    unsigned _generation = 0;
};

class InputHoverHandler {
public:
    void Process(const RawHoverInputData& data);
    // Forgets the hovered set without exit calls.
    void Clear() { _hoverableHandlers.clear(); }

private:
    std::vector<ControlRef<IHoverable>> _hoverableHandlers;
};

}  // namespace Vorlane::UI::Core
