// Tab views: instant switches, animated switches one at a time, and clicks during a switch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "ui/controls/tabs.h"
#include "ui/exceptions.h"

using namespace Vorlane::UI;
using ::testing::ElementsAre;

namespace {

using Trace = std::vector<std::string>;

// A content whose animations finish only when the test says so.
class SlowContent : public TabContent {
public:
    // The trace belongs to the rig and is shared by its contents, so their entries stand in one
    // common order.
    SlowContent(Trace* trace, std::string name) : _trace(trace), _name(std::move(name)) {}
    // Ends the running animation by calling its stored callback, and does nothing if none is
    // waiting.
    void Finish() {
        // The callback is taken out and the slot cleared before the call, because the call can
        // start the next animation on this same content. When A has opened with another tab
        // waiting, its close begins inside done(); clearing the slot afterwards would lose that
        // close.
        auto done = std::move(_pending);
        _pending = nullptr;
        if (done) done();
    }
    bool Animating() const { return _pending != nullptr; }

protected:
    void OnInit() override { Note("Init"); }
    void OnOpenStart() override { Note("OpenStart"); }
    void OnOpenComplete() override { Note("Opened"); }
    void OnCloseStart() override { Note("CloseStart"); }
    void OnCloseComplete() override { Note("Closed"); }
    // Opening and closing share one slot. The callback is only stored, so the switch stays in
    // progress until Finish runs it.
    void PlayAnimationOpen(std::function<void()> done) override { _pending = std::move(done); }
    void PlayAnimationClose(std::function<void()> done) override { _pending = std::move(done); }

private:
    void Note(const char* what) { _trace->push_back(_name + "." + what); }
    Trace* _trace;
    std::string _name;
    std::function<void()> _pending;
};

// Builds three tabs with a content each under one root. The view is added last, when the tabs
// exist and have their contents assigned.
struct TabRig {
    TabRig() {
        Engine::Resources::Build([&](Engine::Transform*) {
            auto* root = Engine::GameObject::Create("tabs");
            std::vector<Tab*> tabs;
            for (const char* name : {"A", "B", "C"}) {
                auto* tab = Engine::GameObject::Create(name, root->GetTransform())->AddComponent<Tab>();
                auto* content = Engine::GameObject::Create(std::string(name) + "content", root->GetTransform())
                                    ->AddComponent<SlowContent>(&trace, name);
                tab->Content = content;
                tabs.push_back(tab);
                contents.push_back(content);
            }
            view = root->AddComponent<TabView>(tabs);
            return root;
        });
    }
    bool Shown(int i) const { return contents[static_cast<size_t>(i)]->GetGameObject()->ActiveSelf(); }
    // Calls the tab's click handler directly, without the input pipeline.
    void Click(int i) { view->Tabs()[static_cast<size_t>(i)]->OnClick(); }
    SlowContent* Content(int i) { return contents[static_cast<size_t>(i)]; }

    Engine::Testing::TestWorld world;
    Trace trace;
    TabView* view = nullptr;
    std::vector<SlowContent*> contents;
};

TEST(TabViewTest, StartUpInitialisesEveryTabAndShowSwitchesAtOnce) {
    TabRig rig;
    EXPECT_THAT(rig.trace, ElementsAre("A.Init", "B.Init", "C.Init"));
    rig.trace.clear();
    rig.view->Show(1, false);
    rig.view->Show(1, false);  // already open: nothing
    rig.view->Show(0, false);
    // A is already open, yet passing true runs its open callbacks again, without a close before
    // them.
    rig.view->Show(0, true);
    // In an instant switch the old tab closes completely before the new one starts to open, and no
    // Finish is needed.
    EXPECT_THAT(rig.trace, ElementsAre("B.OpenStart", "B.Opened", "B.CloseStart", "B.Closed", "A.OpenStart",
                                       "A.Opened", "A.OpenStart", "A.Opened"));
    EXPECT_TRUE(rig.Shown(0));
    EXPECT_FALSE(rig.Shown(1));
    // Valid indices run from 0 to 2, so 3 and -1 are the nearest ones outside the range.
    EXPECT_THROW(rig.view->Show(3, false), Vorlane::ArgumentOutOfRangeException);
    EXPECT_THROW(rig.view->Show(-1, false), Vorlane::ArgumentOutOfRangeException);
}

TEST(TabViewTest, ClicksDuringASwitchOpenOnlyTheLastAfterwards) {
    TabRig rig;
    rig.trace.clear();
    rig.Click(0);  // A starts opening
    rig.Click(1);
    rig.Click(2);
    EXPECT_TRUE(rig.view->IsTransition());
    // The clicks on B and C are only remembered; the second replaces the first.
    EXPECT_THAT(rig.trace, ElementsAre("A.OpenStart"));
    rig.Content(0)->Finish();  // A opened; C was the last asked for
    EXPECT_THAT(rig.trace, ElementsAre("A.OpenStart", "A.Opened", "A.CloseStart"));
    // This ends A's close, which hides A and starts opening C.
    rig.Content(0)->Finish();
    EXPECT_FALSE(rig.Shown(0));
    rig.Content(2)->Finish();
    EXPECT_THAT(rig.trace, ElementsAre("A.OpenStart", "A.Opened", "A.CloseStart", "A.Closed", "C.OpenStart",
                                       "C.Opened"));
    EXPECT_EQ(rig.view->OpenedTab(), rig.view->Tabs()[2].Get());
    EXPECT_FALSE(rig.view->IsTransition());
    // B's request was replaced before it could start, so B never received an animation.
    EXPECT_FALSE(rig.Content(1)->Animating());
}

TEST(TabViewTest, AClickDuringASwitchOpensThatTabAfterIt) {
    TabRig rig;
    rig.Click(0);
    rig.Click(1);
    // The three calls end A's opening, A's closing and B's opening in turn; each step starts only
    // when the one before it has finished.
    rig.Content(0)->Finish();
    rig.Content(0)->Finish();
    rig.Content(1)->Finish();
    EXPECT_EQ(rig.view->OpenedTab(), rig.view->Tabs()[1].Get());
    rig.Click(1);  // the open tab: nothing
    EXPECT_FALSE(rig.view->IsTransition());
}

TEST(TabViewTest, SetActiveShowsOnlyTheOpenContent) {
    TabRig rig;
    rig.view->Show(2, false);
    // Hiding the view also deactivates the open content's own object, and showing it again brings
    // back that content alone.
    rig.view->SetActive(false);
    EXPECT_FALSE(rig.view->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(rig.Shown(2));
    rig.view->SetActive(true);
    EXPECT_TRUE(rig.Shown(2));
    EXPECT_FALSE(rig.Shown(0));
    EXPECT_FALSE(rig.Shown(1));
}

}  // namespace
