// The game's view bases on the fixed-step world: timings of the animated transitions, the dimming
// behind popups and message boxes, pages within the call, the shared blocker and typed parameters.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/fake_font.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/runtime/startup.h"
#include "engine/runtime/time.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "shell/views/blocker_manager.h"
#include "shell/views/fade_screen.h"
#include "shell/views/view_bases.h"
#include "shell/views/view_param_extensions.h"
#include "shell/views/view_startup.h"
#include "shell/widgets/buttons.h"
#include "ui/exceptions.h"
#include "ui/recycler/recycler.h"
#include "ui/text/text.h"
#include "ui/views/back_manager.h"

using namespace Vorlane::UI;
using Tablewise::FadeScreen;

namespace {

// Builds a small set of pages, popups and message boxes in code, runs them on a fixed-step world
// and checks positions, scales, alphas and completion times. ViewsWorld first files the
// configuration and templates, then loads the views and notes when an opening or closing
// completes; most tests open a view, run to a point in time and compare. Dimming screens and
// blockers come from the recycler, so the tests also check that they are given back. The tests of
// the scene transition and of the startup hooks use a bare world instead.
constexpr int kPopupLayer = 6;
// Both layer numbers are written into the layer configuration by ViewsWorld and compared with the
// layers of screens and blockers in the tests.
constexpr int kBoxLayer = 7;

class TestMainPage : public Page, public IMainPage {};
class TestLoadingPage : public Page, public ILoadingPage {};
class OtherPage : public Page {};
// The using declaration makes the base's FadeScreen member reachable from outside, so a test can
// ask whether it was set.
class PlainPopup : public Popup {
public:
    using Popup::FadeScreen;
};
class PlainBox : public MessageBox {};

// Gives the test the parts the template made.
struct Parts {
    Engine::Transform* container = nullptr;
    Tablewise::Button* closeArea = nullptr;
};

// The inherited constructors are needed because RegisterAnimated passes the container and the
// close areas when it adds the component.
class DimmedPopup : public AnimatedPopup {
public:
    using AnimatedPopup::AnimatedPopup;
    using AnimatedPopup::FadeScreen;
};
class InfoBox : public AnimatedMessageBox {
public:
    using AnimatedMessageBox::AnimatedMessageBox;
};

std::shared_ptr<Engine::Sprite> WhiteSprite() {
    return Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(4, 4));
}

// A view with a container holding a sprite, a text and a switched-off sprite, and a close area.
template <class T>
void RegisterAnimated(const std::string& path, std::shared_ptr<Engine::FakeFont> font) {
    const std::string name = ShortName(Internal::FullTypeName<T>());
    // The builder runs later, when the views are loaded, so it holds the font and the name by
    // value and not by reference.
    Engine::Resources::RegisterTemplate(path, [font, name](Engine::Transform* parent) {
        Engine::GameObject* go = Engine::GameObject::Create(name, parent);
        auto* container = Engine::GameObject::Create("Container", go->GetTransform());
        // A depth scale other than 1 lets the timing test see that the opening animation leaves z
        // alone.
        container->GetTransform()->SetLocalScale({1, 1, 2});
        auto* image = Engine::GameObject::Create("Image", container->GetTransform());
        image->AddComponent<Engine::SpriteRenderer>()->SetSprite(WhiteSprite());
        auto* hidden = Engine::GameObject::Create("Hidden", container->GetTransform());
        hidden->AddComponent<Engine::SpriteRenderer>()->SetSprite(WhiteSprite());
        // An inactive child is kept among the renderers because Alphas collects it too: it has to
        // be at full alpha after a closing like the others.
        hidden->SetActive(false);
        TextSettings s;
        s.text = "Day 3";
        s.font = font;
        s.quality = 10;
        s.boundary = {10, 10};
        Engine::GameObject::Create("Label", container->GetTransform())->AddComponent<Text>(std::move(s));
        // Placed beside the container and not inside it, so the area does not shrink and grow with
        // the box.
        auto* area =
            Engine::GameObject::Create("Outside", go->GetTransform())->AddComponent<Tablewise::Button>();
        // Added last, because the component's constructor takes the container and the close area
        // and both must exist by then.
        go->template AddComponent<T>(container->GetTransform(), std::vector<Tablewise::Button*>{area});
        return go;
    });
}

