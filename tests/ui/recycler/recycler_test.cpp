// The element recycler: taking, giving back, pre-filling, its rows and its errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/runtime/awaitables.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"
#include "ui/recycler/recycler.h"

using namespace Vorlane::UI;
using ::testing::ElementsAre;

namespace {

// The recycler makes the plates itself through the templates, so they can't be handed a test's
// list. They find it here, and record nothing while this is null.
std::vector<std::string>* g_hooks = nullptr;

// Records its hooks in the order they run, along with whether the object was active at that
// moment, which shows on which side of the switch the recycler calls them.
class Plate : public Element, public ICreatable, public IReceivable, public IReleasable {
public:
    void OnRecyclerCreate() override { Note("Create"); }
    void OnReceived() override { Note(GetGameObject()->ActiveSelf() ? "Received(on)" : "Received(off)"); }
    void OnReleased() override { Note(GetGameObject()->ActiveSelf() ? "Released(on)" : "Released(off)"); }

private:
    void Note(const std::string& what) {
        if (g_hooks) g_hooks->push_back(what);
    }
};

// Adds nothing but a type of its own, to tell filing by run-time type from filing by the pointer's
// type.
class DeepPlate : public Plate {};

// Recyclable but without hooks, so cups leave no trace in the recorded list.
class Cup : public Element, public IRecyclable {};

// A recyclable component that is not an element.
class Marker : public Engine::Behaviour, public IRecyclable {};

// The place is neither zero nor the root's, so a test can tell whether the recycler kept it, moved
// it or reset it.
Engine::GameObject* Build(const std::string& name, auto add) {
    auto* go = Engine::GameObject::Create(name);
    go->GetTransform()->SetPosition({3, 4, 5});
    add(go);
    return go;
}

// Registers the templates by path, while the rows that name them are set by the tests. A template
// says nothing about its type: the recycler learns that from the component on the object it
// builds.
class RecyclerTest : public ::testing::Test {
protected:
    RecyclerTest() {
        g_hooks = &hooks;
        Engine::Resources::RegisterTemplate("T/Plate", [](Engine::Transform*) {
            return Build("Plate", [](Engine::GameObject* go) { go->AddComponent<Plate>(); });
        });
        Engine::Resources::RegisterTemplate("T/DeepPlate", [](Engine::Transform*) {
            return Build("DeepPlate", [](Engine::GameObject* go) { go->AddComponent<DeepPlate>(); });
        });
        Engine::Resources::RegisterTemplate("T/Cup", [](Engine::Transform*) {
            return Build("Cup", [](Engine::GameObject* go) { go->AddComponent<Cup>(); });
        });
        // A second path that builds the same type as T/Cup, for rows that compete for one type.
        Engine::Resources::RegisterTemplate("T/OtherCup", [](Engine::Transform*) {
            return Build("OtherCup", [](Engine::GameObject* go) { go->AddComponent<Cup>(); });
        });
        // Builds an object with no recyclable component, which gives the recycler no type to file
        // it under.
        Engine::Resources::RegisterTemplate("T/Bare",
                                            [](Engine::Transform*) { return Build("Bare", [](auto*) {}); });
        Engine::Resources::RegisterTemplate("T/Marker", [](Engine::Transform*) {
            return Build("Marker", [](Engine::GameObject* go) { go->AddComponent<Marker>(); });
        });
    }
    // Runs before the members are destroyed. Hooks set off while the world is torn down then find
    // null and don't write into a list that is already gone, as hooks is destroyed before world.
    ~RecyclerTest() override { g_hooks = nullptr; }

    // Has to come before the first use of the recycler in a test, which reads the asset. The key
    // is spelled the way the recycler looks it up.
    static void Rows(std::vector<std::pair<int, std::string>> rows) {
        nlohmann::json list = nlohmann::json::array();
        for (auto& [count, path] : rows) list.push_back({{"Count", count}, {"Template", path}});
        Engine::Resources::SetJson("UI/Recycler", {{"_recyclelables", list}});
    }

