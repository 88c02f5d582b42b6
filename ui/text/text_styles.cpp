/*
 * Loads the shared text styles from a JSON asset and gives inline images their sprite geometry.
 * The first Instance() call fills a process-wide slot: ReadAsset walks the asset section by
 * section, gradients before presets because presets look them up by name. An engine reset empties
 * the slot, so the next Instance() call loads again. A reference from Instance() should therefore
 * not be kept across a reset or a SetInstance() call.
 */
#include "ui/text/text_styles.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/runtime/engine_reset.h"
#include "engine/scene/resources.h"

namespace Vorlane::UI {

QuadData::QuadData(const EmojisData& emojiData, std::shared_ptr<Engine::Texture2D> texture)
    : Size(emojiData.Size), Offset(emojiData.Offset), Name() {
    if (texture) Sprite = Engine::Sprite::Create(std::move(texture), {0.5f, 0.5f}, PixelsPerUnit);
}

QuadData::QuadData(std::shared_ptr<Engine::Texture2D> texture) {
    if (!texture) return;
    // The width must be read here, before the next statement moves the pointer away. A texture 128
    // pixels wide is lowered by 128 * 0.125 / 50 = 0.32 units.
    Offset.y -= static_cast<float>(texture->Width()) * 0.125f / PixelsPerUnit;
    Sprite = Engine::Sprite::Create(std::move(texture), {0.5f, 0.5f}, PixelsPerUnit);
}

std::shared_ptr<Engine::Texture2D> QuadData::Texture() const { return Sprite ? Sprite->GetTexture() : nullptr; }
std::vector<Engine::Vector2> QuadData::Uv() const { return Sprite ? Sprite->Uv() : std::vector<Engine::Vector2>{}; }
std::vector<Engine::Vector2> QuadData::Vertexes() const {
    return Sprite ? Sprite->Vertices() : std::vector<Engine::Vector2>{};
}
std::vector<std::uint16_t> QuadData::Tris() const {
    return Sprite ? Sprite->Triangles() : std::vector<std::uint16_t>{};
}

std::vector<std::shared_ptr<Engine::Material>> TextData::MaterialsOf(const Engine::Font* font) const {
    std::vector<std::shared_ptr<Engine::Material>> out;
    // Fonts are compared by identity, so a null font picks the entries that have no font of their
    // own.
    for (const auto& m : Materials)
        if (m && m->Font.get() == font && m->Material) out.push_back(m->Material);
    return out;
}

namespace {

using nlohmann::json;

std::shared_ptr<TextData>& Slot() {
    // The holder is allocated once and not deleted, so no destructor runs on it at exit and other
    // static objects can still reach it during shutdown.
    static auto* slot = new std::shared_ptr<TextData>();
    return *slot;
}

// The bool exists only so that its initialiser registers the hook during static initialisation.
const bool kResetRegistered = [] {
    Engine::AddResetHook([] { Slot().reset(); });
    return true;
}();

Engine::Color ReadColor(const json& j, Engine::Color fallback) {
    // Callers pass a null json for an absent key, which is not an array and so gives the fallback.
    // An element that is not a number throws instead, and Instance() catches it. [1, 0, 0] reads
    // as opaque red.
    if (!j.is_array() || j.size() < 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}
Engine::Vector2 ReadVector2(const json& j, Engine::Vector2 fallback) {
    if (!j.is_array() || j.size() < 2) return fallback;
    return {j[0].get<float>(), j[1].get<float>()};
}
Engine::Vector3 ReadVector3(const json& j, Engine::Vector3 fallback) {
    if (!j.is_array() || j.size() < 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

std::shared_ptr<GradientData> ReadGradient(const json& j) {
    auto g = std::make_shared<GradientData>();
    g->Name = j.value("Name", g->Name);
    std::vector<Engine::GradientColorKey> colors;
    for (const json& k : j.value("ColorKeys", json::array()))
        colors.push_back({ReadColor(k.value("Color", json()), {1, 1, 1, 1}), k.value("Time", 0.0f)});
    std::vector<Engine::GradientAlphaKey> alphas;
    for (const json& k : j.value("AlphaKeys", json::array()))
        alphas.push_back({k.value("Alpha", 1.0f), k.value("Time", 0.0f)});
    const auto mode = j.value("Mode", std::string("Blend")) == "Fixed" ? Engine::GradientMode::Fixed
                                                                        : Engine::GradientMode::Blend;
    if (!colors.empty() || !alphas.empty()) {
        // When only one of the two lists is given, the other is taken from a default gradient.
        // With neither, only the mode is changed below.
        if (colors.empty()) colors = Engine::Gradient().ColorKeys();
        if (alphas.empty()) alphas = Engine::Gradient().AlphaKeys();
        g->Gradient = Engine::Gradient(std::move(colors), std::move(alphas), mode);
    } else {
        g->Gradient.SetMode(mode);
    }
    g->Direction = static_cast<GradientData::GradientDirection>(j.value("Direction", 0));
    g->SmoothGradient = j.value("SmoothGradient", g->SmoothGradient);
    g->GradientSpread = j.value("GradientSpread", g->GradientSpread);
    g->ScrollSpeed = j.value("ScrollSpeed", g->ScrollSpeed);
    g->Animated = j.value("Animated", g->Animated);
    g->AnimationSpeed = j.value("AnimationSpeed", g->AnimationSpeed);
    return g;
}

void ReadAsset(const json& j, TextData& data) {
    for (const json& c : j.value("Colors", json::array())) {
        auto color = std::make_shared<ColorData>();
        color->Name = c.value("Name", color->Name);
        color->Color = ReadColor(c.value("Color", json()), color->Color);
        data.Colors.push_back(std::move(color));
    }
    for (const json& g : j.value("Gradients", json::array())) data.Gradients.push_back(ReadGradient(g));
    for (const json& q : j.value("Quads", json::array())) {
        auto quad = std::make_shared<QuadData>();
        if (q.contains("Texture")) {
            // A texture that fails to load leaves the quad without a sprite, but the quad is still
            // added. The fallback scale here is 100, not the 50 of QuadData::PixelsPerUnit.
            if (auto texture = Engine::Texture2D::Load(q["Texture"].get<std::string>()))
                quad->Sprite = Engine::Sprite::Create(texture, {0.5f, 0.5f}, q.value("PixelsPerUnit", 100.0f));
        }
        quad->IsColored = q.value("IsColored", quad->IsColored);
        quad->Size = ReadVector2(q.value("Size", json()), quad->Size);
        quad->Offset = ReadVector3(q.value("Offset", json()), quad->Offset);
        quad->Name = q.value("Name", quad->Name);
        quad->Advance = q.value("Advance", quad->Advance);
        data.Quads.push_back(std::move(quad));
    }
    for (const json& p : j.value("Presets", json::array())) {
        auto preset = std::make_shared<TextPreset>();
        preset->Name = p.value("Name", preset->Name);
        preset->Scale = p.value("Scale", preset->Scale);
        preset->IsGradient = p.value("IsGradient", preset->IsGradient);
        // A preset names one of the asset's gradients, and shares it.
        const std::string gradient = p.value("Gradient", std::string());
        // The first gradient with the name wins. Without a match GradientData stays null even when
        // IsGradient is true, so code using a preset must check the pointer.
        for (const auto& g : data.Gradients)
            if (g->Name == gradient) {
                preset->GradientData = g;
                break;
            }
        preset->Color = ReadColor(p.value("Color", json()), preset->Color);
        preset->IsShadow = p.value("IsShadow", preset->IsShadow);
        // Created even without a "Shadow" section, so a preset read here has a record with default
        // values whatever IsShadow says. The outline below works the same way.
        preset->Shadow = std::make_shared<ShadowData>();
        if (p.contains("Shadow")) {
            preset->Shadow->Color = ReadColor(p["Shadow"].value("Color", json()), preset->Shadow->Color);
            preset->Shadow->Offset = ReadVector2(p["Shadow"].value("Offset", json()), preset->Shadow->Offset);
        }
        preset->IsOutline = p.value("IsOutline", preset->IsOutline);
        preset->Outline = std::make_shared<OutlineData>();
        if (p.contains("Outline")) {
            const json& o = p["Outline"];
            preset->Outline->Color = ReadColor(o.value("Color", json()), preset->Outline->Color);
            preset->Outline->Offset = o.value("Offset", preset->Outline->Offset);
            preset->Outline->Position = ReadVector3(o.value("Position", json()), preset->Outline->Position);
        }
        data.Presets.push_back(std::move(preset));
    }
}

}  // namespace

TextData& TextData::Instance() {
    auto& slot = Slot();
    // The slot is empty at first, after a reset and after SetInstance(nullptr). A missing asset
    // still leaves an empty TextData in it, so the load is not tried again on each call.
    if (!slot) {
        slot = std::make_shared<TextData>();
        if (auto asset = Engine::Resources::LoadJson(ResourcePath)) {
            try {
                ReadAsset(*asset, *slot);
            } catch (const json::exception& e) {
                // A damaged asset counts as a missing one.
                Engine::Log::Warning(std::string("[TextData] ") + e.what());
                // The slot may already hold sections read before the exception, and replacing it
                // drops them: one bad preset also discards the good colours.
                slot = std::make_shared<TextData>();
            }
        }
    }
    return *slot;
}

void TextData::SetInstance(std::shared_ptr<TextData> data) { Slot() = std::move(data); }

}  // namespace Vorlane::UI
