/*
 * Declares the base class of all message boxes and a thin static front for it. Callers name a box
 * by its type: the static functions find it in a registry shared by all boxes, and a box not yet
 * registered is loaded from the path listed in TypePath, so that table has to be filled before the
 * first request. The virtual overrides extend the animation steps of View with the shared events
 * and the bag's actions.
 */
#pragma once
// Message boxes: one shown at a time, further requests wait in a first-in-first-out queue.
#include <functional>
#include <map>
#include <optional>
#include <typeindex>
#include <vector>

#include "engine/core/event.h"
#include "engine/runtime/routine.h"
#include "ui/views/type_path_table.h"
#include "ui/views/view.h"
#include "ui/views/views_queue.h"

namespace Vorlane::UI {

// A box of which only the last waiting request is shown.
class ISingleMessageBox {
public:
    // Only a marker: a box derives from it next to BaseMessageBox, and the queue finds it with a
    // dynamic_cast.
    virtual ~ISingleMessageBox() = default;
};

class BaseMessageBox : public View {
public:
    // One waiting request: the box, the box before it (fixed when the request is queued) and the bag.
    struct Container {
        ViewType Type;
        ViewType PrevType;
        ViewParamPtr ViewParam;
        Container() = default;
        Container(ViewType type, ViewType prevType, ViewParamPtr viewParam)
            : Type(std::move(type)), PrevType(std::move(prevType)), ViewParam(std::move(viewParam)) {}
        // Bags are compared by pointer, so two requests with equal but separate bags are
        // different.
        friend bool operator==(const Container& a, const Container& b) {
            return a.Type == b.Type && a.PrevType == b.PrevType && a.ViewParam == b.ViewParam;
        }
    };

    ViewType BaseType() const override { return ViewType::Of<BaseMessageBox>(); }
    void StartOpenAnimation(View* previousView, ViewParamPtr param) override;
    void CompleteAnimationOpen() override;
    void StartCloseAnimation(View* nextView) override;
    void CompleteAnimationClose() override;
    void Close() override;
    const ViewParamPtr& Param() const { return _viewParam; }

    static void Open(const ViewType& type, ViewParamPtr viewParam = nullptr);
    template <class T>
    static void Open(ViewParamPtr viewParam = nullptr) {
        Open(ViewType::Of<T>(), std::move(viewParam));
    }
    // Does nothing unless a box is fully open; afterwards the next waiting request is taken up.
    static void CloseLast();
    // Drops the waiting requests too, and calls `complete` once the shown box, if there is one,
    // has closed.
    static void CloseAll(std::function<void()> complete = {});

    static BaseMessageBox* Top();
    // A message-box request is active.
    static bool IsCloseValid();
    // Also true when requests wait but none is active.
    static bool IsQueueEmpty();
    static std::vector<ViewType> OpenQueue();
    template <class T>
    static T* Get() {
        // Null when no box of that type is registered; nothing is loaded for the call.
        return dynamic_cast<T*>(GetMessageBox(ViewType::Of<T>()));
    }
    static BaseMessageBox* GetMessageBox(const ViewType& type);

    static Engine::Routine LoadAll(std::function<void()> complete = {});
    static Engine::Routine LoadAll(std::function<bool(const ViewType&)> predicate,
                                   std::function<void()> complete);
    static Engine::Routine Load(ViewType type, std::function<void()> complete = {});
    template <class T>
    static Engine::Routine Load(std::function<void()> complete = {}) {
        return Load(ViewType::Of<T>(), std::move(complete));
    }
    static Engine::Task<bool> LoadAsync(ViewType type);

    static Engine::Event<BaseMessageBox*>& OpenStart();
    static Engine::Event<BaseMessageBox*>& OpenComplete();
    static Engine::Event<BaseMessageBox*>& CloseStart();
    static Engine::Event<BaseMessageBox*>& CloseComplete();
    static TypePathTable& TypePath();

    static void ResetStatics();

private:
    friend struct MessageBoxFlow;
    ViewParamPtr _viewParam;
};

// Holds no state of its own; each call is passed on to BaseMessageBox.
class MessageBoxManager {
public:
    template <class T>
    static void Open(ViewParamPtr param = nullptr) {
        BaseMessageBox::Open<T>(std::move(param));
    }
    static Engine::Routine LoadAll(std::function<void()> complete = {}) {
        return BaseMessageBox::LoadAll(std::move(complete));
    }
    static Engine::Routine LoadAll(std::function<bool(const ViewType&)> predicate,
                                   std::function<void()> complete) {
        return BaseMessageBox::LoadAll(std::move(predicate), std::move(complete));
    }
};

}  // namespace Vorlane::UI
