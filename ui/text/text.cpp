/*
 * Implements a text component up to the point where its characters have glyphs: the setters, the
 * rebuild paths, the lifecycle hooks and the text processing. A setter stores its value and, once
 * the component is created, starts only as much rebuilding as that value calls for. ProcessText
 * parses _text into _hyphenedText and _info, which are kept in step index by index, and
 * UpdateCharacterInfo then puts the glyphs into the records. RebuildTextInfo, SetMesh and
 * RebuildEffects follow in that order, because each uses what the one before it left. News of a
 * rebuilt font atlas arrives through a subscription, and _busy with _atlasChanged keeps it from
 * re-entering a glyph pass that is still running.
 */
#include "ui/text/text.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "ui/text/text_font.h"
#include "ui/text/utf16.h"

namespace Vorlane::UI {

namespace {
bool SameColor(Engine::Color a, Engine::Color b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    // The limit is on the squared distance, so it stands for a difference of about 0.00001. One
    // 8-bit step in a single channel is 1/255, squared about 0.000015, and therefore counts as a
    // change.
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}
}  // namespace

Text::Text(TextSettings s)
    : _text(std::move(s.text)),
      _font(std::move(s.font)),
      _fontStyle(s.fontStyle),
      _textAnchor(s.textAnchor),
      _material(std::move(s.material)),
      _color(s.color),
      _quality(s.quality),
      _lineSpacing(s.lineSpacing),
      _characterSpacing(s.characterSpacing),
      _scale(s.scale),
      _isGradientColor(s.isGradientColor),
      _richText(s.richText),
      _allowEmoji(s.allowEmoji),
      _lineBreaking(s.lineBreaking),
      _gradientData(std::move(s.gradientData)),
      _boundary(s.boundary),
      _shadowData(std::move(s.shadowData)),
      _outlineData(std::move(s.outlineData)),
      _sortingOrder(s.sortingOrder),
      _sortingLayerName(std::move(s.sortingLayerName)),
      _emojiData(s.emojiData) {
    Shadow = s.shadow;
    Outline = s.outline;
}

Text::~Text() {
    // The subscribed callback holds a raw this, so it must not outlive the object. OnDestroy
    // resets the id after unsubscribing, which keeps this from doing it a second time.
    if (_fontSubscription) TextFont::UnsubscribeAtlasRebuilt(*_fontSubscription);
}

// ---- properties ----

void Text::SetValue(std::string_view value) {
    if (value == _text) return;
    _text = std::string(value);
    if (IsCreated()) Rebuild();
}

void Text::SetColor(Engine::Color color) {
    if (SameColor(color, Color())) return;
    const std::uint8_t alphaBefore = _color.a;
    _color = Engine::Color32::From(color);
    if (!IsCreated()) return;
    // A colour change moves no vertex, so only the colours are redone. The effect copies take just
    // their alpha from _color, so they are rebuilt only when the alpha has changed: going from red
    // to blue at the same alpha leaves them alone.
    SetMesh(false, true);
    if (_color.a != alphaBefore) RebuildEffects();
}

void Text::SetVisible(bool visible) {
    if (visible == _isVisible) return;
    _isVisible = visible;
    // Renderer() needs a game object. Without one only the flag is kept, and it is read later when
    // the shadow and outline objects are made.
    if (!GetGameObject()) return;
    if (auto* r = Renderer()) r->SetEnabled(visible);
    for (auto& quad : Quads)
        if (quad) quad->SetVisible(visible);
    if (_shadowObject)
        if (auto* r = _shadowObject->MeshRenderer()) r->SetEnabled(visible);
    for (auto& o : _outlineObjects)
        if (auto* r = o->MeshRenderer()) r->SetEnabled(visible);
}

void Text::SetTextAnchor(UI::TextAnchor anchor) {
    if (anchor == _textAnchor) return;
    _textAnchor = anchor;
    if (!IsCreated()) return;
    // An anchor change needs no new parse, so ProcessText and RebuildTextInfo are left out. The
    // effects come second because they copy the vertices that SetMesh writes.
    SetMesh(true, false);
    RebuildEffects();
}

// Each use defines one setter whose parameter has exactly the type of the field, so it must match
// the declaration in the class. These values feed the parser or the text processing, which is why
// a change takes the full Rebuild and not just a new mesh.
#define VORLANE_TEXT_REBUILDING_SETTER(Name, field)  \
    void Text::Set##Name(decltype(field) value) {    \
        if (value == field) return;                  \
        field = value;                               \
        if (IsCreated()) Rebuild();                  \
    }
