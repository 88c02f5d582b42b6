// The gameplay page's level loop with a test mode: which entry plays, the end flows in their order,
// the interstitial rule, the harder-levels notice, and one end flow per level.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/particle_system.h"
#include "shell/config/scene_loader.h"
#include "shell/gameplay/loop_world.h"
#include "ui/text/text.h"

using namespace LoopTest;
using Tablewise::Settings;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Gives an empty string when the page has no LevelText, so a missing label fails the comparison
// instead of crashing the test.
std::string DayLabel(const LoopWorld& w) {
    auto* text = w.Page()->GetGameObject()->GetTransform()->Find("LevelText");
    return text ? text->GetGameObject()->GetComponent<Vorlane::UI::Text>()->Value() : "";
}

// Looks the part up by name below the page's own transform and gives null when there is none.
Engine::GameObject* PagePart(const LoopWorld& w, const std::string& name) {
    Engine::Transform* t = w.Page()->GetGameObject()->GetTransform()->Find(name);
    return t ? t->GetGameObject() : nullptr;
}

TEST(LevelLoopTest, TenPlayableEntriesWrapAroundAndTheDayLabelCountsOn) {
    Options options;
    // Even entries are mode A and odd ones mode B, so each win must change the mode, and a level
    // that was merely reloaded would be noticed.
    for (int i = 0; i < 10; ++i) options.levels.push_back(Entry{i % 2 ? kModeB : kModeA, i % kOptions});
    LoopWorld w(options);
    ASSERT_TRUE(w.BootToGamePlay());
    ASSERT_TRUE(w.RunUntilPlaying());
    EXPECT_EQ(w.Mode()->Name(), "A");
    EXPECT_EQ(w.Mode()->Option(), 0);
    EXPECT_EQ(DayLabel(w), "Day 1");
    // The number of wins is also the stored level number. After win 3, entry 3 plays, which is
    // mode B with option 3 % kOptions.
    for (int i = 1; i <= 10; ++i) {
        ASSERT_TRUE(w.WinAndWait()) << "win " << i;
        EXPECT_EQ(w.Mode()->Name(), i % 2 ? "B" : "A");
        // The first remainder finds the entry in the list of ten and the second its option. Win 10
        // gives 10 % 10 = 0, so entry 0 plays again with option 0.
        EXPECT_EQ(w.Mode()->Option(), i % 10 % kOptions);
    }
    // The number keeps counting while the index wraps: 10 % 10 = 0. The label is the number plus
    // one, hence Day 11.
    EXPECT_EQ(Settings::CurrentLevelNumber(), 10);
    EXPECT_EQ(Settings::CurrentLevelIndex(), 0);
    EXPECT_EQ(DayLabel(w), "Day 11");
    // Each won level's scene went; one mode scene is loaded at a time.
    EXPECT_EQ(LoopWorld::CountOf("A.UnloadAsync") + LoopWorld::CountOf("B.UnloadAsync"), 10u);
    // After the tenth win mode A plays, so the scene of the ninth win's mode B must be gone.
    EXPECT_FALSE(Engine::SceneManager::GetSceneByName("TestB").IsValid());
}

