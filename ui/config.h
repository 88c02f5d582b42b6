#pragma once
// The UI framework's switches, read from a data asset on first use and kept for the process.
#include <string>

namespace Vorlane::UI {

class Config {
public:
    static constexpr const char* FileName = "Config";
    static constexpr const char* ResourcesPath = "DataAssets";

    static bool DisableCameraWhenAllPopupsClosed() { return Instance()._disableCameraWhenAllPopupsClosed; }
    static bool DisableCameraWhenAllMessageBoxClosed() {
        return Instance()._disableCameraWhenAllMessageBoxClosed;
    }
    static bool AllowOneFrameClick() { return Instance()._allowOneFrameClick; }

    // "DataAssets/Config".
    static std::string AssetPath() { return std::string(ResourcesPath) + "/" + FileName; }

private:
    static const Config& Instance();

    bool _disableCameraWhenAllPopupsClosed = false;
    bool _disableCameraWhenAllMessageBoxClosed = false;
    bool _allowOneFrameClick = false;
};

}  // namespace Vorlane::UI
