// The connection box: its indicator shows only for a check that takes more than half a second, its
// button is out of reach while a check runs, and it closes once connected.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/physics/physics2d.h"
#include "engine/platform/device_info.h"
#include "engine/platform/http_client.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/awaitables.h"
#include "shell/services/connection_listener.h"
#include "shell/views/game_views_world.h"
#include "shell/views/message_boxes/info_message_box.h"
#include "shell/views/message_boxes/internet_check_message_box.h"
#include "support/loopback_server.h"
#include "support/pump.h"
#include "ui/controls/base_button.h"

using namespace Vorlane::UI;
using GameViewsTest::GameViewsWorld;

namespace {

// Presses the connection box's button and follows its indicator, its button and its view state
// until the check has answered. The first two tests replace the check with a coroutine that waits
// a set time and returns a set answer, so the test decides when the answer falls; the last keeps
// the real check and steers it through the device's reachability and a loopback server. Each world
// is built anew, and the tests move a check forward by running frames on it.
Engine::Task<bool> AnswerAfter(double seconds, bool connected) {
    co_await Engine::Delay(seconds);
    co_return connected;
}

TEST(InternetCheckMessageBoxTest, TheIndicatorShowsOnlyForAnAnswerSlowerThanHalfASecond) {
    struct Row {
        double answerAfter;
        bool connected;
        bool indicatorShown;
    };
    for (const Row& row :
         {Row{0.3, true, false}, Row{0.7, true, true}, Row{0.3, false, false}, Row{0.7, false, true}}) {
        SCOPED_TRACE(::testing::Message() << row.answerAfter << (row.connected ? " connected" : " offline"));
        GameViewsWorld w;
        auto* box = w.OpenBox<InternetCheckMessageBox>();
        BaseButton* ok = box->OkButton();
        // The delay and the answer are passed by value, so the coroutine keeps its own copies
        // while it waits and does not depend on the row.
        box->SetConnectionCheck([row] { return AnswerAfter(row.answerAfter, row.connected); });
        EXPECT_FALSE(box->LoadingIndicator()->Enabled());

        ok->OnClick();
        bool indicator = false, okHiddenWithIndicator = true, colliderOffThroughout = true;
        const double start = GameViewsWorld::Now();
        // The small margin keeps rounding in the summed frame times from adding one more pass at
        // the moment the answer is due, when the button may already be back.
        while (GameViewsWorld::Now() < start + row.answerAfter - 1e-9) {
            colliderOffThroughout = colliderOffThroughout && !ok->Collider()->Enabled();
            if (box->LoadingIndicator()->Enabled()) {
                indicator = true;
                // This flag starts true and is only lowered while the indicator is on, so the 0.3
                // s rows, which never show it, pass the check after the loop as well.
                okHiddenWithIndicator = okHiddenWithIndicator && !ok->GetGameObject()->ActiveSelf();
                EXPECT_GE(GameViewsWorld::Now() - start, InternetCheckMessageBox::IndicatorDelay - 0.02);
            }
            w.world.RunFrame();
        }
        EXPECT_TRUE(colliderOffThroughout);
        EXPECT_EQ(indicator, row.indicatorShown);
        EXPECT_TRUE(okHiddenWithIndicator);

        w.world.RunFrames(2);
        // The check has answered: the button is back in every case.
        EXPECT_FALSE(box->LoadingIndicator()->Enabled());
        EXPECT_TRUE(ok->GetGameObject()->ActiveSelf());
        EXPECT_TRUE(ok->Collider()->Enabled());
        if (row.connected) {
            EXPECT_TRUE(w.RunUntilClosed(box));
        } else {
            EXPECT_TRUE(w.world.Log().Contains("No internet connection!!!"));
            w.Run(1.0);
            EXPECT_EQ(box->GetViewState(), ViewState::Opened);
        }
    }
}

TEST(InternetCheckMessageBoxTest, ClosingDuringACheckPutsTheButtonBackAndALateAnswerClosesNothingElse) {
    GameViewsWorld w;
    auto* box = w.OpenBox<InternetCheckMessageBox>();
    box->SetConnectionCheck([] { return AnswerAfter(2.0, true); });
    box->OkButton()->OnClick();
    // 0.6 s is past the half-second delay and well before the answer at 2.0 s, so the box is
    // closed with its indicator on and its check pending.
    w.Run(0.6);
    ASSERT_TRUE(box->LoadingIndicator()->Enabled());
    BaseMessageBox::CloseLast();
    // No frame is run between the close and these three checks, so the button must be restored
    // within the call itself.
    EXPECT_FALSE(box->LoadingIndicator()->Enabled());
    EXPECT_TRUE(box->OkButton()->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(box->OkButton()->Collider()->Enabled());
    ASSERT_TRUE(w.RunUntilClosed(box));

    // The connected answer arrives while another box is shown: that box stays.
    auto* info = w.OpenBox<InfoMessageBox>();
    // The press was already more than 0.6 s ago, so 2.0 s more is sure to pass the moment the old
    // answer falls due.
    w.Run(2.0);
    EXPECT_EQ(info->GetViewState(), ViewState::Opened);
    EXPECT_EQ(box->GetViewState(), ViewState::Closed);
}

// With the real connectivity check: no network answers after a frame and keeps the box; a probe that
// gets any answer (an HTTP 500 here) counts as connected and closes it.
TEST(InternetCheckMessageBoxTest, TheRealCheckKeepsTheBoxOfflineAndClosesItOnceTheProbeAnswers) {
    GameViewsWorld w;
    TestSupport::LoopbackServer probe(true);
    Engine::HttpClient::SetTestCaFile(probe.CaFile());
    ASSERT_TRUE(Tablewise::ConnectionListener::SetProbeUrl(probe.ServiceUrl("probe")));
    probe.Script("probe", TestSupport::Reply(500, "down for maintenance"));
    auto* box = w.OpenBox<InternetCheckMessageBox>();

    w.device->reachability = Engine::NetworkReachability::NotReachable;
    box->OkButton()->OnClick();
    w.world.RunFrames(2);
    EXPECT_TRUE(w.world.Log().Contains("No internet connection!!!"));
    // An offline press has to be settled from the reachability alone, without a request.
    EXPECT_EQ(probe.RequestCount(), 0u);
    EXPECT_EQ(box->GetViewState(), ViewState::Opened);
    EXPECT_TRUE(box->OkButton()->Collider()->Enabled());

    w.device->reachability = Engine::NetworkReachability::ViaLocalAreaNetwork;
    box->OkButton()->OnClick();
    // The reply crosses a real loopback connection, so the test pumps until the state changes
    // instead of running a fixed time.
    ASSERT_TRUE(TestSupport::PumpUntil(w.world, [&] { return box->GetViewState() != ViewState::Opened; }));
    EXPECT_EQ(probe.RequestCount(), 1u);
    EXPECT_TRUE(w.RunUntilClosed(box));
}

}  // namespace
