#pragma once
// The Waiters rules: one logic per waiter draws its route from the finger, keeps it when the stroke
// ends over the waiter's own table, and sends the waiter along it while nobody draws. The level is
// won when every waiter stands at its table; a waiter that touches an obstacle raises the loss.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "minigames/serving/waiters/floor.h"
#include "minigames/serving/waiters/route.h"
#include "minigames/serving/waiters/waiter.h"

namespace Engine {
class Camera;
}

namespace Tablewise::Waiters {

class WaitersGameManager : public Engine::Behaviour {
public:
    class WaiterLogic {
    public:
        static constexpr float MaxLineDrawingDistance = 2.0f;

        WaiterLogic(Waiter* waiter, WaiterTable* table, Engine::Camera* rayCastCamera,
                    Waiters::Obstacle* obstacle);

        Waiters::Waiter* GetWaiter() const { return _waiter; }
        bool IsDrawingLine() const { return _isDrawingLine; }
        bool IsTableAchieved() const { return _isTableAchieved; }
        bool IsTableFound() const { return _isTableFound; }
        bool IsMoving() const { return _isMoving; }
        WaiterLine* Line() const { return _line.Get(); }
        WaiterTable* Table() const { return _table; }

        void Selected();
        void Update(bool allowedMove);
        void DrawLineOnUpdate();
        void DrawLine();
        void StopLine();
        void Move();
        void ResetMove();
        void Clear();
        void Destroy();
        void TableAchieved(Waiters::Waiter* waiter, WaiterTable* table);

    private:
        void ReleaseLine();

        Waiters::Waiter* _waiter;
        Engine::Ref<WaiterLine> _line;
        WaiterTable* _table;
        Engine::Camera* _rayCastCamera;
        Engine::Vector3 _waiterInitialPosition;
        Engine::Quaternion _waiterInitialRotation;
        Waiters::Obstacle* _obstacle;
        bool _isDrawingLine = false;
        bool _isTableFound = false;
        bool _isMoving = false;
        bool _isTableAchieved = false;
        Engine::Vector3 _lastPoint;
        Engine::EventToken _tableAchievedToken = 0;
    };

    Engine::Event<> Complete;
    Engine::Event<> Defeat;

    bool CanPlay() const { return _isGameStarted && !_isGameComplited; }
    WaiterLevelInstance* Level() const { return _level; }
    const std::vector<std::unique_ptr<WaiterLogic>>& Logics() const { return _logicList; }

    // Builds the level; what makes it unplayable, or empty.
    std::string PreloadLevel(const std::string& levelTemplate);
    void StartGame() { _isGameStarted = true; }
    void StopGame();
    void WaiterSelected(Waiter* waiter);
    void WaiterOnFaced();
    WaiterLogic* FindLogic(Waiter* waiter) const;

    void OnUpdate() override;
    void OnDestroy() override;

    Engine::Camera* _rayCastCamera = nullptr;

private:
    struct Subscription {
        Waiter* waiter;
        Engine::EventToken area = 0, selected = 0, faced = 0;
    };

    WaiterLevelInstance* _level = nullptr;
    std::vector<Waiter*> _waiters;
    std::vector<WaiterTable*> _tables;
    std::map<WaiterType, WaiterLogic*> _logics;
    // The logics in the order of the waiters, which is the order they are walked in.
    std::vector<std::unique_ptr<WaiterLogic>> _logicList;
    std::vector<Subscription> _subscriptions;
    bool _isGameStarted = false;
    bool _isGameComplited = false;
};

using WaiterLogic = WaitersGameManager::WaiterLogic;

}  // namespace Tablewise::Waiters
