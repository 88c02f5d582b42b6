// 3D physics: a ray cast into a scene of 1,000 colliders (also after a transform moved, one without a
// collider or one collider), and a second of simulation (50 steps of 0.02 s) with 200 dynamic bodies
// falling onto a floor and piling up.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/engine.h"

namespace {
using namespace Engine;

// A 10 by 10 by 10 lattice of boxes and balls, 3 units apart, some on other layers, some triggers.
void BuildLattice() {
    for (int i = 0; i < 1000; ++i) {
        GameObject* go = GameObject::Create("c");
        go->GetTransform()->SetPosition(Vector3(i % 10, (i / 10) % 10, i / 100) * 3.0f);
        go->SetLayer(i % 7 == 0 ? 5 : 0);
        if (i % 2) {
            go->AddComponent<BoxCollider>()->SetSize(Vector3(1.5f));
        } else {
            auto* s = go->AddComponent<SphereCollider>();
            s->SetRadius(0.8f);
            s->SetTrigger(i % 10 == 0);
        }
    }
}

std::vector<Ray> Rays(int count) {
    Random::Seed(7);
    std::vector<Ray> rays;
    for (int i = 0; i < count; ++i) {
        Vector3 from(Random::Range(-5.0f, 32.0f), Random::Range(-5.0f, 32.0f), -10.0f);
        Vector3 to(Random::Range(0.0f, 27.0f), Random::Range(0.0f, 27.0f), Random::Range(0.0f, 27.0f));
        rays.push_back(Ray{from, glm::normalize(to - from)});
    }
    return rays;
}

void BM_RayCastNearest(benchmark::State& state) {
    ResetEngine();
    BuildLattice();
    auto rays = Rays(256);
    Physics::SyncTransforms();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        auto hit = Physics::CastRay(rays[i++ & 255]);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    ResetEngine();
}
BENCHMARK(BM_RayCastNearest)->Unit(benchmark::kMicrosecond);

void BM_RayCastAll(benchmark::State& state) {
    ResetEngine();
    BuildLattice();
    auto rays = Rays(256);
    Physics::SyncTransforms();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        auto all = Physics::CastRayAll(rays[i++ & 255]);
        hits += all.size();
        benchmark::DoNotOptimize(all);
    }
    state.counters["hits per ray"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    ResetEngine();
}
BENCHMARK(BM_RayCastAll)->Unit(benchmark::kMicrosecond);

// Before each ray one transform moves: an object without a collider (the query must not look at the
// colliders at all), or one of the lattice's colliders (it looks at that one only).
void BM_RayCastAfterAMove(benchmark::State& state) {
    ResetEngine();
    BuildLattice();
    const bool collider = state.range(0) != 0;
    Transform* moving = collider ? FindObject("c")->GetTransform() : GameObject::Create("bystander")->GetTransform();
    auto rays = Rays(256);
    Physics::SyncTransforms();
    size_t i = 0, hits = 0;
    float x = 0;
    for (auto _ : state) {
        x = x > 1.0f ? 0.0f : x + 0.01f;
        moving->SetPosition(Vector3(x, 0, 0));
        auto hit = Physics::CastRay(rays[i++ & 255]);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    ResetEngine();
}
BENCHMARK(BM_RayCastAfterAMove)->Unit(benchmark::kMicrosecond)->ArgName("collider")->Arg(0)->Arg(1);

// Before each ray one collider changes in some other way than a move; the query must look at that
// one only. Each iteration first undoes the change (untimed, with a ray that takes the undo in), then
// times the change and one ray. "still" times the ray alone the same way.
enum Change { Still, Enable, Disable, Resize, Reparent, Spawn, DestroyOne, kChanges };
void BM_RayCastAfterAChange(benchmark::State& state) {
    static const char* names[] = {"still", "enable", "disable", "resize", "reparent", "spawn", "destroy"};
    ResetEngine();
    BuildLattice();
    const int change = static_cast<int>(state.range(0));
    state.SetLabel(names[change]);
    BoxCollider* box = nullptr;
    for (GameObject* go : AllObjects())
        if ((box = go->GetComponent<BoxCollider>())) break;
    Transform* holder = GameObject::Create("holder")->GetTransform();
    holder->SetPosition({0.5f, 0, 0});
    auto rays = Rays(256);
    Physics::SyncTransforms();
    size_t i = 0, hits = 0;
    GameObject* spawned = nullptr;
    auto spawn = [&] {
        spawned = GameObject::Create("spawned");
        spawned->GetTransform()->SetPosition({1, 1, 1});
        spawned->AddComponent<SphereCollider>();
    };
    for (auto _ : state) {
        // Undo.
        switch (change) {
            case Enable: box->SetEnabled(false); break;
            case Disable: box->SetEnabled(true); break;
            case Resize: box->SetSize(Vector3(1.5f)); break;
            case Reparent: box->GetTransform()->SetParent(nullptr); break;
            case Spawn:
                if (spawned) DestroyImmediate(spawned);
                break;
            case DestroyOne: spawn(); break;
            default: break;
        }
        benchmark::DoNotOptimize(Physics::CastRay(rays[(i + 128) & 255]));
        auto start = std::chrono::steady_clock::now();
        switch (change) {
            case Enable: box->SetEnabled(true); break;
            case Disable: box->SetEnabled(false); break;
            case Resize: box->SetSize(Vector3(1.4f)); break;
            case Reparent: box->GetTransform()->SetParent(holder); break;
            case Spawn: spawn(); break;
            case DestroyOne: DestroyImmediate(spawned); break;
            default: break;
        }
        auto hit = Physics::CastRay(rays[i++ & 255]);
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    ResetEngine();
}
BENCHMARK(BM_RayCastAfterAChange)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->ArgName("change")
    ->DenseRange(0, kChanges - 1);

void BM_OneSecondOf200Bodies(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ResetEngine();
        Random::Seed(11);
        GameObject* floor = GameObject::Create("floor");
        floor->GetTransform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
        for (int i = 0; i < 200; ++i) {
            GameObject* go = GameObject::Create("body");
            go->GetTransform()->SetPosition({Random::Range(-4.0f, 4.0f), 1.0f + static_cast<float>(i) * 0.1f,
                                             Random::Range(-4.0f, 4.0f)});
            if (i % 2)
                go->AddComponent<BoxCollider>()->SetSize(Vector3(0.6f));
            else
                go->AddComponent<SphereCollider>()->SetRadius(0.3f);
            go->AddComponent<Rigidbody>();
        }
        Physics::SetAutoSimulation(false);
        Physics::SyncTransforms();
        state.ResumeTiming();
        for (int step = 0; step < 50; ++step) Physics::Simulate(0.02f);
    }
    ResetEngine();
}
BENCHMARK(BM_OneSecondOf200Bodies)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
