/*
 * Plays a level through scripted pointer input: each waiter's path is found with a shortest-path
 * search over points on the floor and then dragged frame by frame. Keepouts lists the rectangles
 * to avoid, Clear tests one straight segment against them and against earlier routes, and
 * PlanRoute joins the segments that pass. PlayUntil takes the waiters in order and stores each
 * route in _drawn, so the order decides which routes have to give way. Floor points are 2D vectors
 * whose y is the world's z.
 */
#include "minigames/serving/waiters/testing/waiters_player.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/runtime/time.h"
#include "minigames/serving/waiters/waiters_mode.h"

namespace Tablewise::Waiters::Testing {

using Engine::Vector2;
using Engine::Vector3;

namespace {
constexpr float Clearance = 0.55f;  // a waiter's half width and some room
constexpr float RouteGap = 0.5f;    // two walking waiters pass each other
// Added on each side of the wet patch: one 0.8 wide and centred on x = 0 is kept out from -0.65 to
// 0.65.
constexpr float WetMargin = 0.25f;
constexpr float Overshoot = 1.35f;  // past a bend, so the route's key points reach it
constexpr float GridStep = 0.5f;
// Kept free along the floor's edges by both the grid and Clear, so the two must use the same
// value.
constexpr float FloorMargin = 0.3f;

Vector2 Flat(Vector3 p) {
    return {p.x, p.z};
}
}  // namespace

WaitersPlayer::WaitersPlayer(Minigames::Testing::Player& player, WaitersSceneManager* mode)
    : _player(player), _mode(mode) {}

// The point lies 0.36 from the waiter's centre: outside the body's capsule, radius 0.25, and
// inside the start area's box, which reaches 0.45.
Vector3 WaitersPlayer::PressPoint(const Waiter* waiter) const {
    return waiter->GetTransform()->Position() + Vector3(0, 0.02f, -0.36f);
}

std::vector<WaitersPlayer::Keepout> WaitersPlayer::Keepouts(const Waiter* waiter) const {
    std::vector<Keepout> out;
    WaiterLevelInstance* level = _mode->GameManager()->Level();
    auto around = [&](Engine::Bounds b, float margin) {
        out.push_back({{b.center.x - b.extents.x - margin, b.center.z - b.extents.z - margin},
                       {b.center.x + b.extents.x + margin, b.center.z + b.extents.z + margin}});
    };
    // A square around the circle, so its corners keep out more than the radius: 0.55 becomes about
    // 0.78 along the diagonal.
    auto disc = [&](Vector3 c, float radius) {
        out.push_back({{c.x - radius, c.z - radius}, {c.x + radius, c.z + radius}});
    };
    // Looks at direct children only, which is where BuildLevel puts the plants.
    for (Engine::Transform* child : level->GetTransform()->Children()) {
        Engine::GameObject* go = child->GetGameObject();
        if (go->GetComponent<WaiterObstacle>())
            if (auto* c = go->GetComponent<Engine::Collider>()) around(c->WorldBounds(), Clearance);
    }
    if (level->GetObstacle())
        if (auto* c = level->GetObstacle()->Collider3D()) around(c->WorldBounds(), WetMargin);
    for (const Waiter* other : level->Waiters())
        if (other != waiter) disc(other->GetTransform()->Position(), 0.55f);
    // The waiter's own table is left out, because the route has to end inside it.
    for (const WaiterTable* table : level->Tables())
        if (table->Type() != waiter->Type()) disc(table->GetTransform()->Position(), 0.7f);
    return out;
}

// Samples the segment at most 0.05 apart, both ends included: a length of 1.02 gives 21 steps and
// 22 points. A zero length still tests its one point.
bool WaitersPlayer::Clear(Vector2 a, Vector2 b, const std::vector<Keepout>& keepouts,
                          bool awayFromRoutes) const {
    float halfW = Design::FloorWidth * 0.5f - FloorMargin, halfD = Design::FloorDepth * 0.5f - FloorMargin;
    float length = glm::length(b - a);
    int samples = std::max(1, static_cast<int>(std::ceil(length / 0.05f)));
    for (int i = 0; i <= samples; ++i) {
        Vector2 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(samples));
        if (std::fabs(p.x) > halfW || std::fabs(p.y) > halfD) return false;
        // The comparisons are strict, so a point exactly on a rectangle's border passes.
        for (const Keepout& k : keepouts)
            if (p.x > k.min.x && p.x < k.max.x && p.y > k.min.y && p.y < k.max.y) return false;
        if (!awayFromRoutes) continue;
        for (const auto& route : _drawn)
            for (std::size_t j = 1; j < route.size(); ++j) {
                Vector2 s0 = route[j - 1], s1 = route[j], d = s1 - s0;
                // Projects p on the route segment and clamps to its ends, which gives the nearest
                // point. A segment of zero length uses its start, avoiding a division by zero.
                float t =
                    glm::dot(d, d) > 0 ? std::clamp(glm::dot(p - s0, d) / glm::dot(d, d), 0.0f, 1.0f) : 0.0f;
                if (glm::length(p - (s0 + d * t)) < RouteGap) return false;
            }
    }
    return true;
}

// If several tables share the waiter's type, the last one in the list is taken.
std::vector<Vector3> WaitersPlayer::StraightRoute(const Waiter* waiter) const {
    const WaiterTable* own = nullptr;
    for (const WaiterTable* table : _mode->GameManager()->Level()->Tables())
        if (table->Type() == waiter->Type()) own = table;
    if (!own) return {};
    return {waiter->GetTransform()->Position(), own->GetTransform()->Position()};
}