VORLANE_TEXT_REBUILDING_SETTER(LineBreaking, _lineBreaking)
VORLANE_TEXT_REBUILDING_SETTER(RichText, _richText)
VORLANE_TEXT_REBUILDING_SETTER(AllowEmoji, _allowEmoji)
VORLANE_TEXT_REBUILDING_SETTER(FontStyle, _fontStyle)
VORLANE_TEXT_REBUILDING_SETTER(Quality, _quality)
#undef VORLANE_TEXT_REBUILDING_SETTER

void Text::SetEmojisData(const UI::EmojisData& data) {
    _emojiData = data;
    // Unlike the setters above, this one does not compare, so setting equal data rebuilds as well.
    if (IsCreated()) Rebuild();
}

// Layout values that are not finite are refused, so the mesh never fills with NaN: the previous
// value stays.
void Text::SetScale(float scale) {
    if (!std::isfinite(scale) || Engine::Mathf::Approximately(scale, _scale)) return;
    // Zero and negative scales are raised to 0.0001, so the stored scale stays positive for the
    // layout that works with it.
    _scale = std::max(scale, 0.0001f);
    if (IsCreated()) RebuildMeshOnly();
}

void Text::SetLineSpacing(float spacing) {
    if (!std::isfinite(spacing) || Engine::Mathf::Approximately(spacing, _lineSpacing)) return;
    // Negative line spacing becomes 0, while the character spacing below keeps its sign, so
    // letters may be drawn closer together.
    _lineSpacing = std::max(spacing, 0.0f);
    if (IsCreated()) RebuildMeshOnly();
}

void Text::SetCharacterSpacing(float spacing) {
    if (!std::isfinite(spacing) || Engine::Mathf::Approximately(spacing, _characterSpacing)) return;
    _characterSpacing = spacing;
    if (IsCreated()) RebuildMeshOnly();
}

void Text::SetBoundary(Engine::Vector2 boundary) {
    if (!std::isfinite(boundary.x) || !std::isfinite(boundary.y) || boundary == _boundary) return;
    // Each side is limited on its own: a boundary of (0, 3) is stored as (0.0001, 3). The
    // comparison above sees the value as passed, so passing (0, 3) again rebuilds again.
    _boundary = {std::max(boundary.x, 0.0001f), std::max(boundary.y, 0.0001f)};
    if (IsCreated()) RebuildMeshOnly();
}

std::vector<std::shared_ptr<Engine::Font>> Text::AvailableFonts() {
    std::vector<std::shared_ptr<Engine::Font>> out;
    for (const auto& f : TextData::Instance().Fonts)
        if (f) out.push_back(f);
    return out;
}

void Text::SetFont(std::shared_ptr<Engine::Font> font) {
    const TextData& data = TextData::Instance();
    if (font == _font || data.Fonts.empty()) return;
    // A font that the configuration does not list is refused silently, and the text keeps its
    // present one.
    if (std::find(data.Fonts.begin(), data.Fonts.end(), font) == data.Fonts.end()) return;
    _font = std::move(font);
    const auto materials = data.MaterialsOf(_font.get());
    if (materials.empty()) return;
    // The first material listed for the new font replaces the present one, even if that was chosen
    // through SetMaterial. The renderer gets it before the rebuild.
    _material = materials.front();
    if (!GetGameObject()) return;
    Renderer()->SetSharedMaterial(_material);
    if (IsCreated()) Rebuild();
}

