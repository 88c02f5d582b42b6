#pragma once
// The view base: every screen is a page, a popup or a message box that is loaded once from its
// template, kept, and shown and hidden through an open/close protocol. The framework starts a
// transition, the view plays its own animation and reports its end.
#include <functional>
#include <set>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/runtime/routine.h"
#include "ui/element.h"
#include "ui/recycler/recycler.h"
#include "ui/views/view_param.h"
#include "ui/views/view_type.h"

namespace Vorlane::UI {

class IControl;

enum ViewState { Close = 0, Closed = 1, Closing = 2, Stack = 3, Open = 4, Opened = 5, Opening = 6 };

enum class ActiveBehaviour { AlwaysActive = 0, ActiveOnLoad = 1, ActiveOnShow = 2 };

class View : public Element {
public:
    ViewState GetViewState() const { return _state; }
    void SetViewState(ViewState state) { _state = state; }
    ActiveBehaviour GetActiveBehaviour() const { return _activeBehaviour; }
    void SetActiveBehaviour(ActiveBehaviour behaviour) { _activeBehaviour = behaviour; }

    // One-shot: each runs once when the matching animation completes and is then emptied.
    Engine::Event<> OpenAnimationCompleted;
    Engine::Event<> CloseAnimationComplete;

    std::type_index Type() const { return typeid(*this); }
    std::string TypeFullName() const { return Internal::FullTypeName(typeid(*this)); }
    std::string TypeShortName() const { return ShortName(TypeFullName()); }

    virtual ViewType BaseType() const = 0;
    // Hook of the registration walk, once per view type, for each control the view holds.
    virtual void HandleCustomAttributes(IControl* control, const std::string& field) {}
    // The controls the view holds, with the names of the fields that hold them.
    virtual std::vector<std::pair<IControl*, std::string>> ControlFields() { return {}; }

    virtual void OpenMenu(const ViewType& type);
    virtual void OpenWindow(const ViewType& windowId);
    virtual void OpenPopup(const ViewType& popupId);

    // Once, right after the view is loaded and registered. (The engine's OnCreate is the component's
    // own created callback, which runs when the template is built.)
    virtual void OnViewCreate() {}
    virtual void OnOpenStart(ViewParamPtr viewParam) {}
    virtual void OnOpenComplete() {}
    virtual void OnCloseStart() {}
    virtual void OnCloseComplete() {}
    virtual void PlayAnimationOpen(View* previousView) {}
    virtual void PlayAnimationClose(View* nextView) {}

    virtual void StartOpenAnimation(View* previousView, ViewParamPtr param);
    virtual void StartCloseAnimation(View* nextView);
    virtual void CompleteAnimationOpen();
    virtual void CompleteAnimationClose();
    virtual void BackPressed() { Close(); }
    virtual void Close() = 0;

    static bool IsRegistered(std::type_index type);
    // Loads the template at `objectPath`, builds it, parks it at x 1000, y 1000 and hands it over.
    static Engine::Routine LoadObject(std::string objectPath,
                                      std::function<void(Engine::GameObject*)> complete);
    // The same as a task, for the kinds' own loading steps; completes with none when nothing loaded.
    static Engine::Task<Engine::Ref<Engine::GameObject>> LoadObjectAsync(std::string objectPath);
    // Adds the type to the registered set and runs the registration hook, once per type.
    static void RunRegistration(View* view);
    // Clears the registered set (process start, tests).
    static void ResetStatics();

protected:
    ViewState _state = ViewState::Close;
    ActiveBehaviour _activeBehaviour = ActiveBehaviour::ActiveOnShow;
};

// The render layers of the three view kinds, from the asset "Config/LayerManager":
// {"_page": 5, "_popup": 6, "_messageBox": 7}.
class LayerManager {
public:
    static constexpr const char* ResourcePath = "Config/LayerManager";
    static const LayerManager& Instance();
    static int Page() { return Instance()._page; }
    static int Popup() { return Instance()._popup; }
    static int MessageBox() { return Instance()._messageBox; }
    static int GetLayer(const ViewType& type);
    template <class T>
    static int GetLayer() {
        return GetLayer(ViewType::Of<T>());
    }
    static void Reset();

private:
    int _page = 0;
    int _popup = 0;
    int _messageBox = 0;
};

// The input blocker shown during transitions: a recyclable element whose screen-sized 2D collider
// stands in front of one layer's camera and takes the pointer.
class Blocker : public Element, public IRecyclable {
public:
    static constexpr const char* TemplatePath = "UI/Internal/Blocker";
    void Show(int layer);
    void Hide();
    // Takes a blocker from the recycler and shows it on `layer`.
    static Blocker* TakeAndShow(int layer);
    // Builds the blocker template and files it with the recycler (after the first scene load).
    static void BuildTemplate();
};

// The view type of an instance, markers included.
ViewType ViewTypeOf(const View* view);

// Scenes that hold the loaded views, created empty on first use.
Engine::Scene ViewScene(const std::string& name);

}  // namespace Vorlane::UI
