/*
 * Declares the page family: marker interfaces classify a page class, BasePage joins the view open
 * and close protocol to static calls keyed by ViewType, and the templates turn a class into that
 * key. Callers run the load routines on a host, open pages by type and can follow them through
 * four events. PageManager only forwards to BasePage and holds no state. LoadingProgress keeps a
 * number that Report advances, and LoadingProgressView collects pointers to such steps.
 */
#pragma once
// Pages: full-screen views with a registry by type, a page stack above the main page, the loading
// page, and one transition at a time.
#include <functional>
#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/event.h"
#include "engine/runtime/routine.h"
#include "ui/views/type_path_table.h"
#include "ui/views/view.h"

namespace Vorlane::UI {

// Marker without behaviour: ViewTypeOf finds it by dynamic_cast and sets isSystemPage from the
// result.
class ISystemPage {
public:
    virtual ~ISystemPage() = default;
};
// The virtual base gives a class that is both main and loading page a single ISystemPage; with two
// copies the cast in ViewTypeOf would be ambiguous and yield null.
class IMainPage : public virtual ISystemPage {};
class ILoadingPage : public virtual ISystemPage {};

class BasePage : public View {
    friend struct BasePageAccess;

public:
    ViewType BaseType() const override { return ViewType::Of<BasePage>(); }
    void StartOpenAnimation(View* previousView, ViewParamPtr param) override;
    void CompleteAnimationOpen() override;
    void StartCloseAnimation(View* nextView) override;
    void CompleteAnimationClose() override;
    void Close() override;
    const ViewParamPtr& Param() const { return _viewParam; }

    static void Open(const ViewType& type, ViewParamPtr viewParam = nullptr);
    template <class T>
    static void Open(ViewParamPtr param = nullptr) {
        Open(ViewType::Of<T>(), std::move(param));
    }
    static void OpenLoadingPage(ViewParamPtr param = nullptr);
    static void Close(const ViewType& type);
    static void CloseLast();

    // Frame routines; run them on a host: host->StartRoutine(BasePage::LoadAll()).
    static Engine::Routine LoadAll(std::function<void()> complete = {});
    // The second argument has no default, so a call with one callable picks the overload above and
    // is taken as complete, not as a predicate.
    static Engine::Routine LoadAll(std::function<bool(const ViewType&)> predicate,
                                   std::function<void()> complete);
    // The type comes by value, so a routine that lasts several frames does not depend on the
    // caller's object.
    static Engine::Routine Load(ViewType type, std::function<void()> complete = {});
    template <class T>
    static Engine::Routine Load(std::function<void()> complete = {}) {
        return Load(ViewType::Of<T>(), std::move(complete));
    }
    static Engine::Routine LoadLoadingPage();

    static BasePage* GetPage(const ViewType& type);
    template <class T>
    static T* GetPage() {
        // Null when the lookup gives null, and also when the page found is not a T.
        return dynamic_cast<T*>(GetPage(ViewType::Of<T>()));
    }
    static bool IsOpened(const ViewType& type);
    template <class T>
    static bool IsOpened() {
        return IsOpened(ViewType::Of<T>());
    }
    static bool IsPageInStack(const ViewType& type);
    template <class T>
    static bool IsPageInStack() {
        return IsPageInStack(ViewType::Of<T>());
    }
    template <class T>
    static bool IsRegistered() {
        // Looks for the exact class T in the set filled by View::RunRegistration, which is not
        // divided by view kind.
        return View::IsRegistered(typeid(T));
    }

    static BasePage* TopPage();
    static bool IsStackEmpty();
    static BasePage* BaseMainPage();
    static BasePage* BaseLoadingPage();
    static bool OpenInProgress();
    static std::vector<ViewType> StackTypes();

    static Engine::Event<BasePage*>& OpenStart();
    static Engine::Event<BasePage*>& OpenComplete();
    static Engine::Event<BasePage*>& CloseStart();
    static Engine::Event<BasePage*>& CloseComplete();

    // A mutable reference, like the two paths below, so callers fill the setting in place.
    static TypePathTable& TypePath();
    static std::string& LoadingPagePath();
    static std::string& MainPagePath();

    static void ResetStatics();

private:
    static void Registration(BasePage* page);
    static void StartTransition(BasePage* open, BasePage* close, ViewParamPtr viewParam,
                                std::function<void()> complete);
    static void OpenLoading();
    static void ReopenLoading();
    static void IsOpenValid(const ViewType& type, BasePage* close, ViewParamPtr viewParam);

    ViewParamPtr _viewParam;
};

struct BasePageAccess {
    static void Register(BasePage* page);
};

// The static facade the start-up code uses.
class PageManager {
public:
    template <class T>
    static void Open(ViewParamPtr param = nullptr) {
        BasePage::Open<T>(std::move(param));
    }
    static void OpenLoadingPage(ViewParamPtr param = nullptr) { BasePage::OpenLoadingPage(std::move(param)); }
    static Engine::Routine LoadAll(std::function<void()> complete = {}) {
        return BasePage::LoadAll(std::move(complete));
    }
    static Engine::Routine LoadAll(std::function<bool(const ViewType&)> predicate,
                                   std::function<void()> complete) {
        return BasePage::LoadAll(std::move(predicate), std::move(complete));
    }
    template <class T>
    static Engine::Routine Load(std::function<void()> complete = {}) {
        return BasePage::Load<T>(std::move(complete));
    }
    static Engine::Routine LoadLoadingPage() { return BasePage::LoadLoadingPage(); }
};

// One step of a progress report and a set of them (kept for the framework's interface).
class LoadingProgressView;
class LoadingProgress {
public:
    explicit LoadingProgress(LoadingProgressView* view = nullptr);
    float Step = 0.0f;
    float Value() const { return _value; }
    void SetValue(float value);
    // With Step 0.25 and a value of 0.5 this passes 0.75 to SetValue; while Step is 0 it passes
    // the value unchanged.
    void Report() { SetValue(_value + Step); }

private:
    float _value = 0.0f;
};

class LoadingProgressView {
public:
    // Stores the bare pointer without a null or duplicate check and never deletes it, so the step
    // must outlive its use here.
    void Add(LoadingProgress* step) { _steps.push_back(step); }
    float Value() const;

private:
    std::vector<LoadingProgress*> _steps;
};

}  // namespace Vorlane::UI