void Text::SetMaterial(std::shared_ptr<Engine::Material> material) {
    if (!_font) return;
    const auto materials = TextData::Instance().MaterialsOf(_font.get());
    // Only a material listed for the present font passes. Null and unlisted ones leave everything
    // as it was.
    if (!material || std::find(materials.begin(), materials.end(), material) == materials.end()) return;
    _material = std::move(material);
    if (GetGameObject()) Renderer()->SetSharedMaterial(_material);
}

void Text::SetSortingOrder(int order) {
    _sortingOrder = order;
    // Before there is a game object the order is only stored; Rebuild applies it later.
    if (GetGameObject()) ApplySortingOrder();
}

void Text::SetSortingLayerName(std::string name) {
    _sortingLayerName = std::move(name);
    if (GetGameObject()) ApplySortingLayerName();
}

void Text::ApplySortingOrder() {
    Renderer()->SetSortingOrder(_sortingOrder);
    // An entry of Quads may be null, and a quad may have no renderer, so both are checked in one
    // expression.
    for (auto& quad : Quads)
        if (auto* r = quad ? quad->MeshRenderer() : nullptr) r->SetSortingOrder(_sortingOrder);
    if (_shadowObject)
        if (auto* r = _shadowObject->MeshRenderer()) r->SetSortingOrder(_sortingOrder);
    for (auto& o : _outlineObjects)
        if (auto* r = o->MeshRenderer()) r->SetSortingOrder(_sortingOrder);
}

void Text::ApplySortingLayerName() {
    // An empty name means that no layer was chosen, so the renderers keep the layer they have.
    if (_sortingLayerName.empty()) return;
    Renderer()->SetSortingLayerName(_sortingLayerName);
    for (auto& quad : Quads)
        if (auto* r = quad ? quad->MeshRenderer() : nullptr) r->SetSortingLayerName(_sortingLayerName);
    if (_shadowObject)
        if (auto* r = _shadowObject->MeshRenderer()) r->SetSortingLayerName(_sortingLayerName);
    for (auto& o : _outlineObjects)
        if (auto* r = o->MeshRenderer()) r->SetSortingLayerName(_sortingLayerName);
}

Engine::MeshRenderer* Text::Renderer() {
    // The component is looked up only when the cached reference yields nothing, and is added only
    // when the object has none. The game object is used unchecked, so callers must make sure that
    // there is one.
    if (auto* r = _renderer.Get()) return r;
    auto* go = GetGameObject();
    auto* r = go->GetComponent<Engine::MeshRenderer>();
    if (!r) r = go->AddComponent<Engine::MeshRenderer>(_material);
    _renderer = r;
    return r;
}

Engine::MeshFilter* Text::MeshFilter() {
    if (auto* f = _meshFilter.Get()) return f;
    auto* go = GetGameObject();
    auto* f = go->GetComponent<Engine::MeshFilter>();
    if (!f) f = go->AddComponent<Engine::MeshFilter>();
    _meshFilter = f;
    return f;
}

const std::shared_ptr<UI::ShadowData>& Text::ShadowData() {
    // Made on first request, so the result is never null even when the settings carried no shadow.
    // RebuildEffects relies on this and dereferences it at once.
    if (!_shadowData) _shadowData = std::make_shared<UI::ShadowData>();
    return _shadowData;
}

const std::shared_ptr<UI::OutlineData>& Text::OutlineData() {
    if (!_outlineData) _outlineData = std::make_shared<UI::OutlineData>();
    return _outlineData;
}

void Text::SetGradientData(std::shared_ptr<UI::GradientData> data) {
    _gradientData = std::move(data);
    // A gradient changes colours only, so the vertices are not generated again.
    if (IsCreated()) SetMesh(false, true);
}

std::vector<Engine::GradientAlphaKey> Text::GetGradientAlphaKeys() const {
    if (!_gradientData) return {};
    return _gradientData->Gradient.AlphaKeys();
}

