/*
 * Reads the juicing level records from JSON and answers lookups on them by vegetable type. An
 * option stores template paths, not types, so a lookup by type builds the listed templates one
 * after another through TemplateType until one matches. The mode config reads its UI records as
 * plain data and turns their sprite paths into sprites on the first GetUiData call, so the sprites
 * have to be registered by then. Malformed lists and colours throw a field error, while a path
 * without a sprite is only logged and leaves that sprite null.
 */
#include "minigames/kitchen/juicing/juicing_config.h"

#include <cstdio>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/scene/resources.h"
#include "minigames/common/sprite_library.h"
#include "minigames/kitchen/juicing/juice_item.h"
#include "shell/config/json_fields.h"

namespace Tablewise::Juicing {

namespace {

// A missing key and an explicit null both give nullptr, so callers treat either as an empty list;
// any other value that is not an array throws.
const nlohmann::json* List(const nlohmann::json& json, const char* key) {
    const nlohmann::json* list = Json::Find(json, key);
    if (!list || list->is_null()) return nullptr;
    if (!list->is_array()) throw Json::FieldError(std::string("\"") + key + "\" is not a list");
    return list;
}

// "#RRGGBB" or "#RRGGBBAA"; a missing key keeps the colour.
void ReadColor(const nlohmann::json& json, const char* key, Engine::Color& out) {
    const nlohmann::json* value = Json::Find(json, key);
    if (!value) return;
    std::string text;
    Json::ReadValue(*value, key, text);
    // Alpha starts at 255 because the short form does not set it: "#FFB46B" fills three numbers
    // and stays opaque, "#FFB46B80" fills four and gives an alpha of 128 / 255, about 0.5.
    unsigned r = 0, g = 0, b = 0, a = 255;
    int read = 0;
    bool ok = text.size() == 7 || text.size() == 9;
    if (ok && text[0] == '#') {
        read = std::sscanf(text.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a);
        ok = read == (text.size() == 7 ? 3 : 4);
    } else {
        ok = false;
    }
    if (!ok) throw Json::FieldError(std::string("\"") + key + "\" is not a colour \"#RRGGBB\"");
    out = Engine::Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

std::shared_ptr<Engine::Sprite> FindSprite(const std::string& path, const char* key) {
    if (path.empty()) return nullptr;
    auto sprite = Minigames::SpriteLibrary::Get(path);
    if (!sprite) AuthoringError(Engine::Format("no sprite \"{0}\" for {1}", path, key));
    return sprite;
}

}  // namespace

const char* ToString(JuiceItemType type) {
    switch (type) {
        case JuiceItemType::Carrot:
            return "Carrot";
        case JuiceItemType::Cucumber:
            return "Cucumber";
        case JuiceItemType::CarrotYellow:
            return "CarrotYellow";
        case JuiceItemType::Beet:
            return "Beet";
        case JuiceItemType::Corn:
            return "Corn";
        case JuiceItemType::Celery:
            return "Celery";
    }
    // Keeps the text alive after the return. The pointer holds good until the next call with an
    // unlisted type on the same thread, so copy it if it must last longer.
    thread_local std::string other;
    other = "Item " + std::to_string(static_cast<int>(type));
    return other.c_str();
}

void AuthoringError(const std::string& what) {
    Engine::Log::Error("[Juicing] Authoring error: " + what);
}

std::optional<JuiceItemType> TemplateType(const std::string& path) {
    if (path.empty() || !Engine::Resources::HasTemplate(path)) return std::nullopt;
    std::optional<JuiceItemType> type;
    // Built under a switched-off holder, so no callback of the template runs.
    Engine::GameObject* holder = Engine::GameObject::Create("JuiceItemProbe");
    holder->SetActive(false);
    if (Engine::GameObject* built = Engine::Resources::Instantiate(path, holder->GetTransform())) {
        if (auto* item = built->GetComponent<JuiceItem>()) type = item->Type;
        bool held = false;
        // Walks up the parents to see whether the built object hangs under the holder. If it does,
        // it goes with the holder below; only one that ended up elsewhere needs destroying by
        // itself.
        for (Engine::Transform* t = built->GetTransform(); t; t = t->Parent())
            if (t == holder->GetTransform()) held = true;
        if (!held) Engine::DestroyImmediate(built);
    }
    Engine::DestroyImmediate(holder);
    return type;
}

// ---- JuicingOption ------------------------------------------------------------------------------

void JuicingOption::ReadJson(const nlohmann::json& json) {
    BaseGameModeOption::ReadJson(json);
    // Emptied first so that reading again replaces the records instead of adding to them.
    _model.clear();
    if (const auto* list = List(json, "_model")) {
        for (const auto& item : *list) {
            Model model;
            Json::Read(item, "JuiceItem", model.JuiceItem);
            Json::Read(item, "GrindingTime", model.GrindingTime);
            Json::Read(item, "PercentageGlass", model.PercentageGlass);
            _model.push_back(std::move(model));
        }
    }
}

std::vector<std::string> JuicingOption::GetJuiceItems() const {
    std::vector<std::string> items;
    for (const Model& model : _model) items.push_back(model.JuiceItem);
    return items;
}

std::optional<JuicingOption::Model> JuicingOption::GetJuiceItemData(JuiceItemType type) const {
    // Each comparison builds and destroys a probe object, so the cost grows with the position of
    // the match in the list. Avoid calling this every frame.
    for (const Model& model : _model)
        if (TemplateType(model.JuiceItem) == type) return model;
    return std::nullopt;
}

float JuicingOption::GetGrindingTime(JuiceItemType type) const {
    auto model = GetJuiceItemData(type);
    return model ? model->GrindingTime : 0.0f;
}

// ---- JuicingGameModeConfig ----------------------------------------------------------------------

void JuicingGameModeConfig::ReadJson(const nlohmann::json& json) {
    BaseGameModeConfigOptions<JuicingOption>::ReadJson(json);
    // The dictionary holds copies of these records, so the list, the dictionary and the flag must
    // be reset together, or GetUiData would go on answering from the old data.
    _uiData.clear();
    _uiDataDictionary.clear();
    _dictionaryBuilt = false;
    if (const auto* list = List(json, "_uiData")) {
        for (const auto& item : *list) {
            UIData ui;
            Json::Read(item, "JuiceItemType", ui.JuiceItemType);
            ReadColor(item, "BackgroundColor", ui.BackgroundColor);
            Json::Read(item, "Icon", ui.IconPath);
            Json::Read(item, "IconProgressBar", ui.IconProgressBarPath);
            ReadColor(item, "ColorProgressBar", ui.ColorProgressBar);
            _uiData.push_back(std::move(ui));
        }
    }
}

const UIData& JuicingGameModeConfig::GetUiData(JuiceItemType type) {
    if (!_dictionaryBuilt) {
        for (UIData& ui : _uiData) {
            // The first record of a type wins, and a later duplicate is skipped before its sprites
            // are looked up, so it logs nothing about them.
            if (_uiDataDictionary.count(ui.JuiceItemType)) continue;
            ui.Icon = FindSprite(ui.IconPath, "Icon");
            ui.IconProgressBar = FindSprite(ui.IconProgressBarPath, "IconProgressBar");
            // Stores a copy, so a change made to _uiData after this point is not seen until
            // ReadJson resets the flag.
            _uiDataDictionary.emplace(ui.JuiceItemType, ui);
        }
        _dictionaryBuilt = true;
    }
    auto found = _uiDataDictionary.find(type);
    if (found == _uiDataDictionary.end())
        throw std::out_of_range(Engine::Format("no UI data for {0}", ToString(type)));
    // The reference points into the map and stays valid until the next ReadJson clears it.
    return found->second;
}

}  // namespace Tablewise::Juicing
