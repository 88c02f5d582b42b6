// The game's message boxes from their real templates, and what the back key does on every game view.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/views/game_views_world.h"
#include "shell/views/message_boxes/info_message_box.h"
#include "shell/views/message_boxes/internet_check_message_box.h"
#include "shell/views/message_boxes/rate_us_message_box.h"
#include "shell/views/popups/debug_popup.h"
#include "shell/views/popups/defeat_popup.h"
#include "shell/views/popups/settings_popup.h"
#include "shell/views/popups/upgrade_popup.h"
#include "shell/views/popups/victory_popup.h"
#include "shell/widgets/buttons.h"
#include "ui/controls/base_button.h"
#include "ui/text/text.h"

using namespace Vorlane::UI;
using GameViewsTest::GameViewsWorld;

namespace {

// Opens message boxes with and without parameters, presses their controls and checks the view
// state that follows. Parameters travel in a bag of keyed values, and closing takes some frames,
// so the tests run the world before they expect a closed view. A box object serves several
// openings in one world, which is why the tests also check what carries over: the info text stays,
// the rate-us actions do not. The last test sends the back key to one view per fresh world.
TEST(InfoMessageBoxTest, ShowsItsMessageAndATapAnywhereClosesIt) {
    GameViewsWorld w;
    auto* box =
        w.OpenBox<InfoMessageBox>(std::make_shared<ViewParam>("message", std::string("Now it gets harder!")));
    EXPECT_EQ(box->Message()->Value(), "Now it gets harder!");
    box->TapArea()->OnClick();
    ASSERT_TRUE(w.RunUntilClosed(box));

    // Without the key the text stays; the area around the box closes it too.
    w.OpenBox<InfoMessageBox>(std::make_shared<ViewParam>("IsShowFade", true));
    EXPECT_EQ(box->Message()->Value(), "Now it gets harder!");
    auto* outside = box->GetTransform()->Find("Outside")->GetComponent<Tablewise::Button>();
    outside->OnClick();
    EXPECT_TRUE(w.RunUntilClosed(box));
}

TEST(RateUsMessageBoxTest, EachAnswerRunsItsActionThenCloses) {
    struct Row {
        bool yes;
        std::vector<std::string> calls;
    };
    for (const Row& row : {Row{true, {"yes"}}, Row{false, {"no"}}}) {
        SCOPED_TRACE(row.yes);
        GameViewsWorld w;
        std::vector<std::string> calls;
        // Each lambda has its own unnamed type, so it is wrapped in the common function type
        // before it goes into the bag.
        auto param = std::make_shared<ViewParam>("positiveAction",
                                                 std::function<void()>([&] { calls.push_back("yes"); }));
        param->Add("negativeAction", std::function<void()>([&] { calls.push_back("no"); }));
        auto* box = w.OpenBox<RateUsMessageBox>(param);
        (row.yes ? box->YesButton() : box->NoButton())->OnClick();
        // No frame has run since the press, so the action must be called within the press and not
        // after the closing transition.
        EXPECT_EQ(calls, row.calls);
        ASSERT_TRUE(w.RunUntilClosed(box));

        // Opened without a bag it only closes: the last actions were forgotten.
        w.OpenBox<RateUsMessageBox>();
        box->YesButton()->OnClick();
        // A leftover positive action would show here as a second entry, for example "no" followed
        // by "yes" in the second row.
        EXPECT_EQ(calls, row.calls);
        EXPECT_TRUE(w.RunUntilClosed(box));
    }
}

// The back key closes a view unless the view refuses it.
TEST(GameViewsBackKeyTest, VictoryDefeatAndTheConnectionBoxIgnoreTheBackKey) {
    struct Row {
        const char* view;
        std::function<View*(GameViewsWorld&)> open;
        bool closes;
    };
    const std::vector<Row> rows = {
        {"VictoryPopup", [](GameViewsWorld& w) -> View* { return w.OpenPopup<VictoryPopup>(); }, false},
        {"DefeatPopup", [](GameViewsWorld& w) -> View* { return w.OpenPopup<DefeatPopup>(); }, false},
        {"SettingsPopup", [](GameViewsWorld& w) -> View* { return w.OpenPopup<SettingsPopup>(); }, true},
        {"UpgradePopup", [](GameViewsWorld& w) -> View* { return w.OpenPopup<UpgradePopup>(); }, true},
        {"DebugPopup", [](GameViewsWorld& w) -> View* { return w.OpenPopup<DebugPopup>(); }, true},
        {"InfoMessageBox", [](GameViewsWorld& w) -> View* { return w.OpenBox<InfoMessageBox>(); }, true},
        {"RateUsMessageBox", [](GameViewsWorld& w) -> View* { return w.OpenBox<RateUsMessageBox>(); }, true},
        {"InternetCheckMessageBox",
         [](GameViewsWorld& w) -> View* { return w.OpenBox<InternetCheckMessageBox>(); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.view);
        // A new world for each row keeps a view that refused the key from still being open when
        // the next row presses it.
        GameViewsWorld w;
        View* view = row.open(w);
        ASSERT_NE(view, nullptr);
        w.PressBack();
        w.Run(1.0);
        // Both states are compared because a view caught halfway, in Opening or Closing, is
        // neither Closed nor Opened and so fails one of the two checks whichever outcome the row
        // expects.
        EXPECT_EQ(view->GetViewState() == ViewState::Closed, row.closes);
        EXPECT_EQ(view->GetViewState() == ViewState::Opened, !row.closes);
    }
}

}  // namespace