void Text::SetGradientAlphaKeys(std::vector<Engine::GradientAlphaKey> keys) {
    if (!_gradientData) _gradientData = std::make_shared<UI::GradientData>();
    // The keys are written into the shared object itself, so whoever else holds the same gradient
    // data sees them too.
    _gradientData->Gradient.SetAlphaKeys(std::move(keys));
    if (!IsCreated()) return;
    SetMesh(true, true);
    RebuildEffects();
}

// ---- rebuild paths ----

void Text::Rebuild() {
    if (!_font) return;
    // The order matters: the layout reads the parsed records, the mesh is built from the layout,
    // and the effects copy the finished vertices. Sorting comes after the effects because that
    // step may have just made shadow and outline objects, which are created without an order or
    // layer.
    ProcessText();
    RebuildTextInfo();
    SetMesh(true, true);
    RebuildEffects();
    ApplySortingOrder();
    ApplySortingLayerName();
    // Raised last, so a handler finds the mesh and effects finished. Every full rebuild comes
    // through here, so a change of style or quality, or the creation itself, raises it too, not
    // only a new text.
    if (!ValueChanged.Empty()) ValueChanged.Invoke(_text);
}

void Text::RebuildMeshOnly() {
    if (!_font) return;
    // Parsed again: the records of the last parse were already trimmed to the display text, and
    // trimming them a second time would move each record off its character.
    ProcessText();
    RebuildTextInfo();
    SetMesh(true, false);
    RebuildEffects();
}

void Text::Init() {
    if (!_font) {
        const TextData& data = TextData::Instance();
        if (data.Fonts.empty()) {
            Engine::Log::Error("Font not found! Create new font.", this);
            return;
        }
        // With no font chosen the first configured one is taken. Init then only processes the
        // text: it builds no mesh.
        _font = data.Fonts.front();
    }
    ProcessText();
}

void Text::OnFontTextureRebuilt() {
    if (!_font) return;
    if (_busy) {
        // The rebuild was set off by the glyph requests of UpdateCharacterInfo. Working on the
        // records now would disturb that walk, so it is only noted, and the walk starts again by
        // itself.
        _atlasChanged = true;
        return;
    }
    RefreshMetrics();
    // The text has not changed, only the place of its glyphs in the atlas, so the existing records
    // are filled again without a parse.
    UpdateCharacterInfo();
    SetMesh(true, true);
    RebuildEffects();
}

// ---- lifecycle ----

void Text::OnCreate() {
    _textMesh.reset();
    auto* renderer = Renderer();
    renderer->SetSharedMaterials({_material});
    // Subscribed before the first Rebuild, since that already requests glyphs and must hear of an
    // atlas rebuild they cause. The check keeps a repeated OnCreate from subscribing twice. The
    // callback ignores which font was rebuilt, so any font's rebuild refreshes this text.
    if (!_fontSubscription)
        _fontSubscription = TextFont::SubscribeAtlasRebuilt([this](Engine::Font*) { OnFontTextureRebuilt(); });
    Rebuild();
}

void Text::OnUpdate() {
    // Only a visible text whose markup asked for animation costs anything per frame, and then just
    // its colours are uploaded again.
    if (!_isVisible || !_animateText || !_textMesh) return;
    UpdateColors(false);
    _textMesh->SetColors32(_endCol);
}

void Text::OnDestroy() {
    Quad::Materials().clear();
    if (_fontSubscription) {
        TextFont::UnsubscribeAtlasRebuilt(*_fontSubscription);
        _fontSubscription.reset();
    }
}

// ---- text processing ----

MarkupOptions Text::ParseOptions() const {
    MarkupOptions o;
    o.RichText = _richText;
    o.AllowEmoji = _allowEmoji;
    o.Style = _fontStyle;
    // Without a font the text is parsed as if for a dynamic one.
    o.DynamicFont = _font ? TextFont::IsDynamic(*_font) : true;
    o.Scale = _scale;
    o.Quality = _quality;
    o.Color = _color;
    o.IsGradientColor = _isGradientColor;
    o.GradientData = _gradientData;
    o.EmojiData = _emojiData;
    return o;
}

