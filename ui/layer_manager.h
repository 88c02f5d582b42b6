#pragma once
// The render layers of the three view kinds, from the asset "Config/LayerManager":
//   {"_page": 8, "_popup": 9, "_messageBox": 10}
namespace Vorlane::UI {

class LayerManager {
public:
    static constexpr const char* ResourcePath = "Config/LayerManager";

    static int Page() { return Instance()._page; }
    static int Popup() { return Instance()._popup; }
    static int MessageBox() { return Instance()._messageBox; }

    // Loaded on first use; without the asset every layer is 0 and "Created new LayerManager" is logged.
    static const LayerManager& Instance();

private:
    int _page = 0;
    int _popup = 0;
    int _messageBox = 0;
};

}  // namespace Vorlane::UI
