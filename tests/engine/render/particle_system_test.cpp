/*
 * Runs particle systems frame by frame and checks their particle counts, repeatability, stopping,
 * collisions and drawn quads. Most tests take a stopped system from MakeSystem, set its modules,
 * call Play and then advance the world, because emission, ageing and movement progress as frames
 * run. Expected counts follow from rate, burst times and the one-second lifetime MakeSystem sets.
 * In the collision tests a HitLog on each object records the messages, while the system keeps its
 * own list of events, one per particle.
 */
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/testing/test_world.h"

using namespace Engine;

namespace {
// Returns a stopped, empty system with a fixed seed, a lifetime of 1 s and no start speed. With
// playOnEnable off it emits only after Play or Emit. Tests that need movement set a speed or
// gravity afterwards.
ParticleSystem* MakeSystem(const std::string& name = "Fx", std::uint32_t seed = 7) {
    auto* ps = GameObject::Create(name)->AddComponent<ParticleSystem>();
    ps->SetRandomSeed(seed);
    auto& main = ps->Main();
    main.startLifetime = 1.0f;
    main.startSpeed = 0.0f;
    main.playOnEnable = false;
    // Adding it outside a build played it at once; start from a stop with the settings above.
    ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    return ps;
}

// Deriving from Behaviour lets it be added as a component, and the receiver interface brings the
// messages in. It stores the name of the other party, so the floor's log holds the system's name
// and the system's log holds the floor's.
class HitLog : public Behaviour, public ParticleCollisionReceiver {
public:
    std::vector<std::string> hits;
    void OnParticlesHit(GameObject* other) override { hits.push_back(other ? other->Name() : "none"); }
};
}  // namespace

TEST(ParticleSystem, CountFollowsTheRateAndTheBursts) {
    Testing::TestWorld world;  // 60 frames a second
    ParticleSystem* ps = MakeSystem();
    ps->Emission().rateOverTime = 10.0f;
    ps->Emission().bursts.push_back({0.25f, 30.0f, 3, 0.5f, 1.0f});  // at 0.25, 0.75 and 1.25
    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsEmitting());

    // A burst of 30 lives for 1 s, so at 1.8 those from 0.25 and 0.75 are gone and only the one
    // from 1.25 remains: 10 + 30. By 2.25 that one has gone too.
    struct Sample {
        double at;
        int count;
    } samples[] = {
        {0.2, 2},        // rate only
        {0.5, 5 + 30},   // the first burst
        {1.0, 10 + 60},  // two bursts, nothing old enough to die
        {1.8, 10 + 30},  // the first two bursts have died, the rate keeps ten alive
        {2.5, 10},       // every burst has gone
    };
    double now = 0;
    for (auto& s : samples) {
        // Sample times count from Play while RunSeconds takes a span, so only the difference is
        // run.
        world.RunSeconds(s.at - now);
        now = s.at;
        // One particle of slack allows for emission and death falling on whole frames.
        EXPECT_NEAR(ps->ParticleCount(), s.count, 1) << "at " << s.at;
    }
}

TEST(ParticleSystem, ASeedMakesTheSameParticlesEveryPlay) {
    Testing::TestWorld world;
    auto setup = [](ParticleSystem* ps) {
        // Speed and lifetime are random ranges, so both positions and counts depend on the random
        // sequence: a particle that drew 0.5 s may be gone after 1 s, one that drew 2 s is not.
        ps->Main().startSpeed = MinMaxCurve::Between(1, 5);
        ps->Main().startLifetime = MinMaxCurve::Between(0.5f, 2);
        ps->Shape().shapeType = ParticleShapeType::Sphere;
        ps->Emission().rateOverTime = 50.0f;
    };
    ParticleSystem* a = MakeSystem("A", 42);
    ParticleSystem* b = MakeSystem("B", 42);
    setup(a);
    setup(b);
    a->Play();
    b->Play();
    world.RunSeconds(1.0);
    // The counts must match before the loop indexes both lists with the same i.
    ASSERT_EQ(a->ParticleCount(), b->ParticleCount());
    ASSERT_GT(a->ParticleCount(), 20);
    for (int i = 0; i < a->ParticleCount(); ++i)
        EXPECT_EQ(a->Particles()[i].position, b->Particles()[i].position);

    // Played again from a stop, it repeats itself.
    std::vector<Vector3> first;
    // The positions are copied out because the stop below clears the particles.
    for (auto& p : a->Particles()) first.push_back(p.position);
    a->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    a->Play();
    world.RunSeconds(1.0);
    ASSERT_EQ(a->ParticleCount(), static_cast<int>(first.size()));
    // Index 3 is within range: the count was above 20 and has just been found equal again.
    EXPECT_EQ(a->Particles()[3].position, first[3]);
}