void Text::ProcessText() {
    // Read once per rebuild: a font's measures may change between rebuilds, not during one.
    RefreshMetrics();
    // The cleaning changes _text itself, so Value() returns the cleaned form afterwards. A tab
    // becomes four spaces and a carriage return vanishes: "a", tab, "b", CR, LF becomes "a", four
    // spaces, "b", LF.
    if (_text.find_first_of("\t\r") != std::string::npos) {
        std::string cleaned;
        cleaned.reserve(_text.size() + 8);
        for (char c : _text) {
            if (c == '\t') cleaned.append("    ");
            else if (c != '\r') cleaned.push_back(c);
        }
        _text = std::move(cleaned);
    }

    MarkupParser::Parse(Utf16::FromUtf8(_text), ParseOptions(), TextData::Instance(), _parse);
    _parsedText = _parse.Text;
    // Swapped, not copied: the records move over without a copy, and the old list's storage goes
    // back to the parser's result for the next parse.
    std::swap(_info, _parse.Info);
    _countEmojis = _parse.CountEmojis;
    _onlyOneEmoji = _parse.OnlyOneEmoji;
    _animateText = _parse.AnimateText;
    _anyColor = _parse.AnyColor;
    _anyEffect = _parse.AnyEffect;

    _hyphenedText = _parsedText;
    if (_info.size() > _hyphenedText.size()) _info.resize(_hyphenedText.size());
    if (_lineBreaking) {
        std::size_t first = 0;
        while (first < _hyphenedText.size() && Utf16::IsWhiteSpace(_hyphenedText[first])) ++first;
        std::size_t end = _hyphenedText.size();
        while (end > first && Utf16::IsWhiteSpace(_hyphenedText[end - 1])) --end;
        _hyphenedText = _hyphenedText.substr(first, end - first);
        // The tail goes first because end counts from the untrimmed start. For two spaces, "hi"
        // and one space, first is 2 and end is 4: the records from 4 on are erased, then the first
        // two, which leaves the two records of "hi".
        _info.erase(_info.begin() + static_cast<std::ptrdiff_t>(end), _info.end());
        _info.erase(_info.begin(), _info.begin() + static_cast<std::ptrdiff_t>(first));
    }
    if (!_allowEmoji) {
        // Drops both halves of each surrogate pair and closes the gaps in place, moving each
        // record with its character. For "A", a pair and "B", the "B" at index 3 moves to 1 and
        // both lists end with two entries. This removes every character beyond U+FFFF, not just
        // emoji.
        std::size_t out = 0;
        for (std::size_t i = 0; i < _hyphenedText.size(); ++i) {
            if (Utf16::IsSurrogate(_hyphenedText[i])) continue;
            if (out != i) {
                _hyphenedText[out] = _hyphenedText[i];
                _info[out] = std::move(_info[i]);
            }
            ++out;
        }
        _hyphenedText.resize(out);
        _info.resize(out);
    }
    UpdateCharacterInfo();
}

int Text::GetFontSize(const TextInfo& record) const {
    const FontMetrics& m = Metrics();
    // A font that is not dynamic has one built-in size, which overrides everything else. Otherwise
    // a record with a glyph answers with that glyph's size, and one without answers with the
    // text's quality.
    if (!m.dynamic && m.fontSize != 0) return m.fontSize;
    return record.HasGlyph() ? record.CharacterInfo.size : _quality;
}

