// The emoji popper on the recycler, and the wall-clock timer on a fake UTC clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/main_thread/main_thread_helper.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "shell/widgets/emoji.h"
#include "shell/widgets/timer.h"
#include "ui/exceptions.h"
#include "ui/recycler/recycler.h"

using Tablewise::SushiSlicing::Emoji;
using Tablewise::SushiSlicing::EmojiManager;
using ::testing::ElementsAre;

namespace {

std::shared_ptr<Engine::Sprite> MakeSprite(const std::string& name) {
    auto sprite = Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(8, 8));
    sprite->SetName(name);
    return sprite;
}

// A world in which the recycler can build emojis from a template made in code, with a manager that
// has one happy and one sad sprite. With a single sprite in each list, the sprite a pop shows is
// known in advance.
struct EmojiWorld {
    Engine::Testing::TestWorld world;
    Engine::Transform* container = nullptr;
    EmojiManager* manager = nullptr;
    std::shared_ptr<Engine::Sprite> happy = MakeSprite("happy"), sad = MakeSprite("sad");

    EmojiWorld() {
        Engine::Resources::SetJson("UI/Recycler", {{"_recyclelables", nlohmann::json::array()}});
        Engine::Resources::RegisterTemplate("Test/Emoji", [](Engine::Transform* parent) {
            auto* go = Engine::GameObject::Create("Emoji", parent);
            auto* image = Engine::GameObject::Create("Image", go->GetTransform());
            // The picture sits on a child object, so the emoji's own position can stay at zero
            // while the child carries the stacking depth and the pop's scale.
            go->AddComponent<Emoji>(image->AddComponent<Engine::SpriteRenderer>());
            return go;
        });
        Vorlane::UI::Recycler::RegisterTemplate(typeid(Emoji), "Test/Emoji");
        auto* go = Engine::GameObject::Create("manager");
        container = Engine::GameObject::Create("emojis", go->GetTransform())->GetTransform();
        // A scale other than one, so the scale check on the first emoji is made under a scaled
        // parent.
        container->SetLocalScale({2, 2, 2});
        manager = go->AddComponent<EmojiManager>(container, std::vector{happy},
                                                 std::vector<std::shared_ptr<Engine::Sprite>>{sad});
    }
    // Emojis that have gone back to the recycler and wait to be taken again.
    int Idle() { return Vorlane::UI::Recycler::IdleCount(typeid(Emoji)); }
};

TEST(EmojiTest, PopsStackedInFrontAndEachGoesBackAfterItsOwnSecondAndAHalf) {
    EmojiWorld w;
    w.manager->ShowPositive();
    ASSERT_EQ(Emoji::ActiveEmojis().size(), 1u);
    Emoji* first = Emoji::ActiveEmojis()[0];
    Engine::SpriteRenderer* firstImage = first->SpriteRenderer();
    EXPECT_EQ(first->Parent(), w.container);
    EXPECT_EQ(first->LocalPosition(), Engine::Vector3(0, 0, 0));
    EXPECT_EQ(first->Scale(), Engine::Vector3(1, 1, 1));
    EXPECT_EQ(firstImage->GetSprite(), w.happy);
    // No frame has run yet, so this is the start of the pop: fully transparent and with no width
    // or height.
    EXPECT_FLOAT_EQ(firstImage->GetColor().a, 0);
    EXPECT_EQ(firstImage->GetTransform()->LocalScale(), Engine::Vector3(0, 0, 1));

    w.world.RunSeconds(0.5);
    w.manager->ShowNegative();
    ASSERT_EQ(Emoji::ActiveEmojis().size(), 2u);
    Emoji* second = Emoji::ActiveEmojis()[1];
    EXPECT_EQ(second->SpriteRenderer()->GetSprite(), w.sad);
    EXPECT_FLOAT_EQ(firstImage->GetTransform()->LocalPosition().z, 0.0f);
    // The first emoji is still active, so the second is set 0.01 in front of it.
    EXPECT_FLOAT_EQ(second->SpriteRenderer()->GetTransform()->LocalPosition().z, -0.01f);
    // The first is fully up by now.
    EXPECT_FLOAT_EQ(firstImage->GetColor().a, 1);
    EXPECT_FLOAT_EQ(firstImage->GetTransform()->LocalScale().x, 1);
    EXPECT_FLOAT_EQ(firstImage->GetTransform()->LocalScale().y, 1);

    w.world.RunSeconds(0.95);  // 1.45 s after the first
    EXPECT_EQ(w.Idle(), 0);
    // At 1.45 s the first is already fading but has not gone back, which puts its return after
    // this point and before the next check.
    EXPECT_LT(firstImage->GetColor().a, 1);
    w.world.RunSeconds(0.1);  // 1.55 s
    EXPECT_EQ(w.Idle(), 1);
    // The second is 1.05 s old here and stays, so each emoji runs on its own time.
    EXPECT_THAT(Emoji::ActiveEmojis(), ElementsAre(second));
    w.world.RunSeconds(0.5);  // 1.55 s after the second
    EXPECT_EQ(w.Idle(), 2);
    EXPECT_TRUE(Emoji::ActiveEmojis().empty());

    // Taken again, a recycled emoji starts the stack anew.
    w.manager->ShowPositive();
    ASSERT_EQ(Emoji::ActiveEmojis().size(), 1u);
    // Depth 0 again although two emojis were shown before: the stack follows those now active, not
    // those ever shown.
    EXPECT_FLOAT_EQ(Emoji::ActiveEmojis()[0]->SpriteRenderer()->GetTransform()->LocalPosition().z, 0.0f);
}