TEST(ParticleSystem, StopWithAndWithoutClearing) {
    Testing::TestWorld world;
    ParticleSystem* ps = MakeSystem();
    ps->Emission().rateOverTime = 20.0f;
    ps->Play();
    world.RunSeconds(0.5);
    int count = ps->ParticleCount();
    EXPECT_NEAR(count, 10, 1);

    ps->Stop();  // the particles in the air live on
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive());
    world.RunSeconds(0.25);
    // At 0.75 s the oldest particle is still under its 1 s lifetime, so an unchanged count means
    // none were added either.
    EXPECT_EQ(ps->ParticleCount(), count);  // none old enough yet, and none new
    // This brings the time to 1.75 s, past the 1.5 s at which even a particle emitted just before
    // the stop has died.
    world.RunSeconds(1.0);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());

    ps->Play();
    world.RunSeconds(0.5);
    EXPECT_GT(ps->ParticleCount(), 0);
    ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->ParticleCount(), 0);
    world.RunSeconds(0.5);
    EXPECT_EQ(ps->ParticleCount(), 0);

    // Children follow unless told otherwise.
    auto* child = GameObject::Create("Child", ps->GetTransform())->AddComponent<ParticleSystem>();
    child->Main().playOnEnable = false;
    ps->Play();
    EXPECT_TRUE(child->IsPlaying());
    // Passing false stops this system alone; the plain Stop below takes the child along.
    ps->Stop(false);
    EXPECT_TRUE(child->IsEmitting());
    ps->Stop();
    EXPECT_FALSE(child->IsEmitting());

    // Pause holds everything.
    ps->Play();
    world.RunSeconds(0.3);
    int held = ps->ParticleCount();
    ps->Pause();
    // The pause outlasts the 1 s lifetime, so an unchanged count shows that ageing stops along
    // with emission.
    world.RunSeconds(2.0);
    EXPECT_EQ(ps->ParticleCount(), held);
    ps->Play();
    EXPECT_TRUE(ps->IsEmitting());
}

TEST(ParticleSystem, ADurationWithoutLoopEndsAndRunsItsStopAction) {
    Testing::TestWorld world;
    ParticleSystem* ps = MakeSystem();
    ps->Main().loop = false;
    ps->Main().duration = 0.5f;
    ps->Main().startDelay = 0.25f;
    ps->Main().stopAction = ParticleStopAction::Destroy;
    ps->Emission().rateOverTime = 0.0f;
    // Burst time counts from the end of the start delay, so a burst at 0 fires at 0.25 s: nothing
    // at 0.2 s, five particles at 0.3 s.
    ps->Emission().bursts.push_back({0.0f, 5.0f});
    ps->Play();
    world.RunSeconds(0.2);
    EXPECT_EQ(ps->ParticleCount(), 0);  // still in its start delay
    world.RunSeconds(0.1);
    EXPECT_EQ(ps->ParticleCount(), 5);
    world.RunSeconds(0.5);
    // At 0.8 s the delay and duration, 0.25 + 0.5, have passed. The particles are only about 0.55
    // s old, so the stop action has to wait for them.
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_EQ(ps->ParticleCount(), 5);
    // The Ref lets the test ask whether the object is alive after it is destroyed; `ps` must not
    // be used after the next run.
    Ref<GameObject> go(ps->GetGameObject());
    world.RunSeconds(0.6);
    EXPECT_FALSE(go.IsAlive());
}

