#pragma once
// The framework's text component: draws its text as its own mesh from an engine font, inside a
// boundary box, with optional word wrapping, shrink-to-fit (never enlarging), a small markup, inline
// images, emoji, and whole-text or per-preset shadow and outline copies.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/render/gradient.h"
#include "ui/text/emoji_texture.h"
#include "ui/text/markup_parser.h"
#include "ui/text/mesh_object.h"
#include "ui/text/text_info.h"
#include "ui/text/text_styles.h"

namespace Engine {
class Font;
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
}  // namespace Engine

namespace Vorlane::UI {

// The authored values of a text (what a template sets before the text is created).
struct TextSettings {
    std::string text = "Text";
    std::shared_ptr<Engine::Font> font;
    UI::FontStyle fontStyle = UI::FontStyle::Normal;
    UI::TextAnchor textAnchor = UI::TextAnchor::MiddleCenter;
    std::shared_ptr<Engine::Material> material;
    Engine::Color32 color{255, 255, 255, 255};
    int quality = 64;
    float lineSpacing = 1;
    float characterSpacing = 0;
    float scale = 1;
    bool isGradientColor = false;
    bool richText = false;
    bool allowEmoji = false;
    bool lineBreaking = false;
    std::shared_ptr<UI::GradientData> gradientData;
    Engine::Vector2 boundary{2, 2};
    std::shared_ptr<UI::ShadowData> shadowData;
    std::shared_ptr<UI::OutlineData> outlineData;
    int sortingOrder = 0;
    std::string sortingLayerName;
    UI::EmojisData emojiData;
    bool shadow = false;
    bool outline = false;
};

class Text : public Engine::Behaviour {
public:
    Text() = default;
    explicit Text(TextSettings settings);
    ~Text() override;

    // Source text, markup included. A different value rebuilds everything and raises ValueChanged.
    const std::string& Value() const { return _text; }
    void SetValue(std::string_view value);

    // Kept as an 8-bit colour; its alpha also fades tag colours, gradients, effects and images.
    Engine::Color Color() const { return _color.ToColor(); }
    void SetColor(Engine::Color color);

    bool Visible() const { return _isVisible; }
    void SetVisible(bool visible);

    UI::TextAnchor TextAnchor() const { return _textAnchor; }
    void SetTextAnchor(UI::TextAnchor anchor);

    bool LineBreaking() const { return _lineBreaking; }
    void SetLineBreaking(bool value);
    bool RichText() const { return _richText; }
    void SetRichText(bool value);
    bool AllowEmoji() const { return _allowEmoji; }
    void SetAllowEmoji(bool value);
    UI::FontStyle FontStyle() const { return _fontStyle; }
    void SetFontStyle(UI::FontStyle style);
    int Quality() const { return _quality; }
    void SetQuality(int quality);
    const UI::EmojisData& EmojisData() const { return _emojiData; }
    void SetEmojisData(const UI::EmojisData& data);

    float Scale() const { return _scale; }
    void SetScale(float scale);
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing);
    float CharacterSpacing() const { return _characterSpacing; }
    void SetCharacterSpacing(float spacing);
    Engine::Vector2 Boundary() const { return _boundary; }
    void SetBoundary(Engine::Vector2 boundary);