// Files a template with nothing but the view component on it, for views whose transitions need no
// container.
template <class T>
void RegisterPlain(const std::string& path) {
    const std::string name = ShortName(Internal::FullTypeName<T>());
    Engine::Resources::RegisterTemplate(path, [name](Engine::Transform* parent) {
        Engine::GameObject* go = Engine::GameObject::Create(name, parent);
        go->template AddComponent<T>();
        return go;
    });
}

// The shared fixture: an engine world with the views below loaded and the times of their last
// transitions recorded.
struct ViewsWorld {
    Engine::Testing::TestWorld world;
    std::shared_ptr<Engine::FakeFont> font = Engine::FakeFont::Create(10, 12, 8);
    // Popups and boxes write to the same two values, and a later event replaces an earlier one, so
    // a test that looks at a second cycle resets them first.
    std::optional<double> opened, closed;

    ViewsWorld() {
        auto data = std::make_shared<TextData>();
        data->Fonts.push_back(font);
        TextData::SetInstance(data);
        Engine::Resources::SetJson("Config/LayerManager",
                                   {{"_page", 5}, {"_popup", kPopupLayer}, {"_messageBox", kBoxLayer}});
        // The list of recyclables is empty; the blocker and the fade screen get their templates
        // from the two calls that follow.
        Engine::Resources::SetJson("UI/Recycler", {{"_recyclelables", nlohmann::json::array()}});
        Blocker::BuildTemplate();
        FadeScreen::BuildTemplate();
        BackManager::Setup();
        RegisterPlain<TestMainPage>("UI/Page/MainPage");
        RegisterPlain<TestLoadingPage>("UI/Page/LoadingPage");
        RegisterPlain<OtherPage>("UI/Page/OtherPage");
        RegisterPlain<PlainPopup>("UI/Popup/PlainPopup");
        RegisterPlain<PlainBox>("UI/MessageBox/PlainBox");
        RegisterAnimated<DimmedPopup>("UI/Popup/DimmedPopup", font);
        RegisterAnimated<InfoBox>("UI/MessageBox/InfoBox", font);
        BasePage::TypePath().Set<TestMainPage>("UI/Page/MainPage");
        BasePage::TypePath().Set<OtherPage>("UI/Page/OtherPage");
        // The loading page is filed through its own path instead of the table of page types, and
        // it has its own load routine further down.
        BasePage::LoadingPagePath() = "UI/Page/LoadingPage";
        BasePopup::TypePath().Set<PlainPopup>("UI/Popup/PlainPopup");
        BasePopup::TypePath().Set<DimmedPopup>("UI/Popup/DimmedPopup");
        BaseMessageBox::TypePath().Set<PlainBox>("UI/MessageBox/PlainBox");
        BaseMessageBox::TypePath().Set<InfoBox>("UI/MessageBox/InfoBox");

        // The load functions return routines, and a routine needs a behaviour to run on, so this
        // object exists only to host them.
        auto* host = Engine::GameObject::Create("runner")->AddComponent<Engine::Behaviour>();
        bool pages = false, popups = false, boxes = false;
        host->StartRoutine(BasePage::LoadLoadingPage());
        host->StartRoutine(BasePage::LoadAll([&] { pages = true; }));
        host->StartRoutine(BasePopup::LoadAll([&] { popups = true; }));
        host->StartRoutine(BaseMessageBox::LoadAll([&] { boxes = true; }));
        // Frames are run until all three loads have reported, so a test can ask for its views as
        // soon as the fixture is built.
        world.RunUntil([&] { return pages && popups && boxes; }, 200);

        // Subscribed after the loading, so only transitions started by the tests are recorded. The
        // handlers point to this object, so it must not be moved.
        BasePopup::OpenComplete() += [this](BasePopup*) { opened = Now(); };
        BasePopup::CloseComplete() += [this](BasePopup*) { closed = Now(); };
        BaseMessageBox::OpenComplete() += [this](BaseMessageBox*) { opened = Now(); };
        BaseMessageBox::CloseComplete() += [this](BaseMessageBox*) { closed = Now(); };
    }
    static double Now() { return Engine::Time::TimeSinceStart(); }
    // Runs until `seconds` after `start` have passed.
    void RunTo(double start, double seconds) {
        // The target is counted from a fixed start, so several calls in a row do not add up their
        // rounding to whole steps. The margin of 1e-9 avoids an extra step when the time is a hair
        // below the target.
        world.RunUntil([&] { return Now() >= start + seconds - 1e-9; }, 1000);
    }
    int IdleFadeScreens() { return Recycler::IdleCount(typeid(FadeScreen)); }
};

