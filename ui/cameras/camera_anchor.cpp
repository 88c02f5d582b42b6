/*
 * Places objects at the edges, corners or centre of a camera's view and shifts them by a pixel
 * offset. Each live anchor adds itself to a shared list, which the resolution handler walks to
 * place them all again. Each placement also stores the world size of a pixel and the cutout
 * offsets in shared state, and the static border methods read these, so they depend on an earlier
 * placement. A nested anchor subtracts its parent's last anchored height from its own.
 */
#include "ui/cameras/camera_anchor.h"

#include <algorithm>

#include "core/screen/screen_utility.h"
#include "engine/core/log.h"
#include "engine/render/sprite_camera.h"
#include "engine/runtime/engine_reset.h"
#include "ui/cameras/camera_manager.h"

namespace Vorlane::UI {

namespace {

// State shared by all anchors. The pixel size stays 0, and so do the borders, until an anchor has
// been placed with a camera.
struct AnchorState {
    std::vector<CameraAnchor*> anchors;
    float pixelSizeOrthographic = 0;
    float offsetWidth = 0;
    float offsetHeight = 0;
    Engine::EventToken subscription = 0;
    bool subscribed = false;
};
// Built on first use and not freed, so it can be reached during static start-up and shutdown.
AnchorState& A() {
    static auto* s = new AnchorState();
    return *s;
}

// The handler is unsubscribed before the state is replaced, because the token needed for that is
// lost with the old state. Init has to run again after a reset.
const bool registered = [] {
    Engine::AddResetHook([] {
        auto& s = A();
        if (s.subscribed) ScreenUtility::ResolutionChanged.Unsubscribe(s.subscription);
        s = AnchorState();
    });
    return true;
}();

}  // namespace

const std::vector<CameraAnchor*>& CameraAnchor::Anchors() {
    return A().anchors;
}

void CameraAnchor::Init() {
    auto& s = A();
    if (s.subscribed) return;
    s.subscribed = true;
    s.subscription = ScreenUtility::ResolutionChanged.Subscribe([](Engine::Vector2Int) {
        // Looping over a copy keeps the iteration valid if a placement adds or removes anchors.
        auto anchors = A().anchors;
        for (CameraAnchor* anchor : anchors)
            if (anchor->IsAlive()) anchor->UpdateTransform();
    });
}

void CameraAnchor::OnCreate() {
    _transform = GetTransform();
    A().anchors.push_back(this);
    // The search starts at the parent, so the anchor can't find itself, and it stops at the
    // nearest ancestor that has one. It runs before the first placement, which needs the result,
    // and is not repeated if the object later moves to another parent.
    for (Engine::Transform* t = _transform->Parent(); t; t = t->Parent()) {
        if (auto* parent = t->GetGameObject()->GetComponent<CameraAnchor>()) {
            _parentAnchor = Engine::Ref<CameraAnchor>(parent);
            break;
        }
    }
    UpdateTransform();
}

void CameraAnchor::OnDestroy() {
    // The list holds raw pointers, so an anchor must leave it before its memory goes.
    std::erase(A().anchors, this);
}

void CameraAnchor::SetAnchor(Vorlane::Anchor anchor) {
    _anchorPoint = anchor;
    UpdateTransform();
}

void CameraAnchor::SetOffsetX(float x) {
    _offset.x = x;
    UpdateTransform();
}

void CameraAnchor::SetOffsetY(float y) {
    _offset.y = y;
    UpdateTransform();
}

void CameraAnchor::SetOffsetXY(Engine::Vector2 offset) {
    _offset = offset;
    UpdateTransform();
}

Engine::Vector2 CameraAnchor::SafeZoneOffset() const {
    return UseSafeZones() ? _safeZoneOffset : Engine::Vector2{0, 0};
}

bool CameraAnchor::UseSafeZones() {
    Engine::Vector2Int r = ScreenUtility::Resolution();
    Engine::Rect s = ScreenUtility::SafeArea();
    return s.width < static_cast<float>(r.x) || s.height < static_cast<float>(r.y);
}

float CameraAnchor::BottomBorder() {
    return ScreenUtility::SafeArea().y * A().pixelSizeOrthographic;
}

float CameraAnchor::TopBorder() {
    // The cutout offset is added here because placement takes it only off its local copy of the
    // safe area. On a 1080x1920 screen with a safe area 1800 high from y 0, this gives 1920 - 1800
    // - 0 + 30 = 150 pixels.
    Engine::Vector2Int r = ScreenUtility::Resolution();
    Engine::Rect s = ScreenUtility::SafeArea();
    return (static_cast<float>(r.y) - s.height - s.y + A().offsetHeight) * A().pixelSizeOrthographic;
}

float CameraAnchor::RightBorder() {
    Engine::Vector2Int r = ScreenUtility::Resolution();
    Engine::Rect s = ScreenUtility::SafeArea();
    return (static_cast<float>(r.x) - s.width - s.x + A().offsetWidth) * A().pixelSizeOrthographic;
}

float CameraAnchor::LeftBorder() {
    return ScreenUtility::SafeArea().x * A().pixelSizeOrthographic;
}

void CameraAnchor::UpdateTransform() {
    if (!_transform) _transform = GetTransform();
    // The camera is the one whose own object shares this object's layer; its culling mask is not
    // asked. An empty reference is looked up again on the next placement.
    if (!_camera)
        _camera = Engine::Ref<Engine::SpriteCamera>(CameraManager::GetSpriteCamera(GetGameObject(), true));
    Engine::SpriteCamera* camera = _camera.Get();
    if (!camera) {
        Engine::Log::Info("Camera null", this);
        return;
    }
    auto& state = A();
    Engine::Vector2Int r = ScreenUtility::Resolution();
    Engine::Rect s = ScreenUtility::SafeArea();
    float z = _transform->LocalPosition().z;
    Engine::Rect e = camera->ScreenExtents();
    bool u = UseSafeZones();
    float y0 = s.y;

    if (u) {
        // Portrait shortens the safe area from the top, other shapes narrow it from the right; the
        // origin stays where it is.
        if (r.x < r.y) {
            state.offsetHeight = OffsetAfterCutout;
            s.height -= OffsetAfterCutout;
        } else {
            state.offsetWidth = OffsetAfterCutout;
            s.width -= OffsetAfterCutout;
        }
    }
    // World units per screen pixel, taken from the width: 10.8 units across 1080 pixels give 0.01,
    // so an inset of 150 pixels becomes 1.5 units.
    float p = camera->WorldSize().x / static_cast<float>(r.x);
    state.pixelSizeOrthographic = p;

    float bottom = 0, top = 0, left = 0, right = 0;
    if (!_ignoreSafeZone) {
        bottom = s.y * p;
        top = (static_cast<float>(r.y) - s.height - s.y) * p;
        left = s.x * p;
        right = (static_cast<float>(r.x) - s.width - s.x) * p;
    }
    float sx = 0, sTop = 0, sBottom = 0;
    // The extra offset widens the area on both sides and lowers the top edge. The bottom edge is
    // lowered too, but only if the safe area starts above the screen's lower border.
    if (u && !_ignoreSafeZone) {
        sx = _safeZoneOffset.x;
        sTop = _safeZoneOffset.y;
        sBottom = y0 > 0 ? _safeZoneOffset.y : 0;
    }
    float leftEdge = e.XMin() + left - sx;
    float rightEdge = e.XMax() - right + sx;
    float bottomEdge = e.YMin() + bottom - sBottom;
    float topEdge = e.YMax() - top - sTop;

    // The anchor's number encodes the grid cell, so the order of the enum matters: 5 gives column
    // 2 and row 1, the right edge at mid-height.
    int a = static_cast<int>(_anchorPoint);
    int column = a % 3;  // left, centre, right
    int row = a / 3;     // lower, middle, upper
    float x = column == 0 ? leftEdge : column == 1 ? (leftEdge + rightEdge) * 0.5f : rightEdge;
    float y = row == 0 ? bottomEdge : row == 1 ? (bottomEdge + topEdge) * 0.5f : topEdge;
    _anchoredPosition = {x, y, z};

    float pixel = camera->PixelSize();
    float localY = y + _offset.y * pixel;
    // Only y is made relative to the parent anchor: a y of 4 under a parent anchored at 3 becomes
    // 1. The parent's value is that of its last placement, so it should be placed first.
    if (CameraAnchor* parent = _parentAnchor.Get()) {
        localY -= parent->_anchoredPosition.y;
        if (u && !parent->_ignoreSafeZone) localY -= parent->_safeZoneOffset.y;
    }
    float localX = x + _offset.x * pixel;
    _transform->SetLocalPosition({localX, localY, z});
}

}  // namespace Vorlane::UI
