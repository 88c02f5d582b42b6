/*
 * Declares the request record, the waiting chain and the popup class with its static entry points.
 * Open turns a type and its parameters into a Container that is either shown or kept in a
 * PopupStack until the current popup closes. Templates map a class to its ViewType and call the
 * untyped versions, which share one state across all popups. PopupManager passes its calls
 * straight on to BasePopup.
 */
#pragma once
// Popups: one shown at a time over the current page, with a waiting chain of requests.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <typeindex>

#include "engine/core/event.h"
#include "engine/runtime/routine.h"
#include "ui/views/type_path_table.h"
#include "ui/views/view.h"

namespace Vorlane::UI {

// One popup request.
struct Container {
    Container() = default;
    Container(ViewType type, ViewParamPtr param) : Type(std::move(type)), Param(std::move(param)) {}
    ViewType Type;
    ViewParamPtr Param;
};

// A double-ended queue whose front is served next. Pushing B and C at the tail and then A at the
// head gives A, B, C.
template <class T>
class PopupStack {
public:
    void PushInHead(T item) { _items.push_front(std::move(item)); }
    void PushInTail(T item) { _items.push_back(std::move(item)); }
    std::optional<T> Pop() {
        if (_items.empty()) return std::nullopt;
        T item = std::move(_items.front());
        _items.pop_front();
        return item;
    }
    // Returns a copy and leaves the item queued, so the caller can look ahead without taking the
    // request.
    std::optional<T> Peek() const {
        if (_items.empty()) return std::nullopt;
        return _items.front();
    }
    bool Empty() const { return _items.empty(); }
    size_t Count() const { return _items.size(); }
    void Clear() { _items.clear(); }

private:
    std::deque<T> _items;
};

class BasePopup : public View {
public:
    ViewType BaseType() const override { return ViewType::Of<BasePopup>(); }
    void StartOpenAnimation(View* previousView, ViewParamPtr param) override;
    void CompleteAnimationOpen() override;
    void StartCloseAnimation(View* nextView) override;
    void CompleteAnimationClose() override;
    void Close() override;
    const ViewParamPtr& Param() const { return _viewParam; }
    bool CanClose = true;

    // When another popup is fully open, closeLast false sends it back to the head of the chain to
    // return later, and true drops it. The flag has no effect when the request is queued or
    // nothing is active.
    static void Open(const ViewType& type, ViewParamPtr viewParam = nullptr, bool closeLast = false);
    template <class T>
    static void Open(ViewParamPtr viewParam = nullptr, bool closeLast = false) {
        Open(ViewType::Of<T>(), std::move(viewParam), closeLast);
    }
    template <class T>
    static bool IsOpen() {
        return IsOpen(ViewType::Of<T>());
    }
    static bool IsOpen(const ViewType& type);
    static void Close(const ViewType& type);
    static void CloseLast();
    static void CloseAll(std::function<void()> complete = {});

    static BasePopup* Top();
    static bool OpenInProgress();
    // Counts the active popup as well as the chain, so it is false while a single popup is shown
    // or loading.
    static bool IsStackEmpty();
    template <class T>
    static T* Get() {
        // Finds a registered popup whether or not it is shown; null if the class has not been
        // loaded.
        return dynamic_cast<T*>(GetPopup(ViewType::Of<T>()));
    }
    static BasePopup* GetPopup(const ViewType& type);
    static std::optional<ViewType> ActivePopup();
    static size_t WaitingCount();

    static Engine::Routine LoadAll(std::function<void()> complete = {});
    static Engine::Routine LoadAll(std::function<bool(const ViewType&)> predicate,
                                   std::function<void()> complete);
    // Here complete is called only if the popup ended up registered, whereas LoadAll calls it
    // after trying its entries, even if some failed.
    static Engine::Routine Load(ViewType type, std::function<void()> complete = {});
    template <class T>
    static Engine::Routine Load(std::function<void()> complete = {}) {
        return Load(ViewType::Of<T>(), std::move(complete));
    }
    // The loading step itself; true when the popup is registered afterwards.
    static Engine::Task<bool> LoadAsync(ViewType type);

    static Engine::Event<BasePopup*>& OpenStart();
    static Engine::Event<BasePopup*>& OpenComplete();
    static Engine::Event<BasePopup*>& CloseStart();
    static Engine::Event<BasePopup*>& CloseComplete();
    static Engine::Event<>& AllClosed();
    static TypePathTable& TypePath();

    static void ResetStatics();

private:
    friend struct PopupFlow;
    // Parameters of the latest opening that supplied any; they stay set after closing.
    ViewParamPtr _viewParam;
};

class PopupManager {
public:
    template <class T>
    static void Open(ViewParamPtr param = nullptr, bool closeLast = false) {
        BasePopup::Open<T>(std::move(param), closeLast);
    }
    static Engine::Routine LoadAll(std::function<void()> complete = {}) {
        return BasePopup::LoadAll(std::move(complete));
    }
    static Engine::Routine LoadAll(std::function<bool(const ViewType&)> predicate,
                                   std::function<void()> complete) {
        return BasePopup::LoadAll(std::move(predicate), std::move(complete));
    }
};

}  // namespace Vorlane::UI