// An entry that cannot be played is passed over: the next level number is stored and the next entry
// plays with its own option.
TEST(LevelLoopTest, EntriesThatCannotBePlayedArePassedOver) {
    struct Case {
        const char* name;
        // No value puts a null entry into the level list.
        std::optional<Entry> entry;
        const char* logged;  // a line the pass must log, or none
    };
    // Valid options run from 0 to kOptions - 1, so the second and third cases sit just outside
    // either end. The last case differs from the others in that its scene has to be loaded before
    // the fault can be seen.
    const Case cases[] = {
        {"scene not in the build", Entry{kModeNotInBuild, 0}, nullptr},
        {"option index equal to the options count", Entry{kModeA, kOptions}, nullptr},
        {"negative option index", Entry{kModeA, -1}, nullptr},
        {"null entry", std::nullopt, "[GamePlayPage] Scene with index 0 not found!"},
        {"mode without a row in the mode table", Entry{kModeUnknown, 0}, nullptr},
        {"scene without a game mode", Entry{kModeWithoutController, 0}, "has no game mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options options;
        // The unplayable entry comes first. The entry after it has option 1, which none of the bad
        // entries has, so the mode and option together prove which entry plays. The third entry
        // shows that the pass stops at the first playable one.
        options.levels = {c.entry, Entry{kModeA, 1}, Entry{kModeB, 2}};
        LoopWorld w(options);
        ASSERT_TRUE(w.BootToGamePlay());
        ASSERT_TRUE(w.RunUntilPlaying());
        EXPECT_EQ(w.Mode()->Name(), "A");
        EXPECT_EQ(w.Mode()->Option(), 1);
        // The passed entry counts as a level, so the stored number moves from 0 to 1 and the label
        // reads Day 2 although nothing was won.
        EXPECT_EQ(Settings::CurrentLevelNumber(), 1);
        EXPECT_EQ(DayLabel(w), "Day 2");
        // Where no line is named, the page must pass the entry over without logging anything under
        // its own tag.
        if (c.logged)
            EXPECT_TRUE(w.world.Log().Contains(c.logged));
        else
            EXPECT_FALSE(w.world.Log().Contains("[GamePlayPage]"));
        // A scene that was loaded to find it had no game mode went again.
        EXPECT_FALSE(Engine::SceneManager::GetSceneByName("TestEmpty").IsValid());
    }
}

// A mode that ends its level already in Load is heard once play starts; one that refuses its level
// there is passed over like an entry that cannot be played, with only its own line logged.
TEST(LevelLoopTest, ALevelEndedOrRefusedInLoadIsHandledWhenPlayStarts) {
    struct Case {
        const char* name;
        // Run from inside the mode's Load, before the page has started play.
        std::function<void(TestMode&)> inLoad;
        // Tells from the trace and the settings that the page has dealt with what happened in
        // Load.
        std::function<bool()> handled;
    };
    // A win and a refusal finish in the same place, with B loaded and level number 1. The extra
    // checks for the refused case further down tell the two apart.
    const Case cases[] = {
        {"won in Load", [](TestMode& m) { m.Win(); },
         [] { return LoopWorld::CountOf("B.OnLoaded") == 1 && Settings::CurrentLevelNumber() == 1; }},
        {"lost in Load", [](TestMode& m) { m.Lose(); },
         [] { return LoopWorld::CountOf("DefeatPopup.Open") == 1; }},
        {"refused in Load", [](TestMode& m) { m.Refuse(); },
         [] { return LoopWorld::CountOf("B.OnLoaded") == 1 && Settings::CurrentLevelNumber() == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options options;
        options.levels = {Entry{kModeA, 0}, Entry{kModeB, 2}};
        LoopWorld w(options);
        // The hook is static and runs for each mode that loads, so the name check is needed:
        // without it B would win, lose or refuse in its own Load as well.
        TestMode::onLoad = [&c](TestMode& m) {
            if (m.Name() == "A") c.inLoad(m);
        };
        ASSERT_TRUE(w.BootToGamePlay());
        EXPECT_TRUE(w.world.RunUntil(c.handled, 900)) << ::testing::PrintToString(Trace());
        // The level must be loaded a single time, so neither an early end nor a refusal makes the
        // page try it again.
        EXPECT_EQ(LoopWorld::CountOf("A.Load 0"), 1u);
        // A refused level never reaches OnLoaded and its scene is unloaded. The mode has already
        // logged its reason once, so the page adds no line of its own.
        if (std::string(c.name) == "refused in Load") {
            EXPECT_EQ(LoopWorld::CountOf("A.OnLoaded"), 0u);
            EXPECT_FALSE(Engine::SceneManager::GetSceneByName("TestA").IsValid());
            EXPECT_EQ(w.world.Log().Count("[TestA] Authoring error: no level in this option"), 1u);
            EXPECT_FALSE(w.world.Log().Contains("[GamePlayPage]"));
        }
        // The hook holds a reference to this case and outlives the world, so it is cleared before
        // another world can call it.
        TestMode::onLoad = nullptr;
    }
}

TEST(LevelLoopTest, NothingPlayableMakesOnePassThenStaysOnThePageWithoutALevel) {
    Options options;
    // Three different kinds of failure, so the single pass has to get beyond a scene that is not
    // in the build, a null entry and a scene that loads without a game mode.
    options.levels = {Entry{kModeNotInBuild, 0}, std::nullopt, Entry{kModeWithoutController, 0}};
    LoopWorld w(options);
    ASSERT_TRUE(w.BootToGamePlay());
    // Long enough for a second pass to begin, which the log counts of one below would reveal.
    w.world.RunFrames(120);
    EXPECT_EQ(w.Page()->State(), GamePlayPage::LevelState::None);
    EXPECT_EQ(w.Page()->CurrentGameMode(), nullptr);
    // A pass that plays nothing counts no level as passed over.
    EXPECT_EQ(Settings::CurrentLevelNumber(), 0);
    // Logged once for the whole pass, not once for each entry.
    EXPECT_EQ(w.world.Log().Count("No entry of the level list can be played"), 1u);
    // Of the three entries only the null one logs this text, so a count of one also means the list
    // was walked once.
    EXPECT_EQ(w.world.Log().Count("not found!"), 1u);
    EXPECT_EQ(DayLabel(w), "Day 1");
    // The picture the first level fades in from no longer hides the page.
    EXPECT_FALSE(PagePart(w, "CrossScenePicture")->ActiveSelf());
}

TEST(LevelLoopTest, AnEmptyListLoadsNothingAndKeepsTheLevelNumber) {
    // The default options hold no levels at all.
    LoopWorld w;
    ASSERT_TRUE(w.BootToGamePlay());
    w.world.RunFrames(30);
    // An empty list gives no index to play, so the number stays at 0 and the label still shows the
    // first day.
    EXPECT_EQ(Settings::CurrentLevelNumber(), 0);
    EXPECT_EQ(w.Page()->CurrentGameMode(), nullptr);
    EXPECT_EQ(w.world.Log().Count("The level list is empty"), 1u);
    EXPECT_EQ(DayLabel(w), "Day 1");
}

// Keeps the steps of the end flows and drops other trace entries, such as those of the settings
// popup, so that tests can compare the whole sequence element by element.
std::vector<std::string> FlowTrace() {
    return LoopWorld::TraceOf({"CheckConnection", "RateUs", "LevelEvent", "Interstitial", "A.", "B.",
                               "VictoryPopup.", "InfoMessageBox.", "DefeatPopup.", "Rewarded"});
}

// From the win to the next level, in the order the steps are written.
TEST(LevelLoopTest, TheWonFlowRunsItsStepsInOrderForEitherAdsPlace) {
    struct Case {
        int adsPlace;
        std::vector<std::string> expected;
    };
    // Common to both ads places: the level plays, and after the win the connection check comes
    // first, then the rating request and the level event.
    const std::vector<std::string> start = {"A.Load 0", "A.OnLoaded", "CheckConnection", "RateUs 1",
                                            "LevelEvent 100 1 1"};
    const std::vector<std::string> celebrate = {"A.AnimateClose", "VictoryPopup.Open Well done A"};
    // The next level loads while the victory popup is still open, so the popup covers the change
    // of scenes. OnLoaded comes after the popup has closed, so play does not start beneath it.
    const std::vector<std::string> next = {"A.UnloadAsync", "B.Load 2", "VictoryPopup.Closed", "B.OnLoaded"};
    auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // The place moves a single step. With 0 the interstitial comes before the celebration, with 1
    // after it and before the old level is unloaded.
    const Case cases[] = {
        {0, join({start, {"Interstitial"}, celebrate, next})},
        {1, join({start, celebrate, {"Interstitial"}, next})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adsPlace);
        Options options;
        options.levels = {Entry{kModeA, 0}, Entry{kModeB, 2}};
        // The connection check is switched on here so that its place in the order is tested too.
        options.gameData = {{"AdsPlace", c.adsPlace}, {"ShowInternetConnection", true}};
        LoopWorld w(options);
        w.services->interstitialAvailable = true;
        ASSERT_TRUE(w.BootToGamePlay());
        ASSERT_TRUE(w.RunUntilPlaying());
        EXPECT_EQ(w.Page()->AdsPlace(), static_cast<Tablewise::AdsPlace>(c.adsPlace));
        ASSERT_TRUE(w.WinAndWait());
        EXPECT_THAT(FlowTrace(), ElementsAreArray(c.expected));
        EXPECT_EQ(Settings::CurrentLevelNumber(), 1);
        // The flow raises the blocker and the ad stops the game time. Either one left behind would
        // make the next level unplayable, so both are checked once B runs.
        EXPECT_EQ(Vorlane::UI::BlockerManager::Current(), nullptr);
        EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
        EXPECT_TRUE(w.world.Log().Contains("OnInterstitialShowed"));
    }
}

TEST(LevelLoopTest, ASkipPlaysTheVideoThenContinuesAsAfterAWinWithoutInterstitials) {
    Options options;
    options.levels = {Entry{kModeA, 0}, Entry{kModeB, 1}};
    options.gameData = {{"ShowInternetConnection", true}};
    LoopWorld w(options);
    // An interstitial is on offer, so its absence from the trace is owed to the skip and not to a
    // lack of ads.
    w.services->interstitialAvailable = true;
    w.services->rewardedLoaded = true;
    ASSERT_TRUE(w.BootToGamePlay());
    ASSERT_TRUE(w.RunUntilPlaying());
    w.Tap(w.ScreenPointOf(PagePart(w, "SkipButton")));
    ASSERT_TRUE(w.world.RunUntil([] { return LoopWorld::CountOf("B.OnLoaded") == 1; }, 900));
    // The connection check comes before the video and is not repeated afterwards. Once the reward
    // arrives, the mode is told to skip, and from RateUs on the steps are those of a win, without
    // the interstitial.
    EXPECT_THAT(FlowTrace(), ElementsAre("A.Load 0", "A.OnLoaded", "CheckConnection", "Rewarded SkipLevel",
                                         "A.SkipLevel", "RateUs 1", "LevelEvent 100 1 1", "A.AnimateClose",
                                         "VictoryPopup.Open Well done A", "A.UnloadAsync", "B.Load 1",
                                         "VictoryPopup.Closed", "B.OnLoaded"));
    EXPECT_TRUE(w.world.Log().Contains(Engine::LogLevel::Warning, "Skip video"));
    // A skipped level counts like a won one, so the stored number moves on to 1.
    EXPECT_EQ(Settings::CurrentLevelNumber(), 1);
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
}

TEST(LevelLoopTest, AVideoWithoutRewardOrNoVideoSkipsNothing) {
    Options options;
    options.levels = {Entry{kModeA, 0}, Entry{kModeB, 1}};
    LoopWorld w(options);
    ASSERT_TRUE(w.BootToGamePlay());
    ASSERT_TRUE(w.RunUntilPlaying());
    Engine::Vector2 skip = w.ScreenPointOf(PagePart(w, "SkipButton"));
    // No rewarded video is loaded yet, so this tap must not even ask for one.
    w.Tap(skip);
    w.world.RunFrames(10);
    EXPECT_EQ(LoopWorld::CountOf("Rewarded SkipLevel"), 0u);
    w.services->rewardedLoaded = true;
    // The second tap does play a video, but it ends without a reward. The trace then holds the
    // video once and no A.SkipLevel.
    w.services->rewarded = false;
    w.Tap(skip);
    w.world.RunFrames(10);
    EXPECT_EQ(LoopWorld::CountOf("Rewarded SkipLevel"), 1u);
    EXPECT_EQ(LoopWorld::CountOf("A.SkipLevel"), 0u);
    // The video stops the game time. A level that is still marked as playing but stands still
    // would be stuck, so the scale is checked next to the state.
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
    EXPECT_TRUE(w.Playing());
    EXPECT_EQ(Settings::CurrentLevelNumber(), 0);
}

TEST(LevelLoopTest, ADefeatOffersAnInterstitialShowsThePopupAndPlaysTheSameEntryAgain) {
    Options options;
    options.levels = {Entry{kModeA, 2}, Entry{kModeB, 1}};
    LoopWorld w(options);
    w.services->interstitialAvailable = true;
    ASSERT_TRUE(w.BootToGamePlay());
    ASSERT_TRUE(w.RunUntilPlaying());
    // The loss is reported by the mode itself, and the page has to start the defeat flow from it.
    w.Mode()->Lose();
    // A second loss of the same level is not a second flow.
    w.Mode()->Lose();
    ASSERT_TRUE(w.world.RunUntil([] { return LoopWorld::CountOf("DefeatPopup.Open") == 1; }, 300));
    // Its restart button closes it, by pointer.
    w.Tap(
        LoopWorld::ScreenPointOf(Vorlane::UI::BasePopup::Get<DefeatPopup>()->ResetButton()->GetGameObject()));
    ASSERT_TRUE(w.RunUntilPlaying()) << ::testing::PrintToString(Trace());
    // The interstitial comes before the popup, and the level is unloaded only after the popup has
    // closed. Option 2 is loaded again, and the single DefeatPopup.Open shows that the second loss
    // started nothing.
    EXPECT_THAT(FlowTrace(), ElementsAre("A.Load 2", "A.OnLoaded", "Interstitial", "DefeatPopup.Open",
                                         "DefeatPopup.Closed", "A.UnloadAsync", "A.Load 2", "A.OnLoaded"));
    // A loss does not move the stored number, which is why the same entry plays again and not B.
    EXPECT_EQ(Settings::CurrentLevelNumber(), 0);
    EXPECT_EQ(Vorlane::UI::BlockerManager::Current(), nullptr);
}

TEST(LevelLoopTest, TheRestartButtonOffersAnInterstitialAndReloadsTheLevel) {
    Options options;
    options.levels = {Entry{kModeA, 1}, Entry{kModeB, 1}};
    LoopWorld w(options);
    w.services->interstitialAvailable = true;
    ASSERT_TRUE(w.BootToGamePlay());
    ASSERT_TRUE(w.RunUntilPlaying());
    w.Tap(w.ScreenPointOf(PagePart(w, "RestartButton")));
    ASSERT_TRUE(w.RunUntilPlaying());
    // A restart has no popup, rating request or level event. The interstitial is shown first, then
    // the same entry with option 1 is unloaded and loaded again.
    EXPECT_THAT(FlowTrace(), ElementsAre("A.Load 1", "A.OnLoaded", "Interstitial", "A.UnloadAsync",
                                         "A.Load 1", "A.OnLoaded"));
    EXPECT_EQ(Settings::CurrentLevelNumber(), 0);
}

// The page's own interval: strictly more than 15 s since the last interstitial closed.
TEST(LevelLoopTest, TheIntervalHoldsBackAnInterstitialUntilMoreThanItHasPassed) {
    Options options;
    options.levels = {Entry{kModeA, 0}, Entry{kModeB, 0}};
    LoopWorld w(options);
    w.services->interstitialAvailable = true;
    ASSERT_TRUE(w.BootToGamePlay());
    ASSERT_TRUE(w.RunUntilPlaying());
    // The first ad has to be due, so the clock is set well past the fake epoch. It is also frozen,
    // so the closing time is exactly this instant and the 15.0 s below is not blurred by running
    // time.
    const auto closed = FakeServices::Epoch() + std::chrono::hours(1);
    w.services->fixedNow = closed;
    ASSERT_TRUE(w.WinAndWait());
    ASSERT_EQ(LoopWorld::CountOf("Interstitial"), 1u);
    struct Step {
        // Seconds since the first interstitial closed.
        double after;
        // Interstitials shown in total up to and including this win.
        size_t shown;
    };
    // The order matters, as both steps share one world. At exactly 15.0 s nothing is shown and the
    // total stays 1, which also leaves the closing time as it was. So 15.1 s is measured from the
    // same instant, is over the limit and brings the total to 2.
    for (Step s : {Step{15.0, 1}, Step{15.1, 2}}) {
        SCOPED_TRACE(s.after);
        // Fractional seconds do not convert by themselves to a clock duration counted in whole
        // ticks, so the cast is spelled out.
        w.services->fixedNow = closed + std::chrono::duration_cast<Tablewise::PageServices::Clock::duration>(
                                            std::chrono::duration<double>(s.after));
        // The list has two entries and wraps, so there is a next level for each of the three wins.
        ASSERT_TRUE(w.WinAndWait());
        EXPECT_EQ(LoopWorld::CountOf("Interstitial"), s.shown);
    }
}

// With the last announced option 0 and options 0, 0, 1, 1, 2 in the list.
TEST(LevelLoopTest, TheHarderLevelsNoticeComesWhenTheNextTwoOptionsRise) {
    struct Case {
        int won;  // level number and index of the level won
        // The highest option already announced, as stored before the level is won.
        int lastMax;
        bool shown;
        // What the settings must hold once the next level plays.
        int storedAfter;
    };
    // Winning entry i looks at entries i + 1 and i + 2, and both options must be above the stored
    // one. In the second case entry 4's 2 is above 1 but entry 3's 1 is not, so one harder level
    // alone brings no notice.
    const Case cases[] = {
        {1, 0, true, 1},   // entries 2 and 3 (1, 1) both above 0
        {2, 1, false, 1},  // entry 3's 1 is not above 1
        {3, 1, false, 1},  // no second entry after it
        {4, 1, false, 0},  // the list starts over
        {0, 0, false, 0},  // entry 1's 0 is not above 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.won);
        Options options;
        for (int option : {0, 0, 1, 1, 2}) options.levels.push_back(Entry{kModeA, option});
        // The message text is part of the trace entry, so the counts below also prove that the
        // configured text was shown.
        options.gameData = {{"DifficultyWindowData", {{"Display", true}, {"Message", "Harder now"}}}};
        LoopWorld w(options);
        // Set after the world is built and before the page boots, so that the page starts on the
        // entry this case is about.
        Settings::SetCurrentLevelNumber(c.won);
        Settings::SetLastMaxOptionNumber(c.lastMax);
        ASSERT_TRUE(w.BootToGamePlay());
        ASSERT_TRUE(w.RunUntilPlaying());
        w.Mode()->Win();
        // The notice holds the flow until it is tapped, so without this branch the wait for play
        // below would run out.
        if (c.shown) {
            ASSERT_TRUE(w.world.RunUntil(
                [] { return LoopWorld::CountOf("InfoMessageBox.Open Harder now") == 1; }, 600));
            auto* box = Vorlane::UI::BaseMessageBox::Get<InfoMessageBox>();
            w.Tap(w.ScreenPointOf(box->TapArea()->GetGameObject()));
        }
        ASSERT_TRUE(w.RunUntilPlaying());
        // Counted after the next level has started, so a notice that came late would be caught as
        // well.
        EXPECT_EQ(LoopWorld::CountOf("InfoMessageBox.Open Harder now"), c.shown ? 1u : 0u);
        EXPECT_EQ(Settings::LastMaxOptionNumber(), c.storedAfter);
        // The number goes up by one with or without a notice. Winning level 4 stores 5, which is
        // past the end of the five entries and plays entry 0.
        EXPECT_EQ(Settings::CurrentLevelNumber(), c.won + 1);
    }
}

TEST(LevelLoopTest, ANullEntryAheadNeverBringsTheNotice) {
    Options options;
    // After entry 0 the next two are the null one and one with option 2. That 2 is above the
    // stored 0, so the null entry alone must hold the notice back.
    options.levels = {Entry{kModeA, 0}, std::nullopt, Entry{kModeA, 2}, Entry{kModeA, 2}};
    options.gameData = {{"DifficultyWindowData", {{"Display", true}, {"Message", "Harder now"}}}};
    LoopWorld w(options);
    ASSERT_TRUE(w.BootToGamePlay());
    // Nobody taps here, so a notice would keep the next level from starting and this wait would
    // fail.
    ASSERT_TRUE(w.WinAndWait());
    EXPECT_EQ(LoopWorld::CountOf("InfoMessageBox.Open Harder now"), 0u);
    // Nothing was announced, so the stored option must stay 0; raising it would swallow a later
    // notice.
    EXPECT_EQ(Settings::LastMaxOptionNumber(), 0);
}

// End to end by pointer: the win brings the notice while the blocker is up; a tap on the notice
// closes it and the next level loads.
TEST(LevelLoopTest, TheNoticeTakesATapWhileTheWonFlowHoldsTheBlocker) {
    Options options;
    // Winning level 1 puts entries 2 and 3 ahead, both with option 1 above the stored 0, so the
    // notice is due.
    for (int option : {0, 0, 1, 1}) options.levels.push_back(Entry{kModeA, option});
    options.gameData = {{"DifficultyWindowData", {{"Display", true}, {"Message", "Harder now"}}}};
    LoopWorld w(options);
    Settings::SetCurrentLevelNumber(1);
    ASSERT_TRUE(w.BootToGamePlay());
    ASSERT_TRUE(w.RunUntilPlaying());
    w.Mode()->Win();
    ASSERT_TRUE(
        w.world.RunUntil([] { return LoopWorld::CountOf("InfoMessageBox.Open Harder now") == 1; }, 600));
    auto* box = Vorlane::UI::BaseMessageBox::Get<InfoMessageBox>();
    // A real pointer tap and not a direct close: the notice must receive input although the flow's
    // blocker is up. Were the blocker in front of it, the flow would wait for ever.
    w.Tap(w.ScreenPointOf(box->TapArea()->GetGameObject()));
    ASSERT_TRUE(w.RunUntilPlaying(600));
    EXPECT_EQ(LoopWorld::CountOf("InfoMessageBox.Closed"), 1u);
    EXPECT_EQ(w.Mode()->Option(), 1);
    EXPECT_EQ(Settings::CurrentLevelNumber(), 2);
    // The blocker has to be released at the end of the flow, or the new level could not be
    // touched.
    EXPECT_EQ(Vorlane::UI::BlockerManager::Current(), nullptr);
}

// Game time stands still while the ad plays, so the confetti's wait resumes only after it.
TEST(LevelLoopTest, TheConfettiDelayStandsStillWhileAnAdHoldsItsCallback) {
    Options options;
    options.levels = {Entry{kModeA, 0}, Entry{kModeB, 0}};
    LoopWorld w(options);
    w.services->interstitialAvailable = true;
    // The ad takes 30 frames to call back, and the game time stands still for as long.
    w.services->interstitialFrames = 30;
    ASSERT_TRUE(w.BootToGamePlay());
    ASSERT_TRUE(w.RunUntilPlaying());
    // Longer than the victory popup, so the confetti's wait is the one the flow waits for.
    auto* confetti = PagePart(w, "Confetti")->GetComponent<Engine::ParticleSystem>();
    // The flow waits as long as the particles live. Four seconds at 60 frames a second are the 240
    // frames of delayFrames.
    confetti->Main().startLifetime = Engine::MinMaxCurve(4.0f);
    const int delayFrames = 240;
    // Counted in frames, because frames go on while the game time is stopped.
    const long long won = Engine::Time::FrameCount();
    w.Mode()->Win();
    // The unload is the first step after the confetti's wait, so it marks the end of that wait.
    ASSERT_TRUE(w.world.RunUntil([] { return LoopWorld::CountOf("A.UnloadAsync") == 1; }, 600));
    const long long waited = Engine::Time::FrameCount() - won;
    // At least 30 + 240 = 270 frames must pass. If the delay ran on during the ad, the two would
    // overlap and the unload would come about 30 frames sooner.
    EXPECT_GE(waited, 30 + delayFrames);
    // Six spare frames cover the handover between steps. A delay that started over after the ad,
    // or ran twice, would exceed them.
    EXPECT_LE(waited, 30 + delayFrames + 6);
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
}

// A tap on restart (or settings) during the won flow's connection check changes nothing: one flow
// per level.
TEST(LevelLoopTest, RestartTappedDuringTheConnectionCheckRunsOneFlowOnly) {
    Options options;
    options.levels = {Entry{kModeA, 0}, Entry{kModeB, 0}};
    options.gameData = {{"ShowInternetConnection", true}};
    LoopWorld w(options);
    w.services->interstitialAvailable = true;
    // Ten frames of checking leave a gap in which the buttons can be tapped after the win.
    w.services->connectionFrames = 10;
    ASSERT_TRUE(w.BootToGamePlay());
    ASSERT_TRUE(w.RunUntilPlaying());
    // Both points are worked out before the win, so the taps can follow it without delay and fall
    // inside the check.
    const Engine::Vector2 restart = w.ScreenPointOf(PagePart(w, "RestartButton"));
    const Engine::Vector2 settings = w.ScreenPointOf(PagePart(w, "SettingsButton"));
    w.Mode()->Win();
    // One frame lets the won flow begin its connection check before the first tap.
    w.world.RunFrame();
    w.Tap(restart);
    w.Tap(settings);
    ASSERT_TRUE(w.RunUntilPlaying());
    // Gives a second flow, had one been started, time to leave its marks in the trace before the
    // counts are read.
    w.world.RunFrames(60);
    EXPECT_EQ(LoopWorld::CountOf("A.UnloadAsync"), 1u);
    EXPECT_EQ(LoopWorld::CountOf("SettingsPopup.Open"), 0u);
    EXPECT_EQ(LoopWorld::CountOf("Interstitial"), 1u);
    // B plays with level number 1, so the win was carried through and the tapped restart did not
    // bring A back.
    EXPECT_EQ(w.Mode()->Name(), "B");
    EXPECT_EQ(Settings::CurrentLevelNumber(), 1);
}

// A reward that arrives after the level was won changes nothing.
TEST(LevelLoopTest, ASkipRewardThatArrivesAfterAWinIsIgnored) {
    Options options;
    // The third entry gives a wrongly applied skip somewhere to go: it would move on from B and
    // store 2 instead of 1.
    options.levels = {Entry{kModeA, 0}, Entry{kModeB, 0}, Entry{kModeA, 1}};
    LoopWorld w(options);
    w.services->rewardedLoaded = true;
    // The reward arrives 30 frames after the tap, by which time the level has already been won.
    w.services->rewardedFrames = 30;
    ASSERT_TRUE(w.BootToGamePlay());
    ASSERT_TRUE(w.RunUntilPlaying());
    w.Tap(w.ScreenPointOf(PagePart(w, "SkipButton")));
    ASSERT_EQ(LoopWorld::CountOf("Rewarded SkipLevel"), 1u);
    // The video has stopped the game time. It is put back to 1 by hand so that the won flow can
    // run while the video's callback is still pending.
    Engine::Time::SetTimeScale(1);
    w.Mode()->Win();
    ASSERT_TRUE(w.RunUntilPlaying());
    // Runs well beyond the 30 frames of the video, so the late reward has arrived before the
    // checks.
    w.world.RunFrames(60);
    EXPECT_EQ(LoopWorld::CountOf("A.SkipLevel"), 0u);
    EXPECT_EQ(LoopWorld::CountOf("A.UnloadAsync"), 1u);
    EXPECT_EQ(Settings::CurrentLevelNumber(), 1);
}

// The level unloads and labels by what it loaded, not by what the list says now.
TEST(LevelLoopTest, AListReplacedDuringALevelNeverUnloadsAnotherScene) {
    Options options;
    options.levels = {Entry{kModeA, 0}, Entry{kModeA, 1}};
    LoopWorld w(options);
    ASSERT_TRUE(w.BootToGamePlay());
    ASSERT_TRUE(w.RunUntilPlaying());
    // Entry 0 now names another mode than the one being played, while entry 1 is B with option 2.
    // The level number is untouched, so the win still moves on to entry 1.
    Tablewise::SceneLoader::Instance().SetLevelsData(
        R"([{"Mode": 1, "OptionIndex": 0}, {"Mode": 1, "OptionIndex": 2}])");
    ASSERT_TRUE(w.WinAndWait());
    // The popup takes its text from the mode that was played. Read from the new list, entry 0
    // would give the text of B.
    EXPECT_EQ(LoopWorld::CountOf("VictoryPopup.Open Well done A"), 1u);
    // Going by the new list, the page would look for TestB to unload and leave TestA loaded next
    // to the next level.
    EXPECT_FALSE(Engine::SceneManager::GetSceneByName("TestA").IsValid());
    EXPECT_TRUE(Engine::SceneManager::GetSceneByName("TestB").IsValid());
    EXPECT_EQ(w.Mode()->Name(), "B");
    EXPECT_EQ(w.Mode()->Option(), 2);
}

TEST(LevelLoopTest, TheSettingsButtonPausesTheLevelUntilThePopupCloses) {
    Options options;
    options.levels = {Entry{kModeA, 0}, Entry{kModeB, 0}};
    LoopWorld w(options);
    ASSERT_TRUE(w.BootToGamePlay());
    ASSERT_TRUE(w.RunUntilPlaying());
    // The tap goes through the real button, so the page itself must pause the mode and open the
    // popup.
    w.Tap(w.ScreenPointOf(PagePart(w, "SettingsButton")));
    ASSERT_TRUE(w.world.RunUntil([] { return LoopWorld::CountOf("SettingsPopup.Open") == 1; }, 120));
    // A win while the popup is open waits for it.
    w.Mode()->Win();
    // The win is already reported. Thirty frames without the rating request show that the flow has
    // not begun behind the popup.
    w.world.RunFrames(30);
    EXPECT_EQ(LoopWorld::CountOf("RateUs 1"), 0u);
    Vorlane::UI::BasePopup::CloseLast();
    ASSERT_TRUE(w.RunUntilPlaying());
    // The level is paused before the popup opens and resumed before it reports closed. The rating
    // request for the win comes last, so the held win is kept and not lost.
    EXPECT_THAT(LoopWorld::TraceOf({"A.Pause", "A.Resume", "SettingsPopup.", "RateUs"}),
                ElementsAre("A.Pause", "SettingsPopup.Open", "A.Resume", "SettingsPopup.Closed", "RateUs 1"));
}

}  // namespace