    Engine::Testing::TestWorld world;
    std::vector<std::string> hooks;
};

TEST_F(RecyclerTest, AFirstTakeMakesAnElementUnderThePersistentRoot) {
    // A count of 0 asks for nothing ahead of time, but the row still tells Get which template to
    // use.
    Rows({{0, "T/Plate"}});
    Plate* plate = Recycler::Get<Plate>();
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->Name(), "Plate [Recyclable]");
    // Create comes once, when the object is made, and before the first Received. The object is
    // already active when it is received.
    EXPECT_THAT(hooks, ElementsAre("Create", "Received(on)"));
    Engine::Transform* root = Recycler::Root();
    EXPECT_EQ(root->GetGameObject()->Name(), "Recycler");
    EXPECT_EQ(root->Position(), Engine::Vector3(1000, 1000, 0));
    // It outlives a single load of another scene; the taken plate is still under it.
    Engine::SceneManager::AddToBuild("Level", "Scenes/Level", [](Engine::Scene) {});
    // The load finishes in the next frame, so the scene is checked to be the new one first;
    // otherwise an unchanged root would prove nothing.
    Engine::SceneManager::LoadSceneAsync("Level");
    world.RunFrame();
    ASSERT_EQ(Engine::SceneManager::GetActiveScene().Name(), "Level");
    ASSERT_EQ(Recycler::Root(), root);
    // Made at the template's own place and left under the root until the caller moves it.
    EXPECT_EQ(plate->Parent(), root);
    EXPECT_EQ(plate->Position(), Engine::Vector3(3, 4, 5));
    EXPECT_TRUE(plate->GetGameObject()->ActiveSelf());
}

TEST_F(RecyclerTest, GivenBackAndTakenAgain) {
    Rows({{0, "T/Plate"}});
    Plate* plate = Recycler::Get<Plate>();
    Engine::GameObject* holder = Engine::GameObject::Create("holder");
    // The parent, place and scale are all changed, so that each reset below has something to undo.
    plate->SetParent(holder->GetTransform());
    plate->SetLocalPosition({7, 8, 9});
    plate->SetScale({2, 2, 2});
    hooks.clear();

    Recycler::Release(plate);
    // The hook runs while the object is still active. Switching off comes after it, so an element
    // can clean up as a live object.
    EXPECT_THAT(hooks, ElementsAre("Released(on)"));
    EXPECT_EQ(plate->Parent(), Recycler::Root());
    EXPECT_EQ(plate->LocalPosition(), Engine::Vector3(0, 0, 0));
    EXPECT_FALSE(plate->GetGameObject()->ActiveSelf());
    EXPECT_EQ(Recycler::IdleCount(typeid(Plate)), 1);

    hooks.clear();
    Plate* again = Recycler::Get<Plate>();
    EXPECT_EQ(again, plate);
    EXPECT_THAT(hooks, ElementsAre("Received(on)"));
    // A reused element comes without a parent, unlike a new one, which is left under the root. A
    // caller that needs a certain parent has to set it in both cases.
    EXPECT_EQ(again->Parent(), nullptr);
    // Release put it at the root's own place, and that world place is kept when it leaves the
    // root.
    EXPECT_EQ(again->Position(), Engine::Vector3(1000, 1000, 0));  // where the root stands
    EXPECT_EQ(again->Scale(), Engine::Vector3(1, 1, 1));
    EXPECT_TRUE(again->GetGameObject()->ActiveSelf());
}

TEST_F(RecyclerTest, ElementsAreFiledUnderTheirOwnRunTimeType) {
    Rows({{0, "T/Plate"}, {0, "T/DeepPlate"}});
    DeepPlate* deep = Recycler::Get<DeepPlate>();
    // Passed as its base type. Filed by the pointer's type it would land among the plates, and a
    // later Get for a DeepPlate would miss it.
    Recycler::Release(static_cast<Plate*>(deep));
    EXPECT_EQ(Recycler::IdleCount(typeid(DeepPlate)), 1);
    EXPECT_EQ(Recycler::IdleCount(typeid(Plate)), 0);
    // The idle deep plate is not given out for its base type, so a new plate is made.
    Plate* plain = Recycler::Get<Plate>();
    EXPECT_NE(static_cast<Element*>(plain), static_cast<Element*>(deep));
    EXPECT_EQ(Recycler::Get<DeepPlate>(), deep);
}