TEST(EmojiTest, AnEmptySpriteListIsACheckedErrorThatTakesNoEmoji) {
    EmojiWorld w;
    EXPECT_THROW(EmojiManager::GetSprite({}), Vorlane::ArgumentOutOfRangeException);
    auto* go = Engine::GameObject::Create("bare");
    auto* bare = go->AddComponent<EmojiManager>(w.container, std::vector<std::shared_ptr<Engine::Sprite>>{},
                                                std::vector<std::shared_ptr<Engine::Sprite>>{});
    // The sprite has to be picked before an emoji is taken from the recycler; in the other order
    // the exception would leave one active with no picture.
    EXPECT_THROW(bare->ShowPositive(), Vorlane::ArgumentOutOfRangeException);
    EXPECT_TRUE(Emoji::ActiveEmojis().empty());
}

using Clock = Tablewise::Timer::Clock;
using std::chrono::seconds;

// Rounds to the nearest whole second and keeps the sign, so a timer 2 s past its end reads -2.
long Secs(Tablewise::Timer::TimeSpan span) {
    return static_cast<long>(std::chrono::round<seconds>(span).count());
}

// Runs a timer on two separate times: the clock value in now, which moves when a test changes it,
// and the world's frames, which drive the timer's routine. The timer's handlers and its clock
// capture this object's address, so it must not be copied or moved.
struct TimerWorld {
    Engine::Testing::TestWorld world;
    Clock::time_point now = Clock::time_point(seconds(1'800'000'000));
    // Events in the order they were raised, as the tests compare order as well as content.
    std::vector<std::string> trace;
    std::unique_ptr<Tablewise::Timer> timer;

    TimerWorld() {
        Vorlane::MainThreadHelper::Instance();
        world.RunFrame();  // the dispatcher hears focus changes once it has started
        timer = std::make_unique<Tablewise::Timer>([this] { return now; });
        timer->StopOnce += [this] { trace.push_back("StopOnce"); };
        timer->Stop += [this] { trace.push_back("Stop"); };
        timer->Elapsed += [this] { trace.push_back("Elapsed"); };
    }
    // The timer goes first, while the clock and the trace that its callbacks use still exist.
    ~TimerWorld() { timer.reset(); }
    // Subscribing to Tick at once adds an entry with the time left at that moment. A test that
    // wants only later ticks therefore clears the trace after this call.
    void TraceTicks() {
        timer->Tick +=
            [this](Tablewise::Timer::TimeSpan left) { trace.push_back("Tick" + std::to_string(Secs(left))); };
    }
    // The fake clock moves by a second; then frames run until the timer has ticked.
    void Second() {
        now += seconds(1);
        size_t before = trace.size();
        // Waits for a new entry of any kind, so it also ends when the timer stops. If nothing is
        // raised it gives up at the limit of 200, and the comparison in the test then fails.
        world.RunUntil([&] { return trace.size() > before; }, 200);
    }
    // One change of focus each call: lost, then back, then lost again.
    void FocusChange() {
        if (focused)
            Engine::Input::Script().LoseFocus();
        else
            Engine::Input::Script().GainFocus();
        focused = !focused;
        world.RunFrame();
    }
    bool focused = true;
};

TEST(TimerTest, CountsDownOnTheClockAndStopsAtTheTickThatPassesTheEnd) {
    TimerWorld w;
    w.TraceTicks();  // told at once: nothing left yet
    w.timer->StartTimer(seconds(5));
    EXPECT_TRUE(w.timer->IsStarted());
    // The first entry comes from subscribing, the other two from the start itself, which raises a
    // tick with the full time before any frame has run.
    EXPECT_THAT(w.trace, ElementsAre("Tick0", "Tick5", "Elapsed"));
    w.trace.clear();
    for (int i = 0; i < 4; ++i) w.Second();
    EXPECT_THAT(w.trace,
                ElementsAre("Tick4", "Elapsed", "Tick3", "Elapsed", "Tick2", "Elapsed", "Tick1", "Elapsed"));
    w.trace.clear();
    w.Second();
    // The fifth second brings 5 - 5 = 0. The stop events come before the last tick, and no Elapsed
    // follows them.
    EXPECT_THAT(w.trace, ElementsAre("StopOnce", "Stop", "Tick0"));
    EXPECT_FALSE(w.timer->IsStarted());
    EXPECT_TRUE(w.timer->IsElapsed());
    // StopOnce drops its handlers when raised, so a later run would need a new subscription, while
    // Stop keeps its own.
    EXPECT_TRUE(w.timer->StopOnce.Empty());
    w.trace.clear();
    w.now += seconds(5);
    w.world.RunSeconds(3);
    EXPECT_TRUE(w.trace.empty());  // the routine is over
}

TEST(TimerTest, AFocusChangeAfterAClockJumpRecomputesWhatIsLeft) {
    TimerWorld w;
    w.timer->StartTimer(seconds(10));
    w.now += seconds(7);  // seven seconds in the background
    w.FocusChange();
    // 10 - 7 = 3: the time left comes from the clock, not from the frames that ran, of which there
    // was just one.
    EXPECT_EQ(Secs(w.timer->TimeLeft()), 3);
    EXPECT_TRUE(w.timer->IsStarted());
    w.now += seconds(5);
    w.FocusChange();  // stored 3 s: recomputed, now past the end
    // The handler judges by the time stored before the change. That was 3 s, so it recomputes 10 -
    // 12 = -2 and does not stop yet.
    EXPECT_EQ(Secs(w.timer->TimeLeft()), -2);
    w.trace.clear();
    w.FocusChange();  // nothing left at the change: it stops
    EXPECT_THAT(w.trace, ElementsAre("StopOnce", "Stop"));
    EXPECT_TRUE(w.timer->IsElapsed());
    // Stopping sets the -2 back to zero.
    EXPECT_EQ(w.timer->TimeLeft(), Tablewise::Timer::TimeSpan{0});
}

TEST(TimerTest, APauseEndsTheRunSoAQuickRestartTicksOnce) {
    TimerWorld w;
    w.timer->StartTimer(seconds(10));
    w.timer->Pause();
    EXPECT_FALSE(w.timer->IsStarted());
    EXPECT_FALSE(w.timer->IsElapsed());
    // Paused, the focus handler is gone too.
    w.now += seconds(4);
    w.FocusChange();
    // Four seconds passed on the clock and the focus changed, yet the stored 10 s stay as they
    // were at the pause.
    EXPECT_EQ(Secs(w.timer->TimeLeft()), 10);

    w.timer->StartTimer(seconds(10));
    w.TraceTicks();
    w.trace.clear();
    w.now += seconds(1);
    w.world.RunSeconds(1.5);
    // The clock moved by one second, so a single tick reads 10 - 1 = 9. If the routine from before
    // the pause were still alive, 1.5 s of frames would show its tick as well.
    EXPECT_THAT(w.trace, ElementsAre("Tick9", "Elapsed"));
}

TEST(TimerTest, StartingARunningTimerLogsAndUpdatesKeepTheEndTime) {
    TimerWorld w;
    w.timer->StartTimer(seconds(10));
    w.timer->StartTimer(seconds(3));
    // The second start is refused with an error, and the run of 10 s goes on, as the Tick9 further
    // down shows.
    EXPECT_TRUE(w.world.Log().Contains(Engine::LogLevel::Error, "Таймер был уже запущен."));
    w.timer->StartOrUpdate(seconds(30));
    // The update changes the stored time at once, but it holds only until the next tick computes
    // 10 - 1 = 9 from the end time.
    EXPECT_EQ(Secs(w.timer->TimeLeft()), 30);
    w.TraceTicks();
    w.trace.clear();
    w.Second();  // the tick reckons from the end time, which the update left alone
    EXPECT_THAT(w.trace, ElementsAre("Tick9", "Elapsed"));
    w.timer->UpdateTimer(seconds(2));
    EXPECT_EQ(Secs(w.timer->TimeLeft()), 2);
    w.timer->Break();
    EXPECT_TRUE(w.timer->IsElapsed());
    w.trace.clear();
    w.world.RunSeconds(2);
    EXPECT_TRUE(w.trace.empty());  // a break raises nothing and ends the run
}

}  // namespace
