/*
 * Runs small physics scenes and checks how the bodies move and which collision or trigger messages
 * reach their objects. A test makes a TestWorld first, builds colliders in it, gives some of them
 * a body and puts a listener on the objects it wants to hear from. It then advances simulated time
 * or single steps and reads positions, velocities and logged messages. Expected values come from
 * simple mechanics with gravity 9.81 and a 0.02 s step, plus a tolerance. Some tests compare
 * Physics::StepCount with fixed numbers, so they rely on it being 0 in a fresh world.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics_test_support.h"
#include "engine/runtime/time.h"
#include "engine/testing/test_world.h"

namespace Engine {
namespace {

using namespace PhysicsTest;

// A 10 by 1 by 10 floor whose top is at y 0.
BoxCollider* Floor() {
    // A box is placed by its centre, so y -0.5 with height 1 puts the top at 0. The resting
    // heights below depend on this: a ball of radius 0.5 comes to rest at y 0.5.
    return Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
}

// Adds the body to the collider's own object. With the default mass of 1, an impulse and a
// velocity change of the same size have the same effect; tests that must tell them apart pass
// another mass.
Rigidbody* Dynamic(Collider* c, float mass = 1) {
    auto* rb = c->GetGameObject()->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    return rb;
}

TEST(PhysicsSimulation, ABallDroppedOnABoxBeginsPersistsAndEndsWithAPlausibleImpulse) {
    Testing::TestWorld world;
    auto* floorLog = Floor()->GetGameObject()->AddComponent<MessageLog>();
    SphereCollider* ball = Ball("Ball", {0, 2.5f, 0}, 0.5f);
    Rigidbody* body = Dynamic(ball, 2);
    auto* ballLog = ball->GetGameObject()->AddComponent<MessageLog>();

    // Two metres of fall take about 0.64 s.
    world.RunSeconds(1.0);
    const Heard* begin = ballLog->First("CollisionBegin");
    ASSERT_NE(begin, nullptr);
    EXPECT_EQ(begin->other, "Floor");
    EXPECT_EQ(begin->otherObject, "Floor");
    // The ball's lowest point starts at y 2, so the fall takes sqrt(2 * 2 / 9.81), about 0.64 s,
    // which is 32 steps. Three steps either way are accepted.
    EXPECT_NEAR(static_cast<double>(begin->step), 0.64 / 0.02, 3);
    // Stopping 2 kg at about 6.3 m/s takes an impulse of about 12.5, upwards on the ball.
    float impulse = glm::length(begin->impulse);
    EXPECT_GT(impulse, 9.0f);
    EXPECT_LT(impulse, 15.0f);
    EXPECT_GT(begin->impulse.y, 0);
    EXPECT_EQ(begin->ownColliders, std::vector<std::string>{"Ball"});
    const Heard* floorBegin = floorLog->First("CollisionBegin");
    ASSERT_NE(floorBegin, nullptr);
    EXPECT_EQ(floorBegin->other, "Ball");
    // Both sides hear of the contact in the same step, each with the impulse that acted on itself,
    // so the floor's points down.
    EXPECT_EQ(floorBegin->step, begin->step);
    EXPECT_LT(floorBegin->impulse.y, 0);
    EXPECT_NEAR(body->Position().y, 0.5f, 0.02f);

    // Resting: each step's impulse holds up the weight, m g dt.
    const Heard& last = ballLog->heard.back();
    EXPECT_EQ(last.what, "CollisionPersist");
    // 2 * 9.81 * 0.02 is about 0.39. The ball landed only some 0.36 s ago and must still be awake
    // here, because a sleeping body gets no persist messages.
    EXPECT_NEAR(last.impulse.y, 2 * 9.81f * 0.02f, 0.05f);

    // An impulse of 10 on 2 kg gives 5 m/s upwards. After 0.2 s the ball is about 0.8 above its
    // resting place and still rising, so no second begin can come.
    body->AddForce({0, 10, 0}, ForceType::Impulse);
    world.RunSeconds(0.2);
    // Sequence gives a run of equal messages once, so the many persists appear as a single entry;
    // Count gives their real number.
    EXPECT_EQ(ballLog->Sequence(),
              (std::vector<std::string>{"CollisionBegin", "CollisionPersist", "CollisionEnd"}));
    EXPECT_EQ(floorLog->Sequence(),
              (std::vector<std::string>{"CollisionBegin", "CollisionPersist", "CollisionEnd"}));
    EXPECT_EQ(ballLog->Count("CollisionBegin"), 1);
    // A persist in every step between begin and end.
    const Heard* end = ballLog->First("CollisionEnd");
    // With a begin in step 32 and an end in step 52, for example, the persists fill steps 33 to
    // 51, which is 19.
    EXPECT_EQ(ballLog->Count("CollisionPersist"), end->step - begin->step - 1);
}

TEST(PhysicsSimulation, ATriggerCrossedByAKinematicBodyReportsBeginAndEnd) {
    Testing::TestWorld world;
    BoxCollider* gate = Box("Gate", {0, 0, 0}, {1, 4, 4});
    gate->SetTrigger(true);
    auto* gateLog = gate->GetGameObject()->AddComponent<MessageLog>();
    BoxCollider* cart = Box("Cart", {-5, 0, 0}, {1, 1, 1});
    Rigidbody* body = Dynamic(cart);
    body->SetKinematic(true);
    auto* cartLog = cart->GetGameObject()->AddComponent<MessageLog>();
    // One unit per step from x -5 to x 5 in MovePosition steps, then back by moving the transform.
    for (int i = 1; i <= 10; ++i) {
        // Step i moves the cart to x -5 + i. The gate and the cart each reach 0.5 from their
        // centres, so at x -1, in step 4, their faces just meet, and that already counts as an
        // overlap.
        body->MovePosition({-5.0f + i, 0, 0});
        // Waiting for the step count instead of a number of frames gives each target a step of its
        // own, however frames and steps line up.
        world.RunUntil([&] { return Physics::StepCount() >= i; });
    }
    EXPECT_NEAR(cart->GetTransform()->Position().x, 5.0f, 1e-4f);
    EXPECT_EQ(gateLog->Sequence(),
              (std::vector<std::string>{"TriggerBegin", "TriggerPersist", "TriggerEnd"}));
    EXPECT_EQ(gateLog->First("TriggerBegin")->other, "Cart");
    EXPECT_EQ(cartLog->Sequence(),
              (std::vector<std::string>{"TriggerBegin", "TriggerPersist", "TriggerEnd"}));
    EXPECT_EQ(cartLog->First("TriggerEnd")->other, "Gate");
    // Overlapping from x -1 to x 1: begins in the step at x -1 and ends in the one at x 2.
    EXPECT_EQ(gateLog->Count("TriggerPersist"), 2);

    // At x 0 the cart is back inside for the second begin, at 0.5 it still overlaps, and at 6 it
    // is out for the second end. This shows that a moved transform reaches the physics scene
    // without MovePosition.
    for (float x : {0.0f, 0.5f, 6.0f}) {
        cart->GetTransform()->SetPosition({x, 0, 0});
        long long s = Physics::StepCount();
        world.RunUntil([&] { return Physics::StepCount() > s; });
    }
    EXPECT_EQ(gateLog->Count("TriggerBegin"), 2);
    EXPECT_EQ(gateLog->Count("TriggerEnd"), 2);
    // Triggers do not push.
    EXPECT_NEAR(cart->GetTransform()->Position().y, 0, 1e-6f);
}

TEST(PhysicsSimulation, ABodySwitchedToKinematicAndBackKeepsWorking) {
    Testing::TestWorld world;
    Floor();
    SphereCollider* ball = Ball("Ball", {0, 5, 0}, 0.5f);
    Rigidbody* body = Dynamic(ball);
    world.RunSeconds(0.3);
    float y = body->Position().y;
    // In 0.3 s the ball falls about 0.44, to roughly 4.56, so this only makes sure that it was
    // really moving before the switch.
    EXPECT_LT(y, 4.8f);
    body->SetKinematic(true);
    // Becoming kinematic drops the speed at once, before another step runs.
    EXPECT_EQ(body->Velocity(), Vector3(0));
    world.RunSeconds(0.3);
    EXPECT_NEAR(body->Position().y, y, 1e-5f);
    body->MovePosition({1, 3, 0});
    // MovePosition is carried out by a step, not by the call; 0.05 s is long enough for at least
    // two steps.
    world.RunSeconds(0.05);
    EXPECT_NEAR(glm::distance(body->Position(), Vector3(1, 3, 0)), 0, 1e-4f);
    body->SetKinematic(false);
    // From y 3 the ball has 2.5 to fall, about 0.71 s, which leaves time to settle. That x stays
    // near 1 shows that the sideways move did not live on as speed.
    world.RunSeconds(1.5);
    // It fell again and landed on the floor instead of going through it.
    EXPECT_NEAR(body->Position().y, 0.5f, 0.03f);
    EXPECT_NEAR(body->Position().x, 1.0f, 0.05f);
    // The other way round: a kinematic body made dynamic falls from where its transform put it.
    body->SetKinematic(true);
    ball->GetTransform()->SetPosition({-2, 4, 0});
    world.RunSeconds(0.1);
    EXPECT_NEAR(body->Position().y, 4, 1e-5f);
    body->SetKinematic(false);
    world.RunSeconds(0.2);
    // A fall of 0.2 s covers about 0.2, which leaves the ball near y 3.8.
    EXPECT_LT(body->Position().y, 3.9f);
    EXPECT_NEAR(body->Position().x, -2, 1e-3f);
}

TEST(PhysicsSimulation, ABodyAtRestFallsAsleepAndWakesWhenPushed) {
    Testing::TestWorld world;
    Floor();
    BoxCollider* crate = Box("Crate", {0, 1, 0}, {1, 1, 1});
    Rigidbody* body = Dynamic(crate);
    auto* log = crate->GetGameObject()->AddComponent<MessageLog>();
    EXPECT_FALSE(body->IsSleeping());
    // The crate starts 0.5 above the floor, so it has to land and come to rest first. The limit
    // makes the test fail instead of waiting forever when it never sleeps.
    ASSERT_TRUE(world.RunUntil([&] { return body->IsSleeping(); }, 300));
    EXPECT_NEAR(body->Position().y, 0.5f, 0.02f);
    // Asleep, it keeps touching the floor without persist messages.
    int persists = log->Count("CollisionPersist");
    world.RunSeconds(0.5);
    EXPECT_EQ(log->Count("CollisionPersist"), persists);
    EXPECT_EQ(log->Count("CollisionEnd"), 0);
    // The push wakes the body within the call, with no step in between. At 3 m/s it could slide
    // 0.3 in 0.1 s; friction takes some of that, so 0.1 is enough.
    body->AddForce({3, 0, 0}, ForceType::VelocityChange);
    EXPECT_FALSE(body->IsSleeping());
    world.RunSeconds(0.1);
    EXPECT_GT(body->Position().x, 0.1f);
    body->Sleep();
    EXPECT_TRUE(body->IsSleeping());
    body->WakeUp();
    EXPECT_FALSE(body->IsSleeping());
}

TEST(PhysicsSimulation, WithAutomaticSimulationOffNothingStepsUntilTheCodeDoes) {
    Testing::TestWorld world;
    Floor();
    // The ball's lowest point is at y -0.01, already inside the floor, so the very first step
    // finds a contact.
    SphereCollider* ball = Ball("Ball", {0, 0.49f, 0}, 0.5f);
    Rigidbody* body = Dynamic(ball);
    auto* log = ball->GetGameObject()->AddComponent<MessageLog>();
    Physics::SetAutoSimulation(false);
    world.RunSeconds(1.0);
    EXPECT_EQ(Physics::StepCount(), 0);
    // The comparison is exact because no step may have touched the body; even one step of gravity
    // or of pushing the overlap apart would change y.
    EXPECT_EQ(body->Position().y, 0.49f);
    EXPECT_TRUE(log->heard.empty());
    EXPECT_GT(Time::FixedStepCount(), 40);  // the physics-step callbacks still run

    Physics::Simulate(0.02f);
    EXPECT_EQ(Physics::StepCount(), 1);
    // The step's messages come within the call.
    EXPECT_EQ(log->Sequence(), std::vector<std::string>{"CollisionBegin"});
    // Moving the ball up ends the contact in the next step. The same step applies gravity, which
    // takes it about 0.004 below y 5.
    body->GetTransform()->SetPosition({0, 5, 0});
    Physics::Simulate(0.02f);
    EXPECT_LT(body->Position().y, 5.0f);
    EXPECT_EQ(log->Sequence(), (std::vector<std::string>{"CollisionBegin", "CollisionEnd"}));
    world.RunSeconds(0.5);
    EXPECT_EQ(Physics::StepCount(), 2);
}

TEST(PhysicsSimulation, IgnoredLayersPassThroughEachOtherSilently) {
    Testing::TestWorld world;
    BoxCollider* floor = Floor();
    floor->GetGameObject()->SetLayer(8);
    auto* floorLog = floor->GetGameObject()->AddComponent<MessageLog>();
    SphereCollider* ghost = Ball("Ghost", {0, 1, 0}, 0.5f, 9);
    Dynamic(ghost);
    SphereCollider* solid = Ball("Solid", {3, 1, 0}, 0.5f, 10);
    Dynamic(solid);
    // The order of the two layers does not matter: the pair is set as 8 and 9 and read back as 9
    // and 8. Passing false as the third argument lets them collide again.
    Physics::IgnoreLayerCollision(8, 9);
    EXPECT_TRUE(Physics::LayerCollisionIgnored(9, 8));
    world.RunSeconds(1.0);
    // Unhindered, the ghost falls about 4.9 in a second, well through the floor, while the solid
    // ball on layer 10 lands on it.
    EXPECT_LT(ghost->GetTransform()->Position().y, -1.0f);
    EXPECT_NEAR(solid->GetTransform()->Position().y, 0.5f, 0.03f);
    for (auto& h : floorLog->heard) EXPECT_EQ(h.other, "Solid");
    Physics::IgnoreLayerCollision(8, 9, false);
    EXPECT_FALSE(Physics::LayerCollisionIgnored(8, 9));
}

TEST(PhysicsSimulation, CompoundBodiesSayWhichChildAContactTouched) {
    Testing::TestWorld world;
    auto* floorLog = Floor()->GetGameObject()->AddComponent<MessageLog>();
    // A dumbbell: two boxes under one body, the right one lower, so that it lands first.
    GameObject* root = Make("Dumbbell", {0, 2, 0});
    Rigidbody* body = root->AddComponent<Rigidbody>();
    auto* log = root->AddComponent<MessageLog>();
    for (auto [name, x, y] : {std::tuple{"Left", -1.0f, 0.3f}, std::tuple{"Right", 1.0f, 0.0f}}) {
        // Child positions are in world space, hence the added 2 of the root's height. The left box
        // starts at y 2.3 and the right one at 2.0.
        GameObject* child = Make(name, {x, 2 + y, 0}, 0, root->GetTransform());
        child->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    }
    auto* rightLog = root->GetTransform()->Find("Right")->GetGameObject()->AddComponent<MessageLog>();
    ASSERT_TRUE(world.RunUntil([&] { return log->Count("CollisionBegin") > 0; }, 200));
    const Heard* begin = log->First("CollisionBegin");
    EXPECT_EQ(begin->other, "Floor");
    // The loop below would pass without checking anything if the list were empty.
    ASSERT_FALSE(begin->ownColliders.empty());
    for (auto& own : begin->ownColliders) EXPECT_EQ(own, "Right");
    // The child whose collider was touched hears it on its own object too.
    EXPECT_EQ(rightLog->Count("CollisionBegin"), 1);
    // The floor is told the child's object, and the body's object apart from it.
    const Heard* floorBegin = floorLog->First("CollisionBegin");
    ASSERT_NE(floorBegin, nullptr);
    EXPECT_EQ(floorBegin->other, "Right");
    EXPECT_EQ(floorBegin->otherObject, "Right");
    EXPECT_EQ(floorBegin->otherBody, "Dumbbell");
    world.RunSeconds(1.5);
    bool bothTouched = false;
    // By now the dumbbell has tipped over onto its left box, and one message has to name both
    // children.
    const Heard& last = log->heard.back();
    bothTouched = std::count(last.ownColliders.begin(), last.ownColliders.end(), "Left") > 0 &&
                  std::count(last.ownColliders.begin(), last.ownColliders.end(), "Right") > 0;
    EXPECT_TRUE(bothTouched);
    // One body, one pair: a single begin however many children touch.
    EXPECT_EQ(log->Count("CollisionBegin"), 1);
    // 0.25 is half the height of a box. The body rests tilted because the left box sits 0.3 higher
    // on it, which brings the root roughly 0.1 lower than that, within the tolerance.
    EXPECT_NEAR(body->Position().y, 0.25f - 0.0f + 0.0f, 0.2f);
    // A ray sees each child as itself.
    auto hit = Physics::CastRay(Ray{{-1, 5, 0}, {0, -1, 0}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->GetGameObject()->Name(), "Left");
    EXPECT_EQ(hit->AttachedRigidbody(), body);
}

// Destroys what it touches, at once or at the end of the frame.
class Crusher : public Behaviour, public CollisionListener {
public:
    bool immediate = true;
    int heard = 0;
    // A copy that outlives the message, so the test can look at it after the object is gone.
    Collision last;
    void OnCollisionBegin(const Collision& c) override {
        ++heard;
        last = c;
        // A collision names no object once that object has been destroyed. The message is counted
        // before this check, so heard includes such cases too.
        if (!c.GetGameObject()) return;
        if (immediate)
            DestroyImmediate(c.GetGameObject());
        else
            Destroy(c.GetGameObject());
    }
};

TEST(PhysicsSimulation, DestroyingObjectsInsideACollisionMessageIsSafe) {
    for (bool immediate : {true, false}) {
        SCOPED_TRACE(immediate);
        Testing::TestWorld world;
        auto* crusher = Floor()->GetGameObject()->AddComponent<Crusher>();
        crusher->immediate = immediate;
        std::vector<MessageLog*> logs;
        // The balls start 0.1 above the floor at the same height, so they are due to land together
        // and objects disappear while messages are being handed out.
        for (int i = 0; i < 4; ++i) {
            SphereCollider* b = Ball("Ball" + std::to_string(i), {-3.0f + 2 * i, 0.6f, 0}, 0.5f);
            Dynamic(b);
            logs.push_back(b->GetGameObject()->AddComponent<MessageLog>());
        }
        auto ballsLeft = [] {
            int n = 0;
            // rfind with position 0 tests whether the name starts with Ball, and the result adds 0
            // or 1 to the count.
            for (GameObject* go : AllObjects()) n += go->Name().rfind("Ball", 0) == 0;
            return n;
        };
        ASSERT_TRUE(world.RunUntil([&] { return ballsLeft() == 0; }, 100));
        EXPECT_EQ(crusher->heard, 4);
        // A message kept past its object's end names no object.
        EXPECT_FALSE(crusher->last.Contacts().empty());
        EXPECT_EQ(crusher->last.GetGameObject(), nullptr);
        world.RunSeconds(0.2);
        EXPECT_EQ(crusher->heard, 4);
        // The ray goes from y 5 down to 0.8. It would hit a ball left behind, whose top is at 1.0
        // or higher, but stops short of the floor.
        EXPECT_FALSE(Physics::CastRay(Ray{{-3, 5, 0}, {0, -1, 0}}, 4.2f));
    }
}

TEST(PhysicsSimulation, ADisabledColliderEndsItsPairsAndADestroyedOneEndsThemSilently) {
    Testing::TestWorld world;
    BoxCollider* zone = Box("Zone", {0, 0, 0}, {4, 4, 4});
    zone->SetTrigger(true);
    auto* zoneLog = zone->GetGameObject()->AddComponent<MessageLog>();
    SphereCollider* a = Ball("A", {-1, 0, 0}, 0.5f);
    SphereCollider* b = Ball("B", {1, 0, 0}, 0.5f);
    // Without gravity both balls stay where they are inside the zone, which reaches from -2 to 2,
    // so only the next two calls can end the pairs.
    for (auto* s : {a, b}) Dynamic(s)->SetUseGravity(false);
    world.RunSeconds(0.1);
    EXPECT_EQ(zoneLog->Count("TriggerBegin"), 2);
    a->GetGameObject()->SetActive(false);
    DestroyImmediate(b->GetGameObject());
    world.RunSeconds(0.1);
    // One end for two lost pairs: the deactivated ball is reported, the destroyed one is not.
    ASSERT_EQ(zoneLog->Count("TriggerEnd"), 1);
    EXPECT_EQ(zoneLog->First("TriggerEnd")->other, "A");
}

TEST(PhysicsSimulation, FreezesGravityAndForcesActAsAsked) {
    Testing::TestWorld world;
    Rigidbody* frozen = Dynamic(Ball("Frozen", {0, 5, 0}, 0.5f));
    frozen->SetConstraints(Freeze::PositionY | Freeze::Rotation);
    Rigidbody* floating = Dynamic(Ball("Floating", {3, 5, 0}, 0.5f));
    floating->SetUseGravity(false);
    Rigidbody* heavy = Dynamic(Ball("Heavy", {6, 5, 0}, 0.5f), 4);
    heavy->SetUseGravity(false);
    floating->AddForce({2, 0, 0}, ForceType::Impulse);
    heavy->AddForce({2, 0, 0}, ForceType::Impulse);
    // An impulse is divided by the mass and shows in the velocity at once: 2 / 1 is 2, and 2 / 4
    // is 0.5. A velocity change leaves the mass out, so the 4 kg ball gets the full 1 below.
    EXPECT_NEAR(floating->Velocity().x, 2.0f, 1e-5f);
    EXPECT_NEAR(heavy->Velocity().x, 0.5f, 1e-5f);
    heavy->AddForce({0, 0, 1}, ForceType::VelocityChange);
    EXPECT_NEAR(heavy->Velocity().z, 1.0f, 1e-5f);
    frozen->AddForce({0, 100, 0}, ForceType::Impulse);
    frozen->AddTorque({0, 0, 100}, ForceType::Impulse);
    // Off the centre, a push also turns.
    Rigidbody* spun = Dynamic(Ball("Spun", {9, 5, 0}, 0.5f));
    spun->SetUseGravity(false);
    // The push acts 0.5 from the centre. A solid 1 kg ball of this radius has an inertia of 0.1,
    // so it would turn at about 5 rad/s.
    spun->AddForceAtPosition({0, 0, 1}, {9.5f, 5, 0}, ForceType::Impulse);
    EXPECT_GT(glm::length(spun->AngularVelocity()), 1.0f);
    // The limit is set while the ball already turns faster, so the steps that follow have to bring
    // it down.
    spun->SetMaxAngularVelocity(0.5f);
    world.RunSeconds(0.5);
    EXPECT_NEAR(frozen->Position().y, 5, 1e-4f);
    EXPECT_EQ(frozen->AngularVelocity(), Vector3(0));
    EXPECT_NEAR(floating->Position().y, 5, 1e-4f);
    EXPECT_NEAR(floating->Position().x, 4, 0.05f);
    EXPECT_LE(glm::length(spun->AngularVelocity()), 0.5f + 1e-4f);
    Physics::SetGravity({0, 0, 0});
    Rigidbody* drifting = Dynamic(Ball("Drift", {20, 5, 0}, 0.5f));
    drifting->SetDrag(1);
    drifting->SetVelocity({1, 0, 0});
    world.RunSeconds(1.0);
    // Drag 1 for a second of 0.02 s steps keeps (1 / 1.02)^50 of the speed.
    EXPECT_NEAR(drifting->Velocity().x, std::pow(1 / 1.02f, 50), 0.01f);
    EXPECT_NEAR(drifting->Position().y, 5, 1e-4f);
}

TEST(PhysicsSimulation, ConvexMeshBuiltAtRunTimeRestsOnTheFloor) {
    Testing::TestWorld world;
    Floor();
    GameObject* go = Make("Wedge", {0, 2, 0});
    auto* mesh = go->AddComponent<MeshCollider>();
    // A square base at y 0 with a tip at 0.8. The second list stays empty: for a convex shape the
    // five points are enough.
    mesh->SetMesh({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 0.8f, 0}}, {});
    mesh->SetConvex(true);
    Rigidbody* body = go->AddComponent<Rigidbody>();
    world.RunSeconds(2.0);
    // The object's origin lies in the base and not at mid height, so at rest it is level with the
    // floor's top.
    EXPECT_NEAR(body->Position().y, 0.0f, 0.05f);
    EXPECT_TRUE(Physics::CastRay(Ray{{0, 5, 0}, {0, -1, 0}})->collider == mesh);
}

}  // namespace
}  // namespace Engine
