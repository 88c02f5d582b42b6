#pragma once
// A coloured strip on a canvas of its own that shows behind the banner while one is displayed, sized
// from the screen: the banner's height for the device plus the bottom inset of the safe area.
#include <memory>
#include <string>

#include "engine/render/canvas.h"
#include "engine/render/canvas_widgets.h"
#include "publisher_sdk/components/auto_singleton.h"
#include "publisher_sdk/platform/mediation_sdk.h"

namespace Qez::UI {

class BannerBackground : public Components::AutoSingletonBehaviour<BannerBackground> {
public:
    // Builds the backdrop: a canvas kept across loads, the strip's rectangle, and the image with the
    // backdrop on it. Returns the registered backdrop (an existing one when there is one).
    static BannerBackground* Create();

    // Pixels: density x (60 on a tablet, else 54 when density x 400 is below the screen's height,
    // else 32) + the bottom inset, where density = dpi / 160.
    static float CalculateHeight(float dpi, float screenHeight, bool isTablet, float bottomInset);

    void Show() { GetGameObject()->SetActive(true); }
    void Hide() { GetGameObject()->SetActive(false); }
    void SetColor(Engine::Color color);
    float GetBannerHeight() const { return _calculatedBannerHeight; }
    void SetBannerHeight(float height) { _calculatedBannerHeight = height; }
    void OnBannerAdLoaded(const std::string& unit, float height);

    Engine::RectTransform* Rect() const { return _rect; }
    Engine::Image* GetImage() const { return _image; }

    void OnStart() override;
    void OnDestroy() override;

    static constexpr int kSortingOrder = 900;

protected:
    void OnSingletonCreate() override;

private:
    void CalculateHeight();

    Engine::Image* _image = nullptr;
    Engine::RectTransform* _rect = nullptr;
    float _calculatedBannerHeight = 0;
    std::shared_ptr<Platform::MediationSdk> _sdk;
    Engine::EventToken _showing{}, _hiding{}, _loaded{};
};

}  // namespace Qez::UI