TEST(ParticleSystem, ParticlesBounceOffAPlaneAndTellBothObjects) {
    Testing::TestWorld world;
    ParticleSystem* ps = MakeSystem("Bottle");
    ps->GetTransform()->SetPosition({0, 1, 0});
    ps->Main().gravityModifier = 1.0f;
    ps->Main().startSize = 0.1f;
    ps->Main().startLifetime = 5.0f;
    ps->Main().simulationSpace = ParticleSimulationSpace::World;
    ps->Emission().rateOverTime = 0.0f;
    ps->Shape().enabled = false;  // all from the system's own point
    auto* floor = GameObject::Create("Puddle");
    auto* floorLog = floor->AddComponent<HitLog>();
    auto* ownLog = ps->GetGameObject()->AddComponent<HitLog>();
    auto& collision = ps->Collision();
    collision.enabled = true;
    // The plane follows the floor object's transform, here at y = 0. That object is also the one
    // that gets the message and is named in the system's own log.
    collision.SetPlane(0, floor->GetTransform());
    collision.bounce = 0.5f;
    collision.sendCollisionMessages = true;

    ps->Play();
    ps->Emit(3);
    world.RunSeconds(0.40);  // free fall from 1 m takes about 0.45 s
    EXPECT_TRUE(floorLog->hits.empty());
    // The frame limit makes a missed collision fail at the assertion below instead of looping
    // forever.
    int frames = 0;
    while (floorLog->hits.empty() && frames++ < 30) world.RunFrame();
    ASSERT_EQ(floorLog->hits, (std::vector<std::string>{"Bottle"}));  // three particles, one message
    EXPECT_EQ(ownLog->hits, (std::vector<std::string>{"Puddle"}));
    // Events are kept per particle, three here, although each object received a single message.
    ASSERT_EQ(ps->CollisionEvents().size(), 3u);
    EXPECT_NEAR(ps->CollisionEvents()[0].intersection.y, 0.0f, 1e-4f);
    for (auto& p : ps->Particles()) {
        EXPECT_GT(p.velocity.y, 0.0f);  // on its way up again, at half the speed
        // A particle of size 0.1 has a radius of 0.05, so its centre stays that far above the
        // plane while the event reports the contact point at y = 0.
        EXPECT_GE(p.position.y, 0.05f - 1e-4f);
    }
    // About 3.5 s have passed by the end of this run, less than the 5 s lifetime, so the loop
    // below still has bouncing particles to check.
    world.RunSeconds(3.0);
    for (auto& p : ps->Particles()) EXPECT_GT(p.position.y, 0.0f);  // never through the floor

    // Without messages asked for, hits stay quiet.
    collision.sendCollisionMessages = false;
    size_t before = floorLog->hits.size();
    ps->Emit(1);
    // One second is enough for the new particle to fall the 1 m to the floor, so an unchanged log
    // means the hit sent no message.
    world.RunSeconds(1.0);
    EXPECT_EQ(floorLog->hits.size(), before);
}

TEST(ParticleSystem, LocalParticlesMoveWithTheSystem) {
    Testing::TestWorld world;
    ParticleSystem* local = MakeSystem("Local");
    ParticleSystem* worldly = MakeSystem("World");
    worldly->Main().simulationSpace = ParticleSimulationSpace::World;
    for (auto* ps : {local, worldly}) {
        ps->Emission().rateOverTime = 0.0f;
        ps->Shape().enabled = false;
        ps->Play();
        ps->Emit(1);
    }
    world.RunFrame();
    // Both systems move after emitting at the origin. The Local particle is carried along and
    // reads (5, 0, 0), so Particles() reports world positions for it too; the World particle stays
    // where it was born.
    local->GetTransform()->SetPosition({5, 0, 0});
    worldly->GetTransform()->SetPosition({5, 0, 0});
    world.RunFrame();
    EXPECT_EQ(local->Particles()[0].position, Vector3(5, 0, 0));
    EXPECT_EQ(worldly->Particles()[0].position, Vector3(0, 0, 0));

    // Colour and size over lifetime, and the quads drawn.
    local->Main().startColor = MinMaxGradient(Color(1, 0, 0, 1));
    local->ColorOverLifetime().enabled = true;
    local->ColorOverLifetime().color =
        MinMaxGradient(Gradient({{Color::White(), 0}, {Color::White(), 1}}, {{1, 0}, {0, 1}}));
    local->SizeOverLifetime().enabled = true;
    local->SizeOverLifetime().size = MinMaxCurve::FromCurve(Curve::Linear(0, 1, 1, 0));
    local->Emit(1);
    world.RunSeconds(0.5);
    // The newest particle is at the back. The one emitted earlier is about 0.53 s old and still
    // alive, so it takes the first place.
    const Particle& p = local->Particles().back();
    // Halfway through a 1 s life, alpha and size have both fallen from 1 to 0.5. One frame changes
    // them by about 0.017, so the tolerance allows for nearly two frames.
    EXPECT_NEAR(p.color.a, 0.5f, 0.03f);
    // The colour over lifetime multiplies the start colour: white times red leaves green at 0.
    EXPECT_EQ(p.color.g, 0.0f);
    EXPECT_NEAR(p.size, 0.5f, 0.03f);
    auto g = local->BuildGeometry();
    EXPECT_EQ(g.vertices.size(), 4u * local->ParticleCount());
    EXPECT_EQ(local->DrawCount(), 1);
    // Each particle has four vertices, so 4 and 5 start the second quad, that of `p`, and lie one
    // particle size apart along x.
    EXPECT_NEAR(g.vertices[4].x - g.vertices[4 + 1].x, -p.size, 1e-5f);
}