TEST_F(RecyclerTest, AReleaseOfAnIdleElementIsIgnored) {
    Rows({{0, "T/Plate"}});
    Plate* plate = Recycler::Get<Plate>();
    Recycler::Release(plate);
    hooks.clear();
    // Filing it twice would let two later takers get the same object. The second call warns
    // instead, runs no hook and leaves the count at 1.
    Recycler::Release(plate);
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Warning,
                                     "[Recycler] Plate [Recyclable] is already in the recycler"));
    EXPECT_TRUE(hooks.empty());
    EXPECT_EQ(Recycler::IdleCount(typeid(Plate)), 1);
    // One element never reaches two takers.
    Plate* first = Recycler::Get<Plate>();
    // The one idle plate has just gone to the first taker, so this one is made new.
    Plate* second = Recycler::Get<Plate>();
    EXPECT_EQ(first, plate);
    EXPECT_NE(second, plate);
    // Nothing and a destroyed element are ignored too.
    Recycler::Release<Plate>(nullptr);
    // The reference is taken while the plate still lives, so that after the destruction Release
    // gets something that can be asked whether its object is gone.
    Engine::Ref<Plate> gone(second);
    Engine::DestroyImmediate(second->GetGameObject());
    Recycler::Release(gone);
    // The first plate is still out and the second is destroyed, so neither may be counted as idle.
    EXPECT_EQ(Recycler::IdleCount(typeid(Plate)), 0);
}

TEST_F(RecyclerTest, DeadIdleEntriesAreSkipped) {
    Rows({{0, "T/Plate"}});
    Plate* a = Recycler::Get<Plate>();
    Plate* b = Recycler::Get<Plate>();
    Recycler::Release(a);
    Recycler::Release(b);
    // Destroyed behind the recycler's back, so its entry stays in the idle stock.
    Engine::DestroyImmediate(a->GetGameObject());
    EXPECT_EQ(Recycler::Get<Plate>(), b);
    // Whichever end of the stock is used first, one of these two calls meets the dead entry. It
    // has to be passed over, and with nothing idle left a new plate is made.
    Plate* fresh = Recycler::Get<Plate>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, b);
}

TEST_F(RecyclerTest, ATypeWithoutATemplateLogsAndGivesNone) {
    Rows({{1, "T/Plate"}});
    // A missing template is no exception: the error is logged and the caller gets null, which it
    // has to check for.
    EXPECT_EQ(Recycler::Get<Cup>(), nullptr);
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Error,
                                     "[Recycler] Hasn't prefab with type of (anonymous namespace)::Cup"));
    // A base type does not find a derived template either.
    EXPECT_EQ(Recycler::Get<Element>(), nullptr);
    EXPECT_TRUE(world.Log().Contains("[Recycler] Hasn't prefab with type of Vorlane::UI::Element"));
}

TEST_F(RecyclerTest, WithoutAnAssetTheRecyclerIsEmpty) {
    // Without the asset the recycler starts with an empty table and logs an error, so the Get that
    // set this off finds no template.
    EXPECT_EQ(Recycler::Get<Plate>(), nullptr);
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Error, "Created new Recycler"));
    EXPECT_TRUE(Recycler::Recyclables().empty());
}

