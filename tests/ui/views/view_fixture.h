/*
 * Gives the view tests a small game to work on: views that write their callbacks to one shared
 * trace, and a world that registers their templates and paths. A test builds a ViewWorld, calls
 * LoadEverything to create the views up front, then opens and closes them and compares the trace
 * with an expected list. The `deferred` flag of a view decides whether an animation ends within
 * the call that starts it or waits for the test.
 */
#pragma once
// Views for the state-machine tests: each records its callbacks, and completes its animations at
// once or only when the test says so.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "ui/views/back_manager.h"
#include "ui/views/base_message_box.h"
#include "ui/views/base_page.h"
#include "ui/views/base_popup.h"
#include "ui/views/view.h"

namespace ViewTests {

using namespace Vorlane::UI;

// One vector serves all the files that include this header, because the static sits in an inline
// function. Its entries outlive a test, so the ViewWorld constructor clears it.
inline std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

inline std::string NameOf(const View* v) {
    return v ? v->TypeShortName() : "none";
}

// Completes at once unless `deferred`; then the test calls FinishOpen / FinishClose.
template <class Base>
class Traced : public Base {
public:
    // Read at the start of both animations and never reset here, so once set it holds back the
    // closing as well as the opening.
    bool deferred = false;
    // Replaced at each opening, and null after one without a bag.
    ViewParamPtr lastOpenParam;
    bool openPending = false;
    bool closePending = false;

    void OnViewCreate() override { Trace().push_back(this->TypeShortName() + ".create"); }
    void OnOpenStart(ViewParamPtr p) override {
        lastOpenParam = p;
        Trace().push_back(this->TypeShortName() + ".openStart" + (p ? "(bag)" : ""));
    }
    // In the trace "<" is followed by the previous view and ">" by the next one. Without
    // `deferred` the completion runs inside this call, so the entries of the finished opening are
    // in the trace before it returns.
    void PlayAnimationOpen(View* previous) override {
        Trace().push_back(this->TypeShortName() + ".playOpen<" + NameOf(previous));
        if (deferred)
            openPending = true;
        else
            this->CompleteAnimationOpen();
    }
    void PlayAnimationClose(View* next) override {
        Trace().push_back(this->TypeShortName() + ".playClose>" + NameOf(next));
        if (deferred)
            closePending = true;
        else
            this->CompleteAnimationClose();
    }
    void OnOpenComplete() override { Trace().push_back(this->TypeShortName() + ".opened"); }
    void OnCloseComplete() override { Trace().push_back(this->TypeShortName() + ".closed"); }
    // Recorded before the base class acts, so ".back" comes ahead of the entries of the closing it
    // causes.
    void BackPressed() override {
        Trace().push_back(this->TypeShortName() + ".back");
        Base::BackPressed();
    }
    // The flag is cleared first, because the completion may start another transition at once,
    // which must be free to set its own flag. Nothing checks that an opening is pending; that is
    // up to the test.
    void FinishOpen() {
        openPending = false;
        this->CompleteAnimationOpen();
    }
    void FinishClose() {
        closePending = false;
        this->CompleteAnimationClose();
    }
};

// The second base lets a test ask for the page by its role, as in IsOpened<IMainPage>.
class MainPage : public Traced<BasePage>, public IMainPage {};
class LoadingPage : public Traced<BasePage>, public ILoadingPage {};
class PageA : public Traced<BasePage> {};
class PageB : public Traced<BasePage> {};
class PageC : public Traced<BasePage> {};
class PopupA : public Traced<BasePopup> {};
class PopupB : public Traced<BasePopup> {};
class PopupC : public Traced<BasePopup> {};
class BoxA : public Traced<BaseMessageBox> {};
class BoxB : public Traced<BaseMessageBox> {};
class BoxC : public Traced<BaseMessageBox> {};
class SingleBox : public Traced<BaseMessageBox>, public ISingleMessageBox {};

// Only makes the path loadable. The type must also be given the same path through TypePath, or
// Open<T> has no way to find the template.
template <class T>
void RegisterView(const std::string& path) {
    Engine::Resources::RegisterTemplate(path, [](Engine::Transform* parent) {
        auto* go = Engine::GameObject::Create(ShortName(Internal::FullTypeName<T>()), parent);
        go->template AddComponent<T>();
        return go;
    });
}

// The engine, the layers, the recycler's blocker and the view tables of a small game.
struct ViewWorld {
    // Members are built before the constructor's body runs, so the engine is up by the time the
    // body registers templates and creates objects.
    Engine::Testing::TestWorld world;
    Engine::GameObject* runner = nullptr;