TEST(ParticleSystem, PlaysWhenEnabledAndStartDelayMultiplier) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("Puff");
    // Added directly, since MakeSystem would switch playOnEnable off and stop the system.
    auto* ps = go->AddComponent<ParticleSystem>();
    EXPECT_TRUE(ps->IsPlaying());  // plays on enable by default
    go->SetActive(false);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_EQ(ps->ParticleCount(), 0);

    // In constant mode the multiplier is the constant.
    MinMaxCurve delay(0.4f);
    EXPECT_FLOAT_EQ(delay.Multiplier(), 0.4f);
    delay.SetMultiplier(0);
    EXPECT_FLOAT_EQ(delay.Evaluate(0), 0.0f);
    MinMaxCurve curve = MinMaxCurve::FromCurve(Curve::Linear(0, 0, 1, 2), 3);
    // The curve gives 1 at 0.5, and the multiplier of 3 scales it to 3. Setting the multiplier
    // replaces the 3, so the result returns to 1.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 3.0f);
    curve.SetMultiplier(1);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 1.0f);
}

TEST(ParticleSystem, AParticleHittingAColliderRaisesTheMessageOnIt) {
    Testing::TestWorld world;
    ParticleSystem* ps = MakeSystem("Bottle");
    ps->Main().startSpeed = 4.0f;  // along the system's forward, +z
    ps->Main().startSize = 0.2f;
    ps->Main().simulationSpace = ParticleSimulationSpace::World;
    ps->Emission().rateOverTime = 0.0f;
    ps->Shape().enabled = false;
    auto& collision = ps->Collision();
    collision.enabled = true;
    collision.type = ParticleCollisionType::World;
    // With no bounce the speed into the face is lost, which is why the velocity along z is
    // expected to be near 0 after the hit.
    collision.bounce = 0.0f;
    collision.sendCollisionMessages = true;

    // A glass 2 units ahead, and one off to the side that is never reached.
    auto* glass = GameObject::Create("Glass");
    glass->GetTransform()->SetPosition({0, 0, 2});
    glass->AddComponent<BoxCollider>();
    auto* glassLog = glass->AddComponent<HitLog>();
    auto* other = GameObject::Create("Other");
    other->GetTransform()->SetPosition({5, 0, 2});
    other->AddComponent<BoxCollider>();
    auto* otherLog = other->AddComponent<HitLog>();
    auto* ownLog = ps->GetGameObject()->AddComponent<HitLog>();

    ps->Play();
    ps->Emit(2);
    world.RunSeconds(0.3);  // 1.2 units: not there yet
    EXPECT_TRUE(glassLog->hits.empty());
    int frames = 0;
    while (glassLog->hits.empty() && frames++ < 12) world.RunFrame();
    ASSERT_EQ(glassLog->hits, (std::vector<std::string>{"Bottle"}));  // once for the pair, not per particle
    EXPECT_EQ(ownLog->hits, (std::vector<std::string>{"Glass"}));
    EXPECT_TRUE(otherLog->hits.empty());
    ASSERT_EQ(ps->CollisionEvents().size(), 2u);
    EXPECT_NEAR(ps->CollisionEvents()[0].intersection.z, 1.5f, 1e-3f);  // the box's near face
    EXPECT_NEAR(ps->CollisionEvents()[0].normal.z, -1.0f, 1e-3f);
    for (auto& p : ps->Particles()) {
        EXPECT_LE(p.position.z, 1.5f - 0.1f + 1e-3f);  // stopped against the face, not through it
        EXPECT_NEAR(p.velocity.z, 0.0f, 1e-4f);
    }

    // Layers outside the collision mask are passed through.
    collision.collidesWith = ~(1u << 4);
    glass->SetLayer(4);
    // Removes the two particles resting against the glass, so that index 0 below is the new one.
    ps->Clear();
    ps->Emit(1);
    glassLog->hits.clear();
    world.RunSeconds(1.0);
    EXPECT_TRUE(glassLog->hits.empty());
    // The box's far face is at z = 2.5, so a position beyond it means the particle went right
    // through.
    EXPECT_GT(ps->Particles()[0].position.z, 2.5f);
}