// Counts the screens in the whole world, held or idle, and so reveals a second one even if it was
// given back again.
int FadeScreens() {
    int count = 0;
    for (Engine::GameObject* go : Engine::AllObjects())
        if (go->GetComponent<FadeScreen>()) ++count;
    return count;
}

// Lists the alphas of the sprites first and of the texts after them. The true argument includes
// inactive children, so the switched-off sprite is covered as well.
template <class T>
std::vector<float> Alphas(T* view) {
    std::vector<float> alphas;
    for (auto* r : view->GetGameObject()->template GetComponentsInChildren<Engine::SpriteRenderer>(true))
        alphas.push_back(r->GetColor().a);
    for (auto* t : view->GetGameObject()->template GetComponentsInChildren<Text>(true))
        alphas.push_back(t->Color().a);
    return alphas;
}

TEST(AnimatedPopupTest, OpensFromAfterItsDelayToItsEndAndClosesWithTheFade) {
    ViewsWorld w;
    auto* popup = BasePopup::Get<DimmedPopup>();
    Engine::Transform* container = popup->Container();
    const double start = ViewsWorld::Now();
    BasePopup::Open<DimmedPopup>();
    FadeScreen* fade = popup->HeldFadeScreen();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->GetGameObject()->Layer(), kPopupLayer);

    // Timing table: time after the request, container scale x, whether the opening has completed.
    struct Row {
        double at;
        float scale;
        bool done;
    };
    const double step = w.world.Step();
    // The container waits at 0.45 until 0.13 s, overshoots to 1.03 at 0.13 + 0.189 = 0.319 s, dips
    // to 0.99 at 0.481 s and ends at 1.0 at 0.616 s. A scale of -1 marks a row that checks only
    // completion: one step before the end it must not be reported, two steps after it must.
    for (const Row& row : {Row{0.0, 0.45f, false}, Row{0.12, 0.45f, false}, Row{0.13 + 0.189, 1.03f, false},
                           Row{0.13 + 0.189 + 0.162, 0.99f, false}, Row{0.616 - step, -1, false},
                           Row{0.616 + 2 * step, 1.0f, true}}) {
        SCOPED_TRACE(row.at);
        w.RunTo(start, row.at);
        if (row.scale > 0) {
            EXPECT_NEAR(container->LocalScale().x, row.scale, 0.02);
        }
        EXPECT_FLOAT_EQ(container->LocalScale().z, 2.0f);
        EXPECT_EQ(w.opened.has_value(), row.done);
    }
    EXPECT_NEAR(*w.opened - start, 0.616, 2 * step);
    EXPECT_EQ(popup->Position().x, 0);
    w.RunTo(start, 0.85);
    EXPECT_FLOAT_EQ(fade->ScreenSprite()->GetColor().a, 1.0f);  // dimmed to 1 in 0.8 s

    const double closeStart = ViewsWorld::Now();
    BasePopup::CloseLast();
    // The closing animation of the view takes 0.27 s and the two extra steps absorb the rounding
    // to frames. The view is gone by then, but its closing is not complete.
    w.RunTo(closeStart, 0.27 + 2 * step);
    // Off screen, every collected renderer back at full alpha, the fade still running.
    EXPECT_EQ(popup->Position().x, 1000);
    EXPECT_EQ(popup->Position().y, 1000);
    EXPECT_THAT(Alphas(popup), ::testing::Each(1.0f));
    EXPECT_FALSE(w.closed.has_value());
    // The container is left at the scale where the closing animation ended, while the alphas are
    // already restored.
    EXPECT_NEAR(container->LocalScale().x, 0.67f, 1e-3);
    // 0.27 s of animation and 0.3 s for the screen to fade make 0.57 s, and only then is the
    // closing reported and the screen given back.
    w.RunTo(closeStart, 0.57 + 3 * step);
    ASSERT_TRUE(w.closed.has_value());
    EXPECT_NEAR(*w.closed - closeStart, 0.57, 3 * step);
    EXPECT_EQ(popup->HeldFadeScreen(), nullptr);
    EXPECT_EQ(w.IdleFadeScreens(), 1);
}