    ViewWorld() {
        Trace().clear();
        // These numbers are also object layers: the popup camera tests expect the blocker on layer
        // 6.
        Engine::Resources::SetJson("Config/LayerManager", {{"_page", 5}, {"_popup", 6}, {"_messageBox", 7}});
        Engine::Resources::SetJson("UI/Recycler", {{"_recyclelables", nlohmann::json::array()}});
        Blocker::BuildTemplate();
        BackManager::Setup();
        RegisterView<MainPage>("UI/Page/MainPage");
        RegisterView<LoadingPage>("UI/Page/LoadingPage");
        RegisterView<PageA>("UI/Page/PageA");
        RegisterView<PageB>("UI/Page/PageB");
        RegisterView<PageC>("UI/Page/PageC");
        RegisterView<PopupA>("UI/Popup/PopupA");
        RegisterView<PopupB>("UI/Popup/PopupB");
        RegisterView<PopupC>("UI/Popup/PopupC");
        RegisterView<BoxA>("UI/MessageBox/BoxA");
        RegisterView<BoxB>("UI/MessageBox/BoxB");
        RegisterView<BoxC>("UI/MessageBox/BoxC");
        RegisterView<SingleBox>("UI/MessageBox/SingleBox");
        BasePage::TypePath().Set<MainPage>("UI/Page/MainPage");
        BasePage::TypePath().Set<PageA>("UI/Page/PageA");
        BasePage::TypePath().Set<PageB>("UI/Page/PageB");
        BasePage::TypePath().Set<PageC>("UI/Page/PageC");
        // The loading page is not in the type table; its path is kept separately and
        // LoadLoadingPage loads it.
        BasePage::LoadingPagePath() = "UI/Page/LoadingPage";
        BasePopup::TypePath().Set<PopupA>("UI/Popup/PopupA");
        BasePopup::TypePath().Set<PopupB>("UI/Popup/PopupB");
        BasePopup::TypePath().Set<PopupC>("UI/Popup/PopupC");
        BaseMessageBox::TypePath().Set<BoxA>("UI/MessageBox/BoxA");
        BaseMessageBox::TypePath().Set<BoxB>("UI/MessageBox/BoxB");
        BaseMessageBox::TypePath().Set<BoxC>("UI/MessageBox/BoxC");
        BaseMessageBox::TypePath().Set<SingleBox>("UI/MessageBox/SingleBox");
        runner = Engine::GameObject::Create("runner");
        runner->AddComponent<Engine::Behaviour>();
    }

    Engine::Behaviour* Host() { return runner->GetComponent<Engine::Behaviour>(); }

    // Starts the loading routines side by side and runs the world until pages, popups and boxes
    // have all reported back, with 200 as the limit. The trace is cleared last, so a test starts
    // without entries from loading.
    void LoadEverything() {
        bool pages = false, popups = false, boxes = false, loading = false;
        Host()->StartRoutine(BasePage::LoadLoadingPage());
        Host()->StartRoutine(BasePage::LoadAll([&] { pages = true; }));
        Host()->StartRoutine(BasePopup::LoadAll([&] { popups = true; }));
        Host()->StartRoutine(BaseMessageBox::LoadAll([&] { boxes = true; }));
        world.RunUntil([&] { return pages && popups && boxes; }, 200);
        loading = BasePage::BaseLoadingPage() != nullptr;
        (void)loading;
        Trace().clear();
    }

    void Frames(int n = 1) { world.RunFrames(n); }
    // Counts the blockers lying unused in the recycler, not the shown ones.
    int IdleBlockers() { return Recycler::IdleCount(typeid(Blocker)); }
};

}  // namespace ViewTests
