/*
 * Exercises a keyed object pool from the JSON asset that lists its rows to objects being taken,
 * given back and destroyed under it. InitPool reads the rows and must run before Get. Get reuses
 * the oldest idle object of a key or builds one from its template, switches it on and tells its
 * hooks. Release tells the hooks, switches the object off and parks it under a root that survives
 * scene loads. The test scripts note their hooks in a journal, so the tests can check order as
 * well as outcome.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/pools/pool.h"
#include "engine/runtime/routine.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"

namespace PoolTestKeys {
enum class FruitKind { Apple, Pear, Plum, Fig };
// When the macro's conversion meets a name that is not listed, it yields the first pair, here
// Apple. Some tests below therefore check that a bad key does not quietly turn into an Apple row.
NLOHMANN_JSON_SERIALIZE_ENUM(FruitKind, {{FruitKind::Apple, "Apple"},
                                         {FruitKind::Pear, "Pear"},
                                         {FruitKind::Plum, "Plum"},
                                         {FruitKind::Fig, "Fig"}})
}  // namespace PoolTestKeys

namespace {

using namespace Vorlane::ObjectPool;
using Engine::GameObject;
using Engine::Vector3;
using PoolTestKeys::FruitKind;

std::vector<std::string>* g_journal = nullptr;
void Note(const std::string& entry) {
    if (g_journal) g_journal->push_back(entry);
}

// The mini-game's own script on a pooled figure.
class Fruit : public Engine::Behaviour, public ICreatable, public IReceivable, public IReleasable {
public:
    void OnCreated() override { Note("created"); }
    void OnReceived() override {
        // The entry carries the active state at the moment of the hook, which pins the order:
        // received after switching on, released before switching off.
        Note(std::string("received ") + (GetGameObject()->ActiveSelf() ? "on" : "off"));
    }
    void OnReleased() override {
        Note(std::string("released ") + (GetGameObject()->ActiveSelf() ? "on" : "off"));
    }
};

// Has no hooks and is in none of the templates, so it serves as a type that a pooled object lacks
// and as a component on an object the pool never made.
class Leaf : public Engine::Component {};

struct FruitItem : PoolItem<FruitKind> {};

// The pool adds this component to the objects it makes, and it carries their key and in-pool
// state. Its hooks are told after those of the object's own script, as the journals below show.
class FruitComponent : public PoolableComponent<FruitKind> {
public:
    void OnPoolCreate() override { Note("pool create"); }
    void OnReceived() override { Note("pool received"); }
    void OnReleased() override { Note("pool released"); }
};

// Passes itself as the first argument, so the static Instance, Get and Release belong to this pool
// type. Rows lets a test read which rows were kept.
class Fruits : public Pool<Fruits, FruitItem, FruitComponent, FruitKind> {
public:
    const std::vector<FruitItem>& Rows() const { return Items; }
};

class PoolTest : public ::testing::Test {
protected:
    Engine::Testing::TestWorld world;
    std::vector<std::string> journal;

    void SetUp() override {
        g_journal = &journal;
        for (const char* name : {"Apple", "Pear", "Plum"}) {
            std::string path = std::string("Fruits/") + name;
            Engine::Resources::RegisterTemplate(path, [name](Engine::Transform* parent) {
                auto* go = GameObject::Create(name, parent);
                go->AddComponent<Fruit>();
                return go;
            });
        }
        Engine::SceneManager::AddToBuild("Level", "Scenes/Level.scene", [](Engine::Scene) {});
        Engine::SceneManager::LoadFirstScene();
    }
    // Members are destroyed in reverse order, so journal goes before world. Clearing the pointer
    // first keeps hooks that run while the world goes down from writing to a dead vector.
    void TearDown() override { g_journal = nullptr; }

    // Puts the rows where the pool looks for its asset, so it has to come before InitPool.
    void Asset(nlohmann::json items) { Engine::Resources::SetJson("ObjectPool/Fruits", {{"Items", items}}); }
    // Apple (count 2), Pear (count 0), Plum without a template.
    Fruits* StandardPool() {
        Asset({{{"Key", "Apple"}, {"Count", 2}, {"Template", "Fruits/Apple"}},
               {{"Key", "Pear"}, {"Count", 0}, {"Template", "Fruits/Pear"}},
               {{"Key", "Plum"}, {"Count", 1}}});
        Fruits::Instance()->InitPool();
        return Fruits::Instance();
    }
};

TEST_F(PoolTest, ANewObjectIsCreatedThenReceivedSwitchedOnInTheActiveScene) {
    Fruits* pool = StandardPool();
    Fruit* apple = Fruits::Get<Fruit>(FruitKind::Apple);
    ASSERT_NE(apple, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"created", "pool create", "received on", "pool received"}));
    GameObject* go = apple->GetGameObject();
    EXPECT_TRUE(go->ActiveInHierarchy());
    EXPECT_EQ(go->GetTransform()->Parent(), nullptr);
    EXPECT_EQ(go->GetScene().Name(), "Level");
    auto* pooled = go->GetComponent<FruitComponent>();
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pooled->Key(), FruitKind::Apple);
    EXPECT_FALSE(pooled->InPool());
    // Count 2 has built nothing in advance: one take made one object, and filling up is left to
    // PrePool.
    EXPECT_EQ(pool->IdleCount(FruitKind::Apple), 0u);
}

TEST_F(PoolTest, TheRootIsPersistentFarAwayAndNamedAfterThePool) {
    Fruits* pool = StandardPool();
    Engine::Transform* root = pool->Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetGameObject()->Name(), "[Fruits]");
    EXPECT_EQ(root->Position(), Vector3(1000, 1000, 0));
    EXPECT_EQ(root->GetGameObject()->GetScene().Name(), "KeptAcrossLoads");
    EXPECT_TRUE(pool->SharedScene().IsValid());
    EXPECT_EQ(pool->SharedScene().Name(), "[Fruits]");
}

TEST_F(PoolTest, GiveBackThenTakeReturnsTheSameObject) {
    Fruits* pool = StandardPool();
    Fruit* apple = Fruits::Get<Fruit>(FruitKind::Apple);
    apple->GetTransform()->SetPosition({3, 4, 5});
    journal.clear();
    Fruits::Release(apple);
    EXPECT_EQ(journal, (std::vector<std::string>{"released on", "pool released"}));
    GameObject* go = apple->GetGameObject();
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_EQ(go->GetTransform()->Parent(), pool->Root());
    // Parking sets the local position to zero, so the object sits at the root's (1000, 1000, 0)
    // and the (3, 4, 5) set above is lost. Taking unparents it without moving it, which is why the
    // last check finds (1000, 1000, 0).
    EXPECT_EQ(go->GetTransform()->LocalPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(go->GetScene().Name(), "KeptAcrossLoads");
    EXPECT_EQ(pool->IdleCount(FruitKind::Apple), 1u);

    journal.clear();
    EXPECT_EQ(Fruits::Get<Fruit>(FruitKind::Apple), apple);
    EXPECT_EQ(journal, (std::vector<std::string>{"received on", "pool received"}));
    EXPECT_EQ(go->GetScene().Name(), "Level");
    EXPECT_EQ(go->GetTransform()->Position(), Vector3(1000, 1000, 0)) << "the world pose is kept on taking";
}

TEST_F(PoolTest, IdleObjectsComeBackOldestFirst) {
    StandardPool();
    Fruit* first = Fruits::Get<Fruit>(FruitKind::Apple);
    Fruit* second = Fruits::Get<Fruit>(FruitKind::Apple);
    ASSERT_NE(first, second);
    Fruits::Release(first->GetGameObject());  // the object form
    Fruits::Release(second);
    // First in, first out: the object given back first returns first, whichever form of Release
    // was used.
    EXPECT_EQ(Fruits::Get<Fruit>(FruitKind::Apple), first);
    EXPECT_EQ(Fruits::Get<Fruit>(FruitKind::Apple), second);
}

TEST_F(PoolTest, ADoubleReleaseOnlyWarns) {
    Fruits* pool = StandardPool();
    Fruit* apple = Fruits::Get<Fruit>(FruitKind::Apple);
    Fruits::Release(apple);
    journal.clear();
    // The second release stops before the hooks and the queue. Had it queued the object twice, two
    // later callers would hold the same one.
    Fruits::Release(apple);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(
        world.Log().Contains(Engine::LogLevel::Warning, "[Fruits] Object with key Apple, already released."));
    auto records = world.Log().Records();
    EXPECT_EQ(records.back().context, "Apple") << "the object is the log's context";
    EXPECT_EQ(pool->IdleCount(FruitKind::Apple), 1u);
    // Queued once: the next two takes are two different objects.
    Fruit* a = Fruits::Get<Fruit>(FruitKind::Apple);
    Fruit* b = Fruits::Get<Fruit>(FruitKind::Apple);
    EXPECT_EQ(a, apple);
    EXPECT_NE(b, apple);
}

// Plum has a registered template but no Template in its row, and Fig has no row, yet both end in
// the same error and a null. Pear's Count of 0 limits nothing.
TEST_F(PoolTest, KeysWithoutATemplateAreUnknownAndCountZeroStillMakesObjects) {
    StandardPool();
    EXPECT_EQ(Fruits::Get<Fruit>(FruitKind::Plum), nullptr);
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Error, "[Fruits] Key Plum not found."));
    EXPECT_EQ(Fruits::Get<Fruit>(FruitKind::Fig), nullptr);
    EXPECT_TRUE(world.Log().Contains("[Fruits] Key Fig not found."));
    Fruit* a = Fruits::Get<Fruit>(FruitKind::Pear);
    Fruit* b = Fruits::Get<Fruit>(FruitKind::Pear);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(a, b) << "the pool grows as needed";
}

// No asset is set here. InitPool reports that and still finishes, so Get answers with an unknown
// key and does not throw as it would before InitPool.
TEST_F(PoolTest, AMissingAssetGivesAnEmptyPool) {
    Fruits::Instance()->InitPool();
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Error, "[SingletonAsset]"));
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Error, "Fruits"));
    EXPECT_EQ(Fruits::Get<Fruit>(FruitKind::Apple), nullptr);
    EXPECT_TRUE(world.Log().Contains("[Fruits] Key Apple not found."));
}

// The object names tell which template was used: the second Apple row points at Pear's, so an
// object called Apple proves that the first row won. The Pear row behind the duplicate must still
// be read.
TEST_F(PoolTest, DuplicateKeyRowsKeepTheFirstAndTheSetUpGoesOn) {
    Asset({{{"Key", "Apple"}, {"Count", 1}, {"Template", "Fruits/Apple"}},
           {{"Key", "Apple"}, {"Count", 1}, {"Template", "Fruits/Pear"}},
           {{"Key", "Pear"}, {"Count", 1}, {"Template", "Fruits/Pear"}}});
    Fruits* pool = Fruits::Instance();
    pool->InitPool();
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Error, "[Fruits] Key Apple is listed more than once"));
    ASSERT_TRUE(pool->IsInitialised());
    EXPECT_NE(pool->Root(), nullptr);
    EXPECT_EQ(Fruits::Get<Fruit>(FruitKind::Apple)->GetGameObject()->Name(), "Apple");
    EXPECT_EQ(Fruits::Get<Fruit>(FruitKind::Pear)->GetGameObject()->Name(), "Pear");
}

// Three rows fail for one reason each: an unknown name, a negative count and a missing key. The
// last row is valid and is kept, so a bad row does not end the reading.
TEST_F(PoolTest, BadRowsAreSkippedWithAnError) {
    Asset({{{"Key", "Banana"}, {"Count", 1}, {"Template", "Fruits/Apple"}},
           {{"Key", "Pear"}, {"Count", -3}, {"Template", "Fruits/Pear"}},
           {{"Count", 1}, {"Template", "Fruits/Pear"}},
           {{"Key", "Plum"}, {"Count", 1}, {"Template", "Fruits/Plum"}}});
    Fruits::Instance()->InitPool();
    EXPECT_EQ(world.Log().Count("of the asset is skipped"), 3u);
    EXPECT_EQ(Fruits::Get<Fruit>(FruitKind::Apple), nullptr) << "an unknown name is not the first key";
    EXPECT_NE(Fruits::Get<Fruit>(FruitKind::Plum), nullptr);
}

// Keys may be listed names or integers within the enumeration, so 2 is Plum while 7, -1, 1.0,
// true, null and an array are refused. Counts must be whole and fit in 32 unsigned bits:
// 4294967295 is kept and 4294967296 is not. The large count costs nothing here because InitPool
// builds no objects.
TEST_F(PoolTest, KeysAreReadByNameOrNumberAndCountsMustFit) {
    struct Case {
        nlohmann::json key;
        nlohmann::json count;
        bool kept;
    };
    const std::vector<Case> cases{
        {"Pear", 1, true},
        {2, 1, true},  // Plum by number
        {7, 1, false},
        {-1, 1, false},
        {1.0, 1, false},
        {true, 1, false},
        {nullptr, 1, false},
        {nlohmann::json::array({1}), 1, false},
        {"Fig", 4294967295ull, true},
        {"Fig", 4294967296ull, false},
        {"Fig", 1.5, false},
    };
    nlohmann::json rows = nlohmann::json::array();
    for (const Case& c : cases)
        rows.push_back({{"Key", c.key}, {"Count", c.count}, {"Template", "Fruits/Pear"}});
    Asset(rows);
    Fruits* pool = Fruits::Instance();
    pool->InitPool();
    std::vector<FruitKind> keys;
    for (const FruitItem& item : pool->Rows()) keys.push_back(item.Key());
    EXPECT_EQ(keys, (std::vector<FruitKind>{FruitKind::Pear, FruitKind::Plum, FruitKind::Fig}));
    EXPECT_EQ(pool->Rows().back().Count(), 4294967295u);
    // The index is the row's place in the asset, counting refused rows too. The words after the
    // number keep row 1 from also matching row 10.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(world.Log().Count("Row " + std::to_string(i) + " of the asset is skipped"),
                  cases[i].kept ? 0u : 1u)
            << "row " << i;
    EXPECT_EQ(Fruits::Get<Fruit>(FruitKind::Apple), nullptr) << "no refused row became the first key";
}

// Figures whose own hooks destroy them at once.
class GoneOnReceive : public Engine::Behaviour, public IReceivable {
public:
    void OnReceived() override { Engine::DestroyImmediate(GetGameObject()); }
};
class GoneOnRelease : public Engine::Behaviour, public IReleasable {
public:
    void OnReleased() override { Engine::DestroyImmediate(GetGameObject()); }
};
// OnEnable also runs when the object is first made, so the flag lets one plum be built and parked
// before the hook turns destructive.
class GoneOnEnable : public Engine::Behaviour {
public:
    void OnEnable() override {
        if (armed) Engine::DestroyImmediate(GetGameObject());
    }
    static inline bool armed = false;
};

// Covers three moments at which a hook can destroy the object under the pool: on being told of a
// take, on being told of a release and on being switched on. After a hook returns, the pool has to
// check that the object is still alive before touching it. A take then gives null, and a release
// neither parks nor queues it.
TEST_F(PoolTest, HooksThatDestroyTheirObjectLeaveThePoolSound) {
    Engine::Resources::RegisterTemplate("Fruits/GoneOnReceive", [](Engine::Transform* parent) {
        auto* go = GameObject::Create("Apple", parent);
        go->AddComponent<GoneOnReceive>();  // the first receiver on the object is the one told
        go->AddComponent<Fruit>();
        return go;
    });
    Engine::Resources::RegisterTemplate("Fruits/GoneOnRelease", [](Engine::Transform* parent) {
        auto* go = GameObject::Create("Pear", parent);
        // Added before Fruit so that this release hook is the one told, as with the receiver
        // above.
        go->AddComponent<GoneOnRelease>();
        go->AddComponent<Fruit>();
        return go;
    });
    Engine::Resources::RegisterTemplate("Fruits/GoneOnEnable", [](Engine::Transform* parent) {
        auto* go = GameObject::Create("Plum", parent);
        go->AddComponent<Fruit>();
        go->AddComponent<GoneOnEnable>();
        return go;
    });
    Asset({{{"Key", "Apple"}, {"Template", "Fruits/GoneOnReceive"}},
           {{"Key", "Pear"}, {"Template", "Fruits/GoneOnRelease"}},
           {{"Key", "Plum"}, {"Template", "Fruits/GoneOnEnable"}}});
    Fruits* pool = Fruits::Instance();
    pool->InitPool();

    EXPECT_EQ(Fruits::Get<Fruit>(FruitKind::Apple), nullptr);
    // The plum is parked while the flag is off, so the next take has an idle object to switch on.
    Fruits::Release(Fruits::Get<Fruit>(FruitKind::Plum));
    GoneOnEnable::armed = true;  // switched on again when it is taken
    EXPECT_EQ(Fruits::Get<Fruit>(FruitKind::Plum), nullptr);
    // The flag is static and would carry over into later tests.
    GoneOnEnable::armed = false;

    Fruit* pear = Fruits::Get<Fruit>(FruitKind::Pear);
    ASSERT_NE(pear, nullptr);
    journal.clear();
    Fruits::Release(pear);
    EXPECT_EQ(journal, std::vector<std::string>{}) << "nothing runs on the destroyed object";
    EXPECT_EQ(pool->IdleCount(FruitKind::Pear), 0u);
    EXPECT_EQ(pool->Root()->ChildCount(), 0);
}

TEST_F(PoolTest, ASecondInitPoolDoesNothing) {
    Fruits* pool = StandardPool();
    Fruits::Release(Fruits::Get<Fruit>(FruitKind::Apple));
    Engine::Transform* root = pool->Root();
    const Engine::Scene shared = pool->SharedScene();
    pool->InitPool();
    EXPECT_EQ(pool->Root(), root);
    EXPECT_EQ(pool->SharedScene(), shared);
    EXPECT_EQ(pool->IdleCount(FruitKind::Apple), 1u);
    std::size_t roots = 0;
    // Counted by name, because a stray second root would not show through Root() if the pool still
    // pointed at the first.
    for (Engine::Transform* t : Engine::FindObjectsOfType<Engine::Transform>(true))
        if (t->GetGameObject()->Name() == "[Fruits]") ++roots;
    EXPECT_EQ(roots, 1u);
}

// The missing type is noticed with the object already in hand, so it goes back to the idle queue.
// Otherwise it would stay taken with nobody holding it.
TEST_F(PoolTest, TakingWithATypeTheObjectLacksGivesItBack) {
    Fruits* pool = StandardPool();
    EXPECT_EQ(Fruits::Get<Leaf>(FruitKind::Apple), nullptr);
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Warning, "[Fruits] Object with key Apple has no"));
    EXPECT_EQ(pool->IdleCount(FruitKind::Apple), 1u);
    Fruit* apple = Fruits::Get<Fruit>(FruitKind::Apple);
    ASSERT_NE(apple, nullptr);
    EXPECT_EQ(pool->IdleCount(FruitKind::Apple), 0u) << "the same object is taken again";
}

// Without a given position the object appears at the root's world position, (1000, 1000, 0). Given
// positions are in world space even with a parent: (1, 2, 3) under a holder at (10, 0, 0) becomes
// the local (-9, 2, 3).
TEST_F(PoolTest, TheGetFormsPlaceTheObject) {
    StandardPool();
    auto* holder = GameObject::Create("Holder")->GetTransform();
    holder->SetPosition({10, 0, 0});
    const Vector3 at(1, 2, 3);
    const auto turn = Engine::Quat::Euler(0, 90, 0);

    Fruit* parented = Fruits::Get<Fruit>(FruitKind::Apple, holder);
    EXPECT_EQ(parented->GetTransform()->Parent(), holder);
    EXPECT_EQ(parented->GetTransform()->Position(), Vector3(1000, 1000, 0)) << "the world position is kept";

    Fruit* placed = Fruits::Get<Fruit>(FruitKind::Apple, at);
    EXPECT_EQ(placed->GetTransform()->Position(), at);

    Fruit* both = Fruits::Get<Fruit>(FruitKind::Pear, at, holder);
    EXPECT_EQ(both->GetTransform()->Parent(), holder);
    EXPECT_EQ(both->GetTransform()->Position(), at);
    EXPECT_EQ(both->GetTransform()->LocalPosition(), Vector3(-9, 2, 3));

    Fruit* turned = Fruits::Get<Fruit>(FruitKind::Pear, at, turn);
    EXPECT_EQ(turned->GetTransform()->Position(), at);
    EXPECT_LT(Engine::Quat::Angle(turned->GetTransform()->Rotation(), turn), 0.01f);

    Fruit* all = Fruits::Get<Fruit>(FruitKind::Pear, at, turn, holder);
    EXPECT_EQ(all->GetTransform()->Parent(), holder);
    EXPECT_EQ(all->GetTransform()->Position(), at);
    EXPECT_LT(Engine::Quat::Angle(all->GetTransform()->Rotation(), turn), 0.01f);
}

// Get puts objects in the active scene and GetShared in the pool's own, so unloading a level does
// not take shared ones along.
TEST_F(PoolTest, SharedObjectsLiveInThePoolsOwnScene) {
    Fruits* pool = StandardPool();
    Fruit* apple = Fruits::GetShared<Fruit>(FruitKind::Apple);
    ASSERT_NE(apple, nullptr);
    EXPECT_EQ(apple->GetGameObject()->GetScene(), pool->SharedScene());
}

// Two apples exist: the one held by the Ref stays in Level and dies with it, while the idle one
// sits under the persistent root. After the unload one take reuses the idle apple and the other
// builds a new one.
TEST_F(PoolTest, AnObjectLeftInALevelDiesWithItAndIsReplaced) {
    Fruits* pool = StandardPool();
    Engine::Ref<Fruit> apple(Fruits::Get<Fruit>(FruitKind::Apple));
    Fruits::Release(Fruits::Get<Fruit>(FruitKind::Apple));  // an idle one, kept safe under the root
    auto unload = Engine::SceneManager::UnloadAsync("Level");
    ASSERT_TRUE(world.RunUntil([&] { return unload.IsCompleted(); }, 5));
    EXPECT_FALSE(apple);
    EXPECT_EQ(pool->IdleCount(FruitKind::Apple), 1u);
    Fruit* next = Fruits::Get<Fruit>(FruitKind::Apple);
    Fruit* another = Fruits::Get<Fruit>(FruitKind::Apple);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(another, nullptr);
    EXPECT_NE(next, another);
}

// The level's controller gives its figures back when it is torn down with its scene. Its figures are
// of the same teardown batch: still in memory, but already dead.
class Level : public Engine::Behaviour {
public:
    // Plain components, because Release finds the pooled object from any component on it: the test
    // below lists a Fruit and a Transform.
    std::vector<Engine::Component*> figures;
    void OnDestroy() override {
        for (auto* f : figures) Fruits::Release(f);
    }
};

// A figure that gives itself back when it is switched off.
class SelfReleasing : public Engine::Behaviour {
public:
    void OnDisable() override { Fruits::Release(static_cast<Engine::Component*>(this)); }
};

// Objects that are already dying are released here from another object's OnDestroy and from a
// figure's own OnDisable. The pool has to turn these down silently, with no hook, warning or queue
// entry, because a parked dead object would be handed out by a later Get.
TEST_F(PoolTest, AnObjectReleasedWhileItsSceneIsTornDownIsNotHandedOutAgain) {
    Fruits* pool = StandardPool();
    auto* level = GameObject::Create("Controller")->AddComponent<Level>();
    level->figures.push_back(Fruits::Get<Fruit>(FruitKind::Apple));
    level->figures.push_back(Fruits::Get<Fruit>(FruitKind::Apple)->GetTransform());
    Fruits::Get<Fruit>(FruitKind::Pear)->GetGameObject()->AddComponent<SelfReleasing>();
    journal.clear();

    auto unload = Engine::SceneManager::UnloadAsync("Level");
    ASSERT_TRUE(world.RunUntil([&] { return unload.IsCompleted(); }, 5));
    EXPECT_TRUE(journal.empty()) << "no release hook runs on a dying object";
    EXPECT_EQ(world.Log().CountAtLeast(Engine::LogLevel::Warning), 0u);
    EXPECT_EQ(pool->IdleCount(FruitKind::Apple), 0u);
    EXPECT_EQ(pool->IdleCount(FruitKind::Pear), 0u);
    EXPECT_EQ(pool->Root()->ChildCount(), 0) << "nothing dead was parked under the root";

    // Level is gone, so the next objects need another active scene to land in.
    Engine::SceneManager::SetActiveScene(Engine::SceneManager::CreateScene("Next"));
    Fruit* fresh = Fruits::Get<Fruit>(FruitKind::Apple);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsAlive());
    EXPECT_EQ(fresh->GetGameObject()->GetScene().Name(), "Next");
    EXPECT_NE(Fruits::Get<Fruit>(FruitKind::Pear), nullptr);
}

TEST_F(PoolTest, AnIdleObjectSomeoneDestroyedIsSkipped) {
    Fruits* pool = StandardPool();
    Fruit* a = Fruits::Get<Fruit>(FruitKind::Apple);
    Fruit* b = Fruits::Get<Fruit>(FruitKind::Apple);
    Fruits::Release(a);
    Fruits::Release(b);
    Engine::DestroyImmediate(a->GetGameObject());
    // The destroyed object no longer counts as idle, and the take passes over it to b, although a
    // was given back first.
    EXPECT_EQ(pool->IdleCount(FruitKind::Apple), 1u);
    EXPECT_EQ(Fruits::Get<Fruit>(FruitKind::Apple), b);
}

// These misuses throw, while an unknown key only logs and returns null. The casts pick one of the
// two Release forms, which a bare nullptr would leave ambiguous.
TEST_F(PoolTest, MisuseFailsWithAPoolError) {
    EXPECT_THROW(Fruits::Get<Fruit>(FruitKind::Apple), PoolException) << "before InitPool";
    StandardPool();
    auto* stranger = GameObject::Create("Stranger")->AddComponent<Leaf>();
    EXPECT_THROW(Fruits::Release(stranger), PoolException);
    EXPECT_THROW(Fruits::Release(static_cast<Engine::Component*>(nullptr)), PoolException);
    EXPECT_THROW(Fruits::Release(static_cast<GameObject*>(nullptr)), PoolException);
}

// The fill is spread over frames, one object per key and frame. With Apple at 2 and Pear at 3 the
// idle counts are 1 and 1 on start and 2 and 2 after a frame, then Apple rests while Pear reaches
// 3. Idle objects are not counted against the target, so a second run takes Pear from 3 to 6.
TEST_F(PoolTest, PrePoolMakesEachKeysCountOnePerFrame) {
    Asset({{{"Key", "Apple"}, {"Count", 2}, {"Template", "Fruits/Apple"}},
           {{"Key", "Pear"}, {"Count", 3}, {"Template", "Fruits/Pear"}}});
    Fruits* pool = Fruits::Instance();
    pool->InitPool();
    auto* host = GameObject::Create("Host")->AddComponent<Engine::Behaviour>();
    Engine::RoutineHandle routine = host->StartRoutine(Fruits::PrePool());
    EXPECT_EQ(pool->IdleCount(FruitKind::Apple), 1u) << "the first at once";
    EXPECT_EQ(pool->IdleCount(FruitKind::Pear), 1u);
    world.RunFrame();
    EXPECT_EQ(pool->IdleCount(FruitKind::Apple), 2u);
    EXPECT_EQ(pool->IdleCount(FruitKind::Pear), 2u);
    ASSERT_TRUE(world.RunUntil([&] { return routine.IsDone(); }, 10));
    EXPECT_EQ(pool->IdleCount(FruitKind::Apple), 2u);
    EXPECT_EQ(pool->IdleCount(FruitKind::Pear), 3u);
    for (auto* child : pool->Root()->Children()) EXPECT_FALSE(child->GetGameObject()->ActiveSelf());

    // Every call adds another Count per key.
    routine = host->StartRoutine(Fruits::PrePool());
    ASSERT_TRUE(world.RunUntil([&] { return routine.IsDone(); }, 10));
    EXPECT_EQ(pool->IdleCount(FruitKind::Pear), 6u);
}

TEST_F(PoolTest, PrePoolOfAnEmptyPoolOnlyWarns) {
    Asset(nlohmann::json::array());
    Fruits::Instance()->InitPool();
    auto* host = GameObject::Create("Host")->AddComponent<Engine::Behaviour>();
    Engine::RoutineHandle routine = host->StartRoutine(Fruits::PrePool());
    // With no rows the routine ends without waiting for a frame, so it is already done when
    // StartRoutine returns.
    EXPECT_TRUE(routine.IsDone());
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Warning, "[Fruits] Nothing to pre pool."));
}

}  // namespace