TEST(AnimatedPopupTest, AHeldFadeScreenIsKeptAndCloseAreasClose) {
    ViewsWorld w;
    auto* popup = BasePopup::Get<DimmedPopup>();
    BasePopup::Open<DimmedPopup>();
    FadeScreen* fade = popup->HeldFadeScreen();
    // Opening again while the screen is held takes no second one.
    popup->PlayDefaultAnimationOpen();
    EXPECT_EQ(popup->HeldFadeScreen(), fade);
    w.world.RunSeconds(1.0);
    // No idle screen and one in total: had the second opening taken another and returned it,
    // either number would be higher.
    EXPECT_EQ(w.IdleFadeScreens(), 0);
    EXPECT_EQ(FadeScreens(), 1);

    // The area outside the box closes it.
    auto* area = popup->GetGameObject()->GetTransform()->Find("Outside")->GetComponent<Tablewise::Button>();
    area->OnClick();
    // One second is well beyond the 0.57 s that a closing with a fade takes.
    w.world.RunSeconds(1.0);
    EXPECT_FALSE(BasePopup::IsOpen<DimmedPopup>());
    EXPECT_EQ(popup->GetViewState(), ViewState::Closed);
}

TEST(AnimatedMessageBoxTest, DimsOnlyWithIsShowFadeAndClosesWithoutTheFadeOtherwise) {
    ViewsWorld w;
    auto* box = BaseMessageBox::Get<InfoBox>();
    const double step = w.world.Step();

    BaseMessageBox::Open<InfoBox>(std::make_shared<ViewParam>("IsShowFade", true));
    FadeScreen* fade = box->HeldFadeScreen();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->GetGameObject()->Layer(), kBoxLayer);
    // 0.2 s is half of the 0.4 s fade, so the alpha must lie strictly between the ends; 0.25 s
    // later, at 0.45 s, the fade is over.
    w.world.RunSeconds(0.2);
    EXPECT_GT(fade->ScreenSprite()->GetColor().a, 0.0f);
    EXPECT_LT(fade->ScreenSprite()->GetColor().a, 1.0f);
    w.world.RunSeconds(0.25);
    EXPECT_FLOAT_EQ(fade->ScreenSprite()->GetColor().a, 1.0f);  // alpha 1 in 0.4 s
    // Brings the total to 0.75 s, past the 0.616 s of the opening, so the box is closed from its
    // fully opened state.
    w.world.RunSeconds(0.3);
    double closeStart = ViewsWorld::Now();
    BaseMessageBox::CloseLast();
    w.RunTo(closeStart, 0.57 + 3 * step);
    ASSERT_TRUE(w.closed.has_value());
    EXPECT_NEAR(*w.closed - closeStart, 0.57, 3 * step);
    EXPECT_FLOAT_EQ(fade->ScreenSprite()->GetColor().a, 0.0f);  // to 0, not 0.3
    EXPECT_EQ(box->HeldFadeScreen(), nullptr);
    EXPECT_EQ(w.IdleFadeScreens(), 1);

    // Both still hold the times of the first cycle and would make the checks below pass without a
    // new event.
    w.opened.reset();
    w.closed.reset();
    // The bag is present but lacks the key, which must count as no dimming.
    BaseMessageBox::Open<InfoBox>(std::make_shared<ViewParam>("other", 1));
    EXPECT_EQ(box->HeldFadeScreen(), nullptr);
    EXPECT_EQ(w.IdleFadeScreens(), 1);  // nothing taken
    w.world.RunSeconds(0.7);
    ASSERT_TRUE(w.opened.has_value());
    closeStart = ViewsWorld::Now();
    BaseMessageBox::CloseLast();
    w.RunTo(closeStart, 0.27 + 2 * step);
    ASSERT_TRUE(w.closed.has_value());  // no fade step
    EXPECT_NEAR(*w.closed - closeStart, 0.27, 2 * step);
}

