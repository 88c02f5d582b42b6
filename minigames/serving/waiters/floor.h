#pragma once
// What a Waiters level is made of besides the waiters: the floor, the tables, the obstacle area that
// erases a route, the marker of what a walking waiter must not touch, the level's root record, and
// the pointer's ray cast that finds the floor and the tables under the finger.
#include <array>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"
#include "minigames/serving/waiters/route.h"
#include "ui/element.h"
#include "ui/input/controls.h"

namespace Engine {
class Camera;
class Collider;
class SpriteRenderer;
class Texture;
}  // namespace Engine

namespace Tablewise::Waiters {

class Waiter;

class BaseWaiterRayCastTarget : public Vorlane::UI::Element, public Vorlane::UI::IControl {};

class WaiterGround : public BaseWaiterRayCastTarget {
public:
    // Looked up on first use and kept.
    Engine::Collider* Collider3D();

private:
    Engine::Ref<Engine::Collider> _collider;
};

class WaiterTable : public BaseWaiterRayCastTarget {
public:
    WaiterType Type() const { return _type; }
    void OnCreate() override;
    void OnDown(Vorlane::UI::InputPoint) {}
    void OnUp(Vorlane::UI::InputPoint) {}

    WaiterType _type = WaiterType::Blue;
    Engine::SpriteRenderer* _tableTop = nullptr;
};

class Obstacle : public BaseWaiterRayCastTarget {
public:
    Engine::Collider* Collider3D();
    // Inside the world box of its collider.
    bool IsContainsPoint(Engine::Vector3 point);

private:
    Engine::Ref<Engine::Collider> _collider;
};

// A walking waiter that touches an object with this loses the level.
class WaiterObstacle : public Engine::Behaviour {};

class WaiterLevelInstance : public Engine::Behaviour {
public:
    const std::vector<Waiter*>& Waiters() const { return _waiters; }
    const std::vector<WaiterTable*>& Tables() const { return _tables; }

    std::vector<Waiter*> _waiters;
    std::vector<WaiterTable*> _tables;
    Obstacle* GetObstacle() const { return _obstacle; }

    Tablewise::Waiters::Obstacle* _obstacle = nullptr;
    std::shared_ptr<Engine::Texture> WallpaperTexture;
    Engine::Color WallTopColor = Engine::Color::White();
    Engine::Color WallLineColor = Engine::Color::White();
};

// A level asset: one template, of which it makes instances.
class WaitersLevel {
public:
    explicit WaitersLevel(std::string templatePath) : _template(std::move(templatePath)) {}
    const std::string& Template() const { return _template; }
    WaiterLevelInstance* CreateInstance(Engine::Transform* parent = nullptr) const;

private:
    std::string _template;
};

class WaitersCustomRayCast {
public:
    struct WaitersRayHit {
        BaseWaiterRayCastTarget* Area = nullptr;
        Engine::Vector3 Point{0, 0, 0};
    };

    // The targets under a screen point, in the order the physics reports them; at most ten hits
    // are looked at.
    static std::vector<WaitersRayHit> RayCast(Engine::Camera* camera, Engine::Vector3 screenPoint);

private:
    static std::array<Engine::RayHit, 10> _raycastHits;
};

}  // namespace Tablewise::Waiters
