// Rebuilding long texts: 10 KB and 100 KB of each kind side by side, so the time per kilobyte shows
// whether a rebuild stays linear in the length of its text.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/render/freetype_font.h"
#include "engine/engine.h"
#include "ui/text/text.h"

namespace {

enum Kind { LineFeeds, UnclosedTag, UnclosedTagWrapped, BoldTags, WrappedLetters, WrappedWords };

const char* Name(Kind kind) {
    switch (kind) {
        case LineFeeds: return "line feeds";
        case UnclosedTag: return "unclosed <";
        case UnclosedTagWrapped: return "unclosed <, wrapped";
        case BoldTags: return "<b> tags";
        case WrappedLetters: return "wrapped letters";
        case WrappedWords: return "wrapped words";
    }
    return "?";
}

// `bytes` of source text of the kind; `variant` changes its last character.
std::string Source(Kind kind, std::size_t bytes, char variant) {
    const char* unit = "";
    switch (kind) {
        case LineFeeds: unit = "ab\n"; break;
        case UnclosedTag:
        case UnclosedTagWrapped: unit = "x<"; break;
        case BoldTags: unit = "<b>ab</b> "; break;
        case WrappedLetters: unit = "pancakes"; break;
        case WrappedWords: unit = "pancake "; break;
    }
    std::string s;
    s.reserve(bytes);
    while (s.size() < bytes) s += unit;
    s.resize(bytes);
    s.back() = variant;
    return s;
}

// range(0): the kind; range(1): the source length in bytes.
void BM_LongTextRebuild(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    const auto bytes = static_cast<std::size_t>(state.range(1));
    Engine::ResetEngine();
    auto font = Engine::FreeTypeFont::Default();
    if (!font) {
        state.SkipWithError("DejaVu fonts are not installed");
        return;
    }
    auto data = std::make_shared<Vorlane::UI::TextData>();
    data->Fonts.push_back(font);
    Vorlane::UI::TextData::SetInstance(data);
    Vorlane::UI::TextSettings settings;
    settings.font = font;
    settings.richText = kind == UnclosedTag || kind == UnclosedTagWrapped || kind == BoldTags;
    settings.lineBreaking = kind == UnclosedTagWrapped || kind == WrappedLetters || kind == WrappedWords;
    settings.boundary = {12, 10};
    settings.quality = 32;
    auto* text = Engine::GameObject::Create("Label")->AddComponent<Vorlane::UI::Text>(settings);
    const std::string values[2] = {Source(kind, bytes, 'A'), Source(kind, bytes, 'B')};
    text->SetValue(values[1]);
    state.SetLabel(Name(kind));
    state.counters["shown_chars"] = static_cast<double>(text->DisplayText().size());
    state.counters["lines"] = static_cast<double>(text->LineBreakIndices().size());
    int i = 0;
    for (auto _ : state) {
        text->SetValue(values[i]);
        i ^= 1;
        benchmark::DoNotOptimize(text->TextMesh());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
    Engine::ResetEngine();
}
// Each kind at 10 KB and then at 100 KB, so the two rows stand next to each other.
void LongTexts(benchmark::internal::Benchmark* b) {
    for (int kind : {LineFeeds, UnclosedTag, UnclosedTagWrapped, BoldTags, WrappedLetters, WrappedWords})
        for (int bytes : {10'000, 100'000, 200'000}) b->Args({kind, bytes});
}
BENCHMARK(BM_LongTextRebuild)->Apply(LongTexts)->ArgNames({"kind", "bytes"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