TEST(PlainViewsTest, ThePopupShowsAfterTheDimmingAndGivesItsScreenBack) {
    ViewsWorld w;
    auto* popup = BasePopup::Get<PlainPopup>();
    const double start = ViewsWorld::Now();
    BasePopup::Open<PlainPopup>();
    FadeScreen* fade = popup->HeldFadeScreen();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->GetGameObject()->Layer(), kPopupLayer);
    // The dimming takes 0.3 s, so at 0.2 s the popup must still be parked at 1000, away from the
    // origin where it is shown.
    w.RunTo(start, 0.2);
    EXPECT_EQ(popup->Position().x, 1000);  // not before the dimming ends
    w.RunTo(start, 0.3 + 2 * w.world.Step());
    EXPECT_EQ(popup->Position().x, 0);
    EXPECT_NEAR(fade->ScreenSprite()->GetColor().a, 0.8f, 1e-5);
    ASSERT_TRUE(w.opened.has_value());

    BasePopup::CloseLast();
    EXPECT_EQ(popup->Position().x, 1000);  // it leaves at once
    // 0.4 s covers the 0.3 s fade with some frames to spare; the closing is complete only once the
    // screen has gone.
    w.world.RunSeconds(0.4);
    EXPECT_TRUE(w.closed.has_value());
    EXPECT_EQ(w.IdleFadeScreens(), 1);
    // The handle is cleared with the release: no stale screen is left behind.
    EXPECT_EQ(popup->HeldFadeScreen(), nullptr);
    EXPECT_FALSE(popup->FadeScreen.WasSet());
}

TEST(PlainViewsTest, TheMessageBoxDimsOnThePopupLayer) {
    ViewsWorld w;
    BaseMessageBox::Open<PlainBox>();
    auto* box = BaseMessageBox::Get<PlainBox>();
    ASSERT_NE(box->HeldFadeScreen(), nullptr);
    // The plain box takes the popup layer for its screen, unlike the animated box, whose screen
    // lies on the box layer.
    EXPECT_EQ(box->HeldFadeScreen()->GetGameObject()->Layer(), kPopupLayer);
    w.world.RunSeconds(0.4);
    BaseMessageBox::CloseLast();
    w.world.RunSeconds(0.4);
    EXPECT_EQ(box->HeldFadeScreen(), nullptr);
    EXPECT_EQ(w.IdleFadeScreens(), 1);
}

// The dimming is bound to the view: a view destroyed while it dims or undims is never resumed.
TEST(PlainViewsTest, AViewDestroyedDuringItsDimmingIsNotResumed) {
    // The first pass destroys the views while they dim for opening, the second while they undim
    // for closing.
    for (bool closing : {false, true}) {
        SCOPED_TRACE(closing);
        ViewsWorld w;
        BasePopup::Open<PlainPopup>();
        BaseMessageBox::Open<PlainBox>();
        // Both references go false with their objects, so they can still be tested after the
        // destruction.
        Engine::Ref<PlainPopup> popup(BasePopup::Get<PlainPopup>());
        Engine::Ref<PlainBox> box(BaseMessageBox::Get<PlainBox>());
        if (closing) {
            // Long enough for the 0.3 s dimming to end, so the second pass starts from opened
            // views.
            w.world.RunSeconds(0.5);
            ASSERT_TRUE(w.opened.has_value());
            BaseMessageBox::CloseLast();
            BasePopup::CloseLast();
        }
        // 0.1 s lies inside the 0.3 s fade, so a continuation is still pending when the objects
        // are destroyed.
        w.world.RunSeconds(0.1);
        Engine::DestroyImmediate(popup->GetGameObject());
        Engine::DestroyImmediate(box->GetGameObject());
        // Cleared after the destruction, so a value found below can only come from a view that was
        // resumed.
        w.opened.reset();
        w.closed.reset();
        w.world.RunSeconds(0.5);
        EXPECT_FALSE(popup);
        EXPECT_FALSE(w.opened.has_value());
        EXPECT_FALSE(w.closed.has_value());
    }
}

TEST(PlainViewsTest, APageOpensAndClosesWithinTheCall) {
    ViewsWorld w;
    BasePage::Open<TestMainPage>();
    auto* page = BasePage::GetPage<OtherPage>();
    // The page is moved in x and y only; its depth is remembered here and must be the same when it
    // is shown and when it is parked.
    Engine::Vector3 before = page->Position();
    BasePage::Open<OtherPage>();
    EXPECT_TRUE(BasePage::IsOpened<OtherPage>());
    // No frame is run in this test after the pages are asked for, so the move to the origin and
    // back must happen inside the calls.
    EXPECT_EQ(page->Position(), Engine::Vector3(0, 0, before.z));
    BasePage::Close(ViewType::Of<OtherPage>());
    EXPECT_FALSE(BasePage::IsOpened<OtherPage>());
    EXPECT_TRUE(BasePage::IsOpened<TestMainPage>());
    EXPECT_EQ(page->Position(), Engine::Vector3(1000, 1000, before.z));
}