// Dijkstra's search with node 0 as the waiter, node 1 as the table and the grid after them. An
// edge may join any two nodes with a clear line between them, not just neighbours, so routes
// consist of a few long stretches.
std::vector<Vector3> WaitersPlayer::PlanRoute(const Waiter* waiter) const {
    auto straight = StraightRoute(waiter);
    if (straight.empty()) return {};
    auto keepouts = Keepouts(waiter);
    // The start and the goal stand inside nothing but their own room.
    std::vector<Vector2> nodes{Flat(straight[0]), Flat(straight[1])};
    float halfW = Design::FloorWidth * 0.5f - FloorMargin, halfD = Design::FloorDepth * 0.5f - FloorMargin;
    // The small addition keeps the last row and column when the summed steps land slightly past
    // the limit.
    for (float z = -halfD; z <= halfD + 1e-4f; z += GridStep)
        for (float x = -halfW; x <= halfW + 1e-4f; x += GridStep) nodes.emplace_back(x, z);
    const std::size_t n = nodes.size();
    std::vector<float> cost(n, std::numeric_limits<float>::infinity());
    // The value n, which is no valid index, means that no predecessor is known.
    std::vector<std::size_t> from(n, n);
    using Item = std::pair<float, std::size_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    cost[0] = 0;
    open.push({0, 0});
    // A bend costs a little, so straighter ways win among equals.
    constexpr float BendCost = 0.4f;
    while (!open.empty()) {
        auto [c, i] = open.top();
        open.pop();
        // The queue keeps old entries when a cheaper way to a node is found; those are skipped
        // here.
        if (c > cost[i]) continue;
        if (i == 1) break;
        for (std::size_t j = 1; j < n; ++j) {
            if (j == i) continue;
            float step = glm::length(nodes[j] - nodes[i]) + BendCost;
            // The cost is compared first, since Clear has to sample the whole segment.
            if (cost[i] + step >= cost[j]) continue;
            if (!Clear(nodes[i], nodes[j], keepouts)) continue;
            cost[j] = cost[i] + step;
            from[j] = i;
            open.push({cost[j], j});
        }
    }
    if (from[1] == n) return {};
    std::vector<Vector3> route;
    // Follows the predecessors from the table back to the waiter, so the list is goal first until
    // it is reversed.
    for (std::size_t i = 1; i != n; i = from[i]) {
        route.push_back({nodes[i].x, 0, nodes[i].y});
        if (i == 0) break;
    }
    std::reverse(route.begin(), route.end());
    return route;
}

// Spreads the way over whole frames at 60 per second. At 3.6 units per second a frame covers 0.06,
// so a length of 1.0 takes 17 equal steps, the last one exactly on the target.
void WaitersPlayer::MoveFinger(Vector3 from, Vector3 to, double unitsPerSecond) {
    double length = glm::length(to - from);
    double perFrame = unitsPerSecond * (1.0 / 60.0);
    int frames = std::max(1, static_cast<int>(std::ceil(length / perFrame)));
    auto& script = Engine::Input::Script();
    for (int i = 1; i <= frames; ++i) {
        Vector3 p = from + (to - from) * static_cast<float>(static_cast<double>(i) / frames);
        script.MoveTo(_player.ScreenPoint(p));
        _player.Frame();
    }
}

void WaitersPlayer::Draw(const Waiter* waiter, const std::vector<Vector3>& points, double unitsPerSecond) {
    // An empty plan presses nothing and is not counted as a stroke.
    if (points.size() < 2) return;
    auto& script = Engine::Input::Script();
    Vector3 press = PressPoint(waiter);
    script.Press(_player.ScreenPoint(press));
    _player.Frame();
    ++_strokes;
    Vector3 finger = press;
    for (std::size_t i = 1; i < points.size(); ++i) {
        MoveFinger(finger, points[i], unitsPerSecond);
        finger = points[i];
        if (i + 1 == points.size()) break;
        // Past the bend and back, as far as the floor and what erases a route allow.
        Vector3 dir = Engine::Vec::SafeNormalize(points[i] - points[i - 1]);
        // Only the wet patch and the floor's edge limit the overshoot; plants and earlier routes
        // are not tested here.
        std::vector<Keepout> hard;
        if (auto* obstacle = _mode->GameManager()->Level()->GetObstacle())
            if (auto* c = obstacle->Collider3D()) {
                Engine::Bounds b = c->WorldBounds();
                hard.push_back({{b.center.x - b.extents.x - 0.3f, b.center.z - b.extents.z - 0.3f},
                                {b.center.x + b.extents.x + 0.3f, b.center.z + b.extents.z + 0.3f}});
            }
        // Tries 1.35, 1.25 and so on down to about 0.15. If none is clear, the bend is taken
        // without going past it.
        float reach = Overshoot;
        while (reach > 0.1f && !Clear(Flat(points[i]), Flat(points[i] + dir * reach), hard, false))
            reach -= 0.1f;
        if (reach <= 0.1f) continue;
        Vector3 past = points[i] + dir * reach;
        MoveFinger(finger, past, unitsPerSecond);
        MoveFinger(past, points[i], unitsPerSecond);
    }
    script.Release(_player.ScreenPoint(finger));
    _player.Frame();
}

bool WaitersPlayer::PlayUntil(const std::function<bool()>& done, double seconds) {
    for (Waiter* waiter : _mode->GameManager()->Level()->Waiters()) {
        if (done()) return true;
        auto route = PlanRoute(waiter);
        Draw(waiter, route);
        // An empty route is stored too; Clear finds no segments in it.
        std::vector<Vector2> flat;
        for (Vector3 p : route) flat.push_back(Flat(p));
        _drawn.push_back(std::move(flat));
        _player.Wait(0.2);
    }
    return _player.WaitUntil(done, seconds);
}

}  // namespace Tablewise::Waiters::Testing