void Text::UpdateCharacterInfo() {
    if (!_font) return;
    const std::size_t n = std::min(_hyphenedText.size(), _info.size());
    // The second half of a pair gets no glyph: the first half stands for the whole character.
    auto skipped = [&](std::size_t i) {
        return Utf16::IsLowSurrogate(_hyphenedText[i]) && i > 0 && Utf16::IsHighSurrogate(_hyphenedText[i - 1]);
    };
    // A character already in the atlas is read at once; the others are put in first, one request per
    // size and style, before any of them is read, so that a request that makes the font rebuild its
    // atlas cannot move glyphs read in between. Should the atlas be rebuilt all the same (it moves
    // every glyph), everything is read again.
    auto& groups = _glyphRequests;
    auto& missing = _missingGlyphs;
    // Glyphs read so far in this pass, by character: the font's look-up is the dearest step of a long
    // text, and a text repeats few characters. Nothing is requested before the walk ends, so what
    // was read stays right for the whole walk; a character the font had no glyph for stays without
    // one too (a line feed has none), and is already in its request.
    struct Seen {
        bool set = false;
        bool found = false;
        char32_t character = 0;
        int size = 0;
        UI::FontStyle style = UI::FontStyle::Normal;
        GlyphInfo glyph;
        bool Is(char32_t c, int s, UI::FontStyle st) const {
            return set && character == c && size == s && style == st;
        }
    };
    std::array<Seen, 64> seen;
    for (int pass = 0; pass < 3; ++pass) {
        _busy = true;
        _atlasChanged = false;
        groups.clear();
        missing.clear();
        seen.fill(Seen{});
        for (std::size_t i = 0; i < n; ++i) {
            if (skipped(i)) continue;
            TextInfo& record = _info[i];
            const int size = GetFontSize(record);
            const UI::FontStyle style = record.CharacterInfo.style;
            const char32_t character = Utf16::CodePointAt(_hyphenedText, i);
            // The low six bits pick the slot, so characters can share one: "@" (64) and U+1F600
            // both land in slot 0. The later one simply replaces the earlier, which costs another
            // look-up but never gives a wrong glyph, since Is() compares character, size and
            // style.
            Seen& slot = seen[character & 63];
            if (slot.Is(character, size, style)) {
                if (slot.found) record.CharacterInfo = slot.glyph;
                else missing.push_back(i);
                continue;
            }
            GlyphInfo glyph;
            if (TextFont::GetGlyph(*_font, character, size, style, glyph)) {
                // The record must hold the size and style that were asked for, because a second
                // pass, or a later atlas rebuild, reads them back from it to ask for the same
                // glyph.
                glyph.size = size;
                glyph.style = style;
                record.CharacterInfo = glyph;
                slot = {true, true, character, size, style, glyph};
                continue;
            }
            slot = {true, false, character, size, style, GlyphInfo()};
            missing.push_back(i);
            auto it = std::find_if(groups.begin(), groups.end(),
                                   [&](const GlyphRequest& g) { return g.size == size && g.style == style; });
            if (it == groups.end()) {
                groups.push_back({size, style, {}});
                it = groups.end() - 1;
            }
            it->characters.push_back(character);
        }
        // A request may rebuild the atlas and call OnFontTextureRebuilt before it returns, which
        // sets _atlasChanged. The glyphs read above are then out of date, so the missing ones are
        // not read either and the next pass starts afresh. There are at most three passes.
        for (const GlyphRequest& g : groups) TextFont::Request(*_font, g.characters, g.size, g.style);
        if (!_atlasChanged) {
            // Nothing is requested from here on either: each character is read once.
            seen.fill(Seen{});
            for (std::size_t i : missing) {
                TextInfo& record = _info[i];
                const int size = GetFontSize(record);
                const UI::FontStyle style = record.CharacterInfo.style;
                const char32_t character = Utf16::CodePointAt(_hyphenedText, i);
                Seen& slot = seen[character & 63];
                if (!slot.Is(character, size, style)) {
                    GlyphInfo glyph;
                    const bool found = TextFont::GetGlyph(*_font, character, size, style, glyph);
                    slot = {true, found, character, size, style, glyph};
                    if (found) {
                        slot.glyph.size = size;
                        slot.glyph.style = style;
                    }
                }
                if (slot.found) record.CharacterInfo = slot.glyph;
            }
        }
        _busy = false;
        if (!_atlasChanged) break;
    }
}

}  // namespace Vorlane::UI