TEST(BlockerManagerTest, CallsAreNotCountedAndADestroyedBlockerIsReplaced) {
    ViewsWorld w;
    BlockerManager::Hide();  // harmless alone
    BlockerManager::Show();
    Blocker* blocker = BlockerManager::Current();
    ASSERT_NE(blocker, nullptr);
    EXPECT_EQ(blocker->GetGameObject()->Layer(), kBoxLayer);
    EXPECT_TRUE(blocker->GetGameObject()->ActiveSelf());
    BlockerManager::Show();
    EXPECT_EQ(BlockerManager::Current(), blocker);  // the same one, shown again
    // Taken after two calls to Show. A single Hide must raise it by exactly one, since the calls
    // are not paired.
    int idle = Recycler::IdleCount(typeid(Blocker));
    BlockerManager::Hide();
    EXPECT_EQ(BlockerManager::Current(), nullptr);
    EXPECT_FALSE(blocker->GetGameObject()->ActiveSelf());
    EXPECT_EQ(Recycler::IdleCount(typeid(Blocker)), idle + 1);

    BlockerManager::Show(kPopupLayer);
    Engine::Ref<Blocker> held = BlockerManager::Current();
    EXPECT_EQ(held->GetGameObject()->Layer(), kPopupLayer);
    // The blocker is destroyed without being hidden first, so the manager still refers to it when
    // Show is called again and has to fetch another.
    Engine::DestroyImmediate(held->GetGameObject());
    BlockerManager::Show();
    ASSERT_NE(BlockerManager::Current(), nullptr);
    EXPECT_TRUE(BlockerManager::Current()->GetGameObject()->ActiveSelf());
    // Takes the last blocker down, so that the manager does not hold one when the test ends.
    BlockerManager::Hide();
}

TEST(ViewParamExtensionsTest, TypedReadsWithADefault) {
    auto param = std::make_shared<ViewParam>("maxLevel", 7);
    param->Add("sprite", static_cast<Engine::Sprite*>(nullptr));
    // An untyped null is stored besides the typed null pointer above; both have to be readable as
    // a pointer.
    param->Add("nothing", nullptr);
    // A missing bag gives the default just as a missing key does.
    EXPECT_EQ(ViewParamExtensions::GetValueOrDefault<int>(nullptr, "maxLevel", 0), 0);
    EXPECT_EQ(ViewParamExtensions::GetValueOrDefault<int>(param, "maxLevel", 0), 7);
    EXPECT_EQ(ViewParamExtensions::GetValueOrDefault<int>(param, "missing", 3), 3);
    // This address is only compared and never followed. It differs from null, so the checks can
    // tell a stored null from the fallback.
    Engine::Sprite* fallback = reinterpret_cast<Engine::Sprite*>(0x10);
    EXPECT_EQ(ViewParamExtensions::GetValueOrDefault<Engine::Sprite*>(param, "sprite", fallback), nullptr);
    EXPECT_EQ(ViewParamExtensions::GetValueOrDefault<Engine::Sprite*>(param, "nothing", fallback), nullptr);
    // The key exists but holds an integer, and a wrong type throws instead of quietly giving the
    // default.
    EXPECT_THROW(ViewParamExtensions::GetValueOrDefault<std::string>(param, "maxLevel", ""),
                 Vorlane::InvalidCastException);
}