TEST_F(RecyclerTest, BadRowsAreLoggedAndTheRestIsRead) {
    nlohmann::json rows = nlohmann::json::array();
    rows.push_back("T/Cup");                                          // not a row
    rows.push_back({{"Count", "two"}, {"Template", "T/Plate"}});      // Count of the wrong kind: 1
    rows.push_back({{"Count", 2}, {"Template", 7}});                  // no template
    rows.push_back({{"Count", 1e12}, {"Template", "T/DeepPlate"}});   // not a 32-bit integer: 1
    Engine::Resources::SetJson("UI/Recycler", {{"_recyclelables", rows}});
    Plate* plate = Recycler::Get<Plate>();
    ASSERT_NE(plate, nullptr);
    // The row that is no object is dropped, while the three with a single bad field stay with a
    // default in its place. The table is thus shifted by one: its entry 0 is row 1 of the asset.
    ASSERT_EQ(Recycler::Recyclables().size(), 3u);
    EXPECT_EQ(Recycler::Recyclables()[0].Count, 1);
    EXPECT_EQ(Recycler::Recyclables()[1].Template, "");
    EXPECT_EQ(Recycler::Recyclables()[2].Count, 1);
    // The messages count rows as the asset does, the dropped one included, so the number leads to
    // the right place in the file.
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Error, "[Recycler] Row 0 is not a row"));
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Error, "[Recycler] Row 1: \"Count\""));
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Error, "[Recycler] Row 2: \"Template\""));
    // A damaged row is not treated as a missing asset, which would replace the whole table with an
    // empty one.
    EXPECT_FALSE(world.Log().Contains("Created new Recycler"));
}

TEST_F(RecyclerTest, LearningATemplatesTypeLeavesNoCopyBehind) {
    // The fixture's builders ignore the parent they are given, as many do.
    Rows({{0, "T/Plate"}, {0, "T/Cup"}});
    // To find the template for a cup the recycler has to build the templates and look at their
    // components, the plate's among them. Such trial copies must not stay in the scene.
    Cup* cup = Recycler::Get<Cup>();
    ASSERT_NE(cup, nullptr);
    // Gives objects marked for destruction a frame to go before they are counted.
    world.RunFrame();
    int plates = 0, cups = 0;
    // Looks through the whole world and not just under the root, since a copy whose builder
    // ignored its parent can stand anywhere.
    for (Engine::GameObject* go : Engine::AllObjects()) {
        if (go->GetComponent<Plate>()) ++plates;
        if (go->GetComponent<Cup>()) ++cups;
    }
    EXPECT_EQ(plates, 0);
    EXPECT_EQ(cups, 1);  // the one taken
}

TEST_F(RecyclerTest, ADuplicateRowKeepsTheFirstAndTheRestOfTheTable) {
    Rows({{0, "T/Cup"}, {0, "T/OtherCup"}, {0, "T/Bare"}, {0, "T/Plate"}});
    Cup* cup = Recycler::Get<Cup>();
    ASSERT_NE(cup, nullptr);
    // The name comes from the template's object, so it shows that the first of the two rows won.
    EXPECT_EQ(cup->Name(), "Cup [Recyclable]");
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Error,
                                     "[Recycler] Duplicate row for type (anonymous namespace)::Cup"));
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Error, "Missing IRecyclable component on Bare"));
    // Rows after the duplicate and after the broken one are still in the table.
    EXPECT_NE(Recycler::Get<Plate>(), nullptr);
}

