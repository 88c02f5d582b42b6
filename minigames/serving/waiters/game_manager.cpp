/*
 * Runs the level from setup to win or loss. PreloadLevel creates the level and gives each waiter a
 * WaiterLogic, and the waiters' events then feed WaiterSelected and WaiterOnFaced. Each frame
 * OnUpdate first checks for the win, then lets every logic extend its stroke or walk its finished
 * route. The logics share no state; OnUpdate tells them whether anyone is drawing. Nothing moves
 * or draws before StartGame or after the game is complete.
 */
#include "minigames/serving/waiters/game_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/scene/resources.h"
#include "ui/input/input_manager.h"
#include "ui/recycler/recycler.h"

namespace Tablewise::Waiters {

namespace {
Engine::Vector3 PointerPosition() {
    Engine::Vector2 p = Vorlane::UI::InputManager::InputPoint().Position();
    return {p.x, p.y, 0};
}

// Hits are matched by exact type: a subclass of the floor or of a table does not count.
template <class T>
bool Is(const BaseWaiterRayCastTarget* target) {
    return target && typeid(*target) == typeid(T);
}
}  // namespace

// ---- One waiter's logic -------------------------------------------------------------------------

WaiterLogic::WaiterLogic(Waiters::Waiter* waiter, WaiterTable* table, Engine::Camera* rayCastCamera,
                         Waiters::Obstacle* obstacle)
    : _waiter(waiter),
      _table(table),
      _rayCastCamera(rayCastCamera),
      _waiterInitialPosition(waiter->GetTransform()->Position()),
      _waiterInitialRotation(waiter->GetTransform()->Rotation()),
      _obstacle(obstacle),
      _lastPoint(_waiterInitialPosition) {
    // The handler captures this, so Destroy must remove it by the token before the logic goes
    // away.
    _tableAchievedToken = waiter->TableAchieved +=
        [this](Waiters::Waiter* w, WaiterTable* t) { TableAchieved(w, t); };
}

void WaiterLogic::Selected() {
    // The waiter and its drag area both lead here, so a second call during one stroke must not
    // start another line.
    if (_isDrawingLine) return;
    ResetMove();
    if (WaitersCustomRayCast::RayCast(_rayCastCamera, PointerPosition()).empty()) return;
    if (_line) {
        ReleaseLine();
        // Left set, this would make StopLine keep the new line even if the stroke ended before
        // DrawLine had tested a single point.
        _isTableFound = false;
    }
    WaiterLine* line = Vorlane::UI::Recycler::Get<WaiterLine>();
    if (!line) return;
    Engine::Transform* t = line->GetTransform();
    t->SetParent(_waiter->GetTransform()->Parent());
    Engine::Transform* start =
        _waiter->DragStartArea() ? _waiter->DragStartArea()->GetTransform() : _waiter->GetTransform();
    t->SetPosition(start->Position());
    t->SetLocalScale({1, 1, 1});
    line->Begin(_waiter->Type());
    _line = line;
    _isDrawingLine = true;
}

// The caller works out allowedMove before any logic updates, so in the frame a stroke ends it is
// still false and the walk starts a frame later. While someone draws, waiters already under way
// are put back at their start.
void WaiterLogic::Update(bool allowedMove) {
    if (_isDrawingLine) DrawLineOnUpdate();
    if (_isTableFound) {
        if (allowedMove)
            Move();
        else
            ResetMove();
    }
}

void WaiterLogic::DrawLineOnUpdate() {
    if (Engine::Input::Pointer().held)
        DrawLine();
    else
        StopLine();
}

void WaiterLogic::DrawLine() {
    auto hits = WaitersCustomRayCast::RayCast(_rayCastCamera, PointerPosition());
    auto ground =
        std::find_if(hits.begin(), hits.end(), [](const auto& h) { return Is<WaiterGround>(h.Area); });
    // Leaving the floor ends the stroke like lifting the finger: the route survives only if the
    // last point drawn was over the right table.
    if (ground == hits.end()) {
        StopLine();
        return;
    }
    Engine::Vector3 point = ground->Point;
    // _lastPoint starts out as the waiter's position, so the first point is held to the same
    // limit: a stroke whose first floor point lies 2.5 units from the waiter ends at once.
    if (glm::length(point - _lastPoint) >= MaxLineDrawingDistance) {
        // The finger jumped: the stroke is over, and the far point is not part of the route.
        ResetMove();
        StopLine();
        return;
    }
    if (!_line) return;
    _line->DrawLine(point);
    _lastPoint = point;
    if (_obstacle) {
        // The whole route is tested after each new point, because smoothing rebuilds it and can
        // shift parts that were clear before.
        for (Engine::Vector3 p : _line->GetWorldSummaryPoints()) {
            if (_obstacle->IsContainsPoint(p)) {
                // Reset before Clear so that StopLine drops the line, and so that Update does not
                // go on to treat the route as finished.
                _isTableFound = false;
                Clear();
                return;
            }
        }
    }
    // Worked out anew for each point, so sliding off the table again cancels the match. Another
    // waiter's table does not count.
    _isTableFound = std::any_of(hits.begin(), hits.end(), [this](const auto& h) {
        return Is<WaiterTable>(h.Area) && h.Area == static_cast<BaseWaiterRayCastTarget*>(_table);
    });
}

// Ends the stroke but not always the route: a line that reached the table is kept for Move. An
// earlier arrival is withdrawn, since the waiter has to walk the new route.
void WaiterLogic::StopLine() {
    _isTableAchieved = false;
    _isDrawingLine = false;
    _lastPoint = _waiter->GetTransform()->Position();
    if (!_isTableFound && _line) ReleaseLine();
}

void WaiterLogic::ReleaseLine() {
    if (WaiterLine* line = _line.Get()) line->Release();
    // The line fades out on its own and goes back to the recycler, which may hand it to another
    // waiter, so the reference must not outlive this call.
    _line = {};
}

void WaiterLogic::Move() {
    // _isMoving stays set after arrival, so the calls made each frame do not start the same walk
    // again.
    if (_isMoving || !_line) return;
    _isMoving = true;
    std::vector<Engine::Vector3> points = _line->GetWorldSummaryPoints();
    // The vector is local, so the pointer is good only for the duration of this call.
    _waiter->MoveTowards(&points);
}

void WaiterLogic::ResetMove() {
    if (!_isMoving) return;
    _waiter->ResetMove(_waiterInitialPosition, _waiterInitialRotation);
    _isMoving = false;
}

void WaiterLogic::Clear() {
    StopLine();
    ResetMove();
    if (_line) ReleaseLine();
}

void WaiterLogic::Destroy() {
    if (_waiter) _waiter->TableAchieved -= _tableAchievedToken;
}

void WaiterLogic::TableAchieved(Waiters::Waiter* waiter, WaiterTable* table) {
    // Crossing another waiter's table on the way is not an arrival.
    if (table != _table) return;
    _isTableAchieved = true;
    waiter->MoveComplete();
}

// ---- The game manager ---------------------------------------------------------------------------

std::string WaitersGameManager::PreloadLevel(const std::string& levelTemplate) {
    if (levelTemplate.empty()) return "the option names no level template";
    if (!Engine::Resources::HasTemplate(levelTemplate)) return "no level template \"" + levelTemplate + "\"";
    Engine::GameObject* go = Engine::Resources::Instantiate(levelTemplate, GetTransform());
    _level = go ? go->GetComponent<WaiterLevelInstance>() : nullptr;
    if (!_level) {
        if (go) Engine::Destroy(go);
        return "the level template \"" + levelTemplate + "\" has no level on it";
    }
    Engine::Transform* t = go->GetTransform();
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalScale({1, 1, 1});
    _waiters = _level->Waiters();
    _tables = _level->Tables();
    for (Waiter* waiter : _waiters) {
        // _logics is keyed by colour and FindLogic relies on that, so the first waiter of a colour
        // wins and a later one gets neither logic nor subscriptions.
        if (_logics.count(waiter->Type())) {
            Engine::Log::Error("[Waiters] Authoring error: a second waiter of colour " +
                               ToString(waiter->Type()) + " is left out of play.");
            continue;
        }
        WaiterTable* table = nullptr;
        for (WaiterTable* t : _tables)
            if (t->Type() == waiter->Type()) {
                table = t;
                break;
            }
        // The camera is copied into the logic here, so _rayCastCamera has to be set before
        // PreloadLevel. Each logic is allocated separately, which keeps the raw pointers in
        // _logics valid while the vector grows.
        _logicList.push_back(
            std::make_unique<WaiterLogic>(waiter, table, _rayCastCamera, _level->GetObstacle()));
        _logics[waiter->Type()] = _logicList.back().get();
        Subscription s{waiter};
        if (auto* area = waiter->DragStartArea())
            s.area = area->WaiterSelected += [this](Waiter* w) { WaiterSelected(w); };
        s.selected = waiter->WaiterSelected += [this](Waiter* w) { WaiterSelected(w); };
        s.faced = waiter->Faced += [this] { WaiterOnFaced(); };
        _subscriptions.push_back(s);
    }
    // No waiter would be "everyone at the table" before a stroke; one without a table never arrives.
    if (_logicList.empty()) return "the level \"" + levelTemplate + "\" has no waiter";
    for (auto& logic : _logicList)
        if (!logic->Table())
            return "the " + ToString(logic->GetWaiter()->Type()) + " waiter of \"" + levelTemplate +
                   "\" has no table";
    return {};
}

void WaitersGameManager::StopGame() {
    // Set first, so that CanPlay already refuses new strokes while the lines are cleared.
    _isGameComplited = true;
    for (auto& logic : _logicList) logic->Clear();
}

void WaitersGameManager::WaiterSelected(Waiter* waiter) {
    if (!CanPlay()) return;
    if (WaiterLogic* logic = FindLogic(waiter)) logic->Selected();
}

void WaitersGameManager::WaiterOnFaced() {
    // Only reports the loss. Play is halted by StopGame, not here.
    Defeat.Invoke();
}

WaiterLogic* WaitersGameManager::FindLogic(Waiter* waiter) const {
    if (!waiter) return nullptr;
    auto it = _logics.find(waiter->Type());
    return it == _logics.end() ? nullptr : it->second;
}

void WaitersGameManager::OnUpdate() {
    if (!_isGameStarted || _isGameComplited) return;
    bool anyDrawing = false, allAtTables = true;
    // Gathered in a pass of its own, so that every logic gets the same answer whatever its place
    // in the list.
    for (auto& logic : _logicList) {
        anyDrawing |= logic->IsDrawingLine();
        allAtTables &= logic->IsTableAchieved();
    }
    if (allAtTables) {
        Complete.Invoke();
        // Set after the event, so listeners still find CanPlay() true. From the next frame on, the
        // check at the top keeps Complete from being raised again.
        _isGameComplited = true;
        return;
    }
    for (auto& logic : _logicList) logic->Update(!anyDrawing);
}

void WaitersGameManager::OnDestroy() {
    for (auto& s : _subscriptions) {
        s.waiter->WaiterSelected -= s.selected;
        s.waiter->Faced -= s.faced;
        // Looked up the same way as when subscribing; without a drag area there is no token to
        // give back.
        if (auto* area = s.waiter->DragStartArea()) area->WaiterSelected -= s.area;
    }
    _subscriptions.clear();
    for (auto& logic : _logicList) logic->Destroy();
    Complete.Clear();
    Defeat.Clear();
}

}  // namespace Tablewise::Waiters