    const std::shared_ptr<Engine::Font>& Font() const { return _font; }
    // Only one of the configuration asset's fonts is taken.
    void SetFont(std::shared_ptr<Engine::Font> font);
    static std::vector<std::shared_ptr<Engine::Font>> AvailableFonts();
    const std::shared_ptr<Engine::Material>& Material() const { return _material; }
    // Only one of the asset's materials for the present font is taken.
    void SetMaterial(std::shared_ptr<Engine::Material> material);

    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order);
    const std::string& SortingLayerName() const { return _sortingLayerName; }
    void SetSortingLayerName(std::string name);

    // Found on first use, or added with the text's material.
    Engine::MeshRenderer* Renderer();

    const std::shared_ptr<UI::ShadowData>& ShadowData();
    const std::shared_ptr<UI::OutlineData>& OutlineData();
    bool IsGradient() const { return _isGradientColor; }
    void SetIsGradient(bool value) { _isGradientColor = value; }
    const std::shared_ptr<UI::GradientData>& GradientData() const { return _gradientData; }
    void SetGradientData(std::shared_ptr<UI::GradientData> data);
    std::vector<Engine::GradientAlphaKey> GetGradientAlphaKeys() const;
    void SetGradientAlphaKeys(std::vector<Engine::GradientAlphaKey> keys);

    // The shrink factor of the last layout.
    float FactorSize() const { return _factorSize; }
    // Where the block's centre sits for the anchor.
    Engine::Vector3 TextOffset();
    // Widest line and height as the last layout left them.
    Engine::Vector2 TextSize();
    // Just after the last character of the last line, half a shrunk ascent above its baseline.
    Engine::Vector3 GetTextEndPosition();

    int CountEmojis() const { return _countEmojis; }
    bool OnlyOneEmoji() const { return _onlyOneEmoji; }

    void Rebuild();
    void RebuildMeshOnly();
    void RebuildEffects();
    void Init();

    Engine::Event<const std::string&> ValueChanged;

    // Inline images in text order.
    std::vector<std::unique_ptr<Quad>> Quads;
    bool Shadow = false;
    bool Outline = false;

    // Emoji images of the whole process, and the first image record made for each sequence.
    static std::map<std::u16string, std::shared_ptr<EmojiTexture>>& Emojis() { return MarkupParser::Emojis(); }
    static std::map<std::u16string, std::shared_ptr<QuadData>>& QuadEmojis() { return MarkupParser::QuadEmojis(); }

    // Run-time state, for inspection.
    const std::u16string& DisplayText() const { return _hyphenedText; }
    const std::vector<TextInfo>& Info() const { return _info; }
    const std::vector<int>& LineBreakIndices() const { return _lineBreaks; }
    float MaxTopPoint() const { return _maxTopPoint; }
    // How many times the last wrapping shrank the text and started over (at most 16).
    int ShrinkPasses() const { return _shrinkPasses; }
    float MinBottomPoint() const { return _minBottomPoint; }
    const std::shared_ptr<Engine::Mesh>& TextMesh() const { return _textMesh; }
    const std::shared_ptr<Engine::Mesh>& ShadowMesh() const { return _shadowMesh; }
    const std::shared_ptr<Engine::Mesh>& OutlineMesh() const { return _outlineMesh; }
    const MeshObject* ShadowObject() const { return _shadowObject.get(); }
    const std::vector<std::unique_ptr<MeshObject>>& OutlineObjects() const { return _outlineObjects; }

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    struct LineRange {
        int first = 0;
        int last = 0;  // inclusive
    };
    // The font's measures in ems, kept while the font stays.
    struct FontMetrics {
        const Engine::Font* font = nullptr;
        int fontSize = 0;
        bool dynamic = true;
        float lineHeight = 0;
        float ascent = 0;
        float descent = 0;
    };
    const FontMetrics& Metrics() const {
        if (_font.get() != _metrics.font) RefreshMetrics();
        return _metrics;
    }
    void RefreshMetrics() const;
    struct GlyphRequest {
        int size;
        UI::FontStyle style;
        std::u32string characters;
    };

    // Text processing and glyphs (text.cpp).
    void ProcessText();
    void UpdateCharacterInfo();
    int GetFontSize(const TextInfo& record) const;
    MarkupOptions ParseOptions() const;
    Engine::MeshFilter* MeshFilter();
    void ApplySortingOrder();
    void ApplySortingLayerName();
    void OnFontTextureRebuilt();

    // Layout and mesh (text_layout.cpp).
    void RebuildTextInfo();
    // `fromRecords` false: the records are those of the last call (the wrapping only turned spaces into
    // feeds), so their measures are read from _lineMeasures.
    void UpdateLines(bool fromRecords = true);
    void LineBreaks();
    void HorizontalScale();
    void VerticalScale();
    void RedefinePositionCharacters();
    void ApplyOffsetDataToTextInfo();
    float Advance(const TextInfo& record, float spacing, int pixelSize, bool last, bool atLineStart) const;
    Engine::Vector3 OffsetFor(Engine::Vector2 size) const;
    float GetMaxFontSizeInLines(int line) const;
    float CalculateCharacterPosition(float baseline, int line, float factor) const;
    float GetTextHeight(std::u16string_view text, float factor);
    float FontLineHeight() const;
    float FontAscent() const;
    float FontDescent() const;
    void SetMesh(bool regenerate, bool recolor);
    void RegenerateMesh();
    void UpdateColors(bool touchImages);
    void SetGradient(const std::shared_ptr<UI::GradientData>& gradient, int index);

    // Effects (text_effects.cpp).
    void DrawShadowMesh();
    void DrawOutlineMesh();
    void UpdateAlphaMesh(std::uint8_t alpha);

    // Authored.
    std::string _text = "Text";
    std::shared_ptr<Engine::Font> _font;
    UI::FontStyle _fontStyle = UI::FontStyle::Normal;
    UI::TextAnchor _textAnchor = UI::TextAnchor::MiddleCenter;
    std::shared_ptr<Engine::Material> _material;
    Engine::Color32 _color{255, 255, 255, 255};
    int _quality = 64;
    float _lineSpacing = 1;
    float _characterSpacing = 0;
    float _scale = 1;
    bool _isGradientColor = false;
    bool _richText = false;
    bool _allowEmoji = false;
    bool _lineBreaking = false;
    std::shared_ptr<UI::GradientData> _gradientData;
    Engine::Vector2 _boundary{2, 2};
    std::shared_ptr<UI::ShadowData> _shadowData;
    std::shared_ptr<UI::OutlineData> _outlineData;
    int _sortingOrder = 0;
    std::string _sortingLayerName;
    UI::EmojisData _emojiData;

    // Run-time.
    bool _isVisible = true;
    float _factorSize = 1;
    int _shrinkPasses = 0;
    std::u16string _parsedText;
    std::u16string _hyphenedText;
    std::vector<TextInfo> _info;
    MarkupResult _parse;
    std::vector<LineRange> _lines;
    std::vector<float> _lineMaxSize;
    std::vector<std::uint8_t> _imageFlags;
    // What the word wrapping and the lines after it read of each record, taken in the first walk that
    // finds the lines: the wrapping may start over many times and the lines are found again after it,
    // and this list is a twelfth of the records those walks would read again.
    struct LineMeasure {
        float fontSize;
        float advance;       // between characters
        float startAdvance;  // as a line's first character
        float wrapAdvance;   // as the wrapping measures it
    };
    std::vector<LineMeasure> _lineMeasures;
    int _imageCount = 0;
    std::vector<GlyphRequest> _glyphRequests;
    std::vector<std::size_t> _missingGlyphs;
    std::vector<int> _pendingImages;
    mutable FontMetrics _metrics;
    std::vector<int> _lineBreaks;
    std::vector<float> _lineRights;  // the x of each line's last record's top right, as _lineBreaks
    // The alignment worked out by ApplyOffsetDataToTextInfo and not yet written into the records:
    // the mesh walk that follows every layout writes it as it goes, which saves a walk over them.
    bool _offsetPending = false;
    float _offsetLeft = 0;
    std::vector<float> _lineShifts;  // by line, as _lineBreaks
    void ApplyPendingOffset(std::size_t from);
    float _widestLine = 0;
    float _unscaledWidth = 0;  // the widest line before the shrink factor, as UpdateLines left it
    float _textHeight = 0;
    float _maxTopPoint = 0;
    float _minBottomPoint = 0;
    std::shared_ptr<Engine::Mesh> _textMesh;
    std::vector<Engine::Vector3> _endVerts;
    std::vector<Engine::Vector2> _endUv;
    std::vector<Engine::Color32> _endCol;
    std::vector<std::uint32_t> _textTris;
    Engine::Vector3 _vertsMin{0, 0, 0};
    Engine::Vector3 _vertsMax{0, 0, 0};
    Engine::Ref<Engine::MeshRenderer> _renderer;
    Engine::Ref<Engine::MeshFilter> _meshFilter;
    std::unique_ptr<MeshObject> _shadowObject;
    std::vector<std::unique_ptr<MeshObject>> _outlineObjects;
    std::shared_ptr<Engine::Mesh> _shadowMesh;
    std::shared_ptr<Engine::Mesh> _outlineMesh;
    std::vector<Engine::Color32> _shadowColors;
    std::vector<Engine::Color32> _outlineColors;
    bool _animateText = false;
    bool _anyColor = false;   // some record has a colour or gradient of its own
    bool _anyEffect = false;  // some record has a shadow or outline of its own
    int _countEmojis = 0;
    bool _onlyOneEmoji = false;
    std::optional<std::uint64_t> _fontSubscription;
    bool _busy = false;
    bool _atlasChanged = false;
};

}  // namespace Vorlane::UI