// Three elements are made: the first plate in the call, the second in frame 1 and the deep plate
// in frame 2. Each is followed by a wait, so the run ends in frame 3. Rows that make nothing cost
// no frame.
TEST_F(RecyclerTest, PrePoolMakesOneElementPerFrame) {
    Rows({{2, "T/Plate"}, {0, "T/Cup"}, {1, "T/Marker"}, {1, "T/DeepPlate"}});
    int completed = 0;
    Engine::RoutineHandle run = Recycler::PrePool([&] { ++completed; });
    EXPECT_EQ(Recycler::CurrentState(), Recycler::State::Initialization);
    // The first element is made at once; the marker copy is refused without a frame passing.
    EXPECT_EQ(Recycler::IdleCount(typeid(Plate)), 1);
    world.RunFrame();
    EXPECT_EQ(Recycler::IdleCount(typeid(Plate)), 2);
    EXPECT_EQ(Recycler::IdleCount(typeid(DeepPlate)), 0);
    world.RunFrame();
    EXPECT_EQ(Recycler::IdleCount(typeid(DeepPlate)), 1);
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Error, "[Recycler] Marker is not an Element"));
    // The refused copy has to be destroyed as well as logged, or it would be left in the scene.
    EXPECT_EQ(Engine::FindObject("Marker"), nullptr);
    // The last element exists by now, but the callback waits for the frame after it.
    EXPECT_EQ(completed, 0);
    world.RunFrame();
    EXPECT_TRUE(run.IsDone());
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Recycler::CurrentState(), Recycler::State::Initialized);
    EXPECT_EQ(Recycler::IdleCount(typeid(Cup)), 0);  // count 0 makes nothing ahead of time...
    EXPECT_NE(Recycler::Get<Cup>(), nullptr);        // ...but Get still makes one

    Engine::Transform* root = Recycler::Root();
    ASSERT_EQ(root->ChildCount(), 4);  // two plates, the deep plate and the taken cup
    for (int i = 0; i < 3; ++i) {
        Engine::GameObject* idle = root->GetChild(i)->GetGameObject();
        EXPECT_FALSE(idle->ActiveSelf());
        EXPECT_THAT(idle->Name(), ::testing::EndsWith(" [Recyclable]"));
        // The pre-fill moves x and y to the root and leaves the template's z of 5. An element
        // given back has its local place set to zero instead, and so ends at z 0.
        EXPECT_EQ(idle->GetTransform()->Position(), Engine::Vector3(1000, 1000, 5));
    }
    // Filling runs neither Received nor Released, as nobody has taken or returned anything yet.
    EXPECT_THAT(hooks, ElementsAre("Create", "Create", "Create"));
    // Taken from the pre-fill: no second create.
    hooks.clear();
    Recycler::Get<Plate>();
    EXPECT_THAT(hooks, ElementsAre("Received(on)"));
}

TEST_F(RecyclerTest, ASecondPrePoolOnlyWarns) {
    Rows({{2, "T/Plate"}});
    int completed = 0;
    Recycler::PrePool([&] { ++completed; });
    // The callbacks add 1, 10 and 100, so the sum tells which of them ran. It stays 1: a refused
    // call drops its callback and does not run it later.
    Recycler::PrePool([&] { completed += 10; });
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Warning,
                                     "[Recycler] Not necessary many call, current state is Initialization"));
    world.RunFrames(3);
    Recycler::PrePool([&] { completed += 100; });
    EXPECT_TRUE(world.Log().Contains("[Recycler] Not necessary many call, current state is Initialized"));
    world.RunFrames(2);
    EXPECT_EQ(completed, 1);
    // Two and not four or six: the refused calls add no elements either.
    EXPECT_EQ(Recycler::IdleCount(typeid(Plate)), 2);
}

TEST_F(RecyclerTest, TrimAndAddEditTheRows) {
    // The two rows without a registered template stand side by side, so a removal that stepped
    // over the row after a removed one would leave T/AlsoGone.
    Rows({{1, "T/Cup"}, {3, "T/Gone"}, {2, "T/AlsoGone"}, {1, "T/Plate"}});
    Recycler::Trim();
    std::vector<std::string> left;
    for (auto& row : Recycler::Recyclables()) left.push_back(row.Template);
    EXPECT_THAT(left, ElementsAre("T/Cup", "T/Plate"));

    // Compared by type and not by path: the table keeps one row for a type, so the new path is
    // ignored.
    Recycler::Add("T/OtherCup", typeid(Cup));  // a row already makes cups
    Recycler::Add("T/DeepPlate", typeid(DeepPlate));
    ASSERT_EQ(Recycler::Recyclables().size(), 3u);
    EXPECT_EQ(Recycler::Recyclables().back().Template, "T/DeepPlate");
    // A row added by type and path gets a count of 1.
    EXPECT_EQ(Recycler::Recyclables().back().Count, 1);
}

}  // namespace