TEST(FadeScreenTest, FormsMoveToTheOriginSetTheirLayerAndFade) {
    ViewsWorld w;
    FadeScreen* fade = Recycler::Get<FadeScreen>();
    ASSERT_NE(fade, nullptr);
    // The position passed in is not used as it stands: the screen is expected at the origin, on
    // the given layer. The task is kept so that the end of the fade can be checked.
    Engine::Task<void> shown = fade->Show({3, 4, 5}, 9, Engine::Color(0, 0, 1, 0));
    EXPECT_EQ(fade->GetGameObject()->Layer(), 9);
    EXPECT_EQ(fade->Position(), Engine::Vector3(0, 0, 0));
    w.world.RunSeconds(0.35);
    EXPECT_TRUE(shown.IsCompleted());
    EXPECT_NEAR(fade->Color().a, FadeScreen::DefaultInValue, 1e-5);
    // The blue part of the given colour survives both fades, which shows that only the alpha is
    // animated.
    EXPECT_FLOAT_EQ(fade->Color().b, 1.0f);
    Engine::Task<void> hidden = fade->Hide();
    w.world.RunSeconds(0.35);
    EXPECT_TRUE(hidden.IsCompleted());
    EXPECT_FLOAT_EQ(fade->Color().a, 0.0f);
    EXPECT_FLOAT_EQ(fade->Color().b, 1.0f);  // its colour kept

    auto* parent = Engine::GameObject::Create("parent");
    parent->GetTransform()->SetPosition({2, 2, 2});
    fade->Show(parent->GetTransform(), 4);
    // This form places the screen one unit along z from its parent, measured in the parent's own
    // space.
    EXPECT_EQ(fade->LocalPosition(), Engine::Vector3(0, 0, 1));
    EXPECT_EQ(fade->GetGameObject()->Layer(), 4);
    bool done = false;
    fade->Fade(0.5f, 0.1f, 3, [&] { done = true; });
    // The parent stands at (2, 2, 2), so reaching the world's origin means that Fade moves the
    // screen away from where Show had put it.
    EXPECT_EQ(fade->Position(), Engine::Vector3(0, 0, 0));
    w.world.RunSeconds(0.15);
    EXPECT_TRUE(done);
    EXPECT_NEAR(fade->Color().a, 0.5f, 1e-5);
}

TEST(SceneTransitionTest, FadesInAndOutInFrontAndLeavesAfterwards) {
    Engine::Testing::TestWorld world;
    auto* go = Engine::GameObject::Create("transition");
    auto* child = Engine::GameObject::Create("child", go->GetTransform());
    // The renderer sits on a child, so the layer check below also shows that a layer set on the
    // transition reaches its children.
    auto* background = child->AddComponent<Engine::SpriteRenderer>();
    auto* transition = go->AddComponent<Tablewise::SceneTransition>(background);
    transition->FadeIn(0.2f, 11);
    EXPECT_EQ(child->Layer(), 11);
    EXPECT_EQ(transition->LocalPosition(), Engine::Vector3(0, 0, -20));
    // The fade in starts from a transparent background whatever its alpha was before.
    EXPECT_FLOAT_EQ(background->GetColor().a, 0.0f);
    world.RunSeconds(0.25);
    EXPECT_FLOAT_EQ(background->GetColor().a, 1.0f);
    transition->FadeOut(0.2f, 12);
    EXPECT_EQ(go->Layer(), 12);
    // Halfway through the 0.2 s fade the transition must still be in front; at 0.25 s it is
    // transparent and parked aside.
    world.RunSeconds(0.1);
    EXPECT_EQ(transition->LocalPosition(), Engine::Vector3(0, 0, -20));
    world.RunSeconds(0.15);
    EXPECT_FLOAT_EQ(background->GetColor().a, 0.0f);
    EXPECT_EQ(transition->LocalPosition(), Engine::Vector3(1000, 1000, 1));
    // Sets the alpha at once, with no frame run before the check.
    transition->SetVisible(true);
    EXPECT_FLOAT_EQ(background->GetColor().a, 1.0f);
}

}  // namespace

namespace {

TEST(ViewStartupTest, TheFadeScreenTemplateIsFiledAfterTheFirstScene) {
    Engine::Testing::TestWorld world;
    Engine::Resources::SetJson("UI/Recycler", {{"_recyclelables", nlohmann::json::array()}});
    // Registering only files the hooks; the test then runs the phase by hand. It never builds the
    // fade screen template itself, so the recycler can deliver a screen only if the hook has done
    // so.
    Tablewise::RegisterViewStartupHooks();
    Engine::Startup::Run(Engine::StartupPhase::AfterFirstScene);
    FadeScreen* fade = Recycler::Get<FadeScreen>();
    ASSERT_NE(fade, nullptr);
    ASSERT_NE(fade->ScreenSprite(), nullptr);
    EXPECT_TRUE(fade->GetGameObject()->ActiveInHierarchy());
    EXPECT_EQ(fade->Color(), FadeScreen::DefaultInColor);
}

}  // namespace
