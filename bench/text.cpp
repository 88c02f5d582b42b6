// Setting the value of a 200-character marked-up text (bold, size, colour, a line break) and
// rebuilding its mesh, with line breaking on, over the DejaVu font.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/render/freetype_font.h"
#include "engine/engine.h"
#include "ui/text/text.h"

namespace {

// 200 characters of source text, 161 of them shown.
std::string MarkedUp(char variant) {
    std::string s = "<b>Day 12</b> in the <c=f80>kitchen</c>: <size=1.2>serve</size> each guest<br>";
    s += "Pancakes and <c=red>hot</c> soup for the queue; <i>";
    s.push_back(variant);
    s += " quick cook</i> wins the day, a slow one loses the guests at the door.";
    return s;
}

// range(0): the box height in ems. 10 fits the wrapped text; 3 makes the wrapping shrink and start over.
void BM_TextSetValue(benchmark::State& state) {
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
    settings.richText = true;
    settings.lineBreaking = true;
    settings.boundary = {12, static_cast<float>(state.range(0))};
    settings.quality = 32;
    auto* text = Engine::GameObject::Create("Label")->AddComponent<Vorlane::UI::Text>(settings);
    const std::string values[2] = {MarkedUp('A'), MarkedUp('B')};
    text->SetValue(values[1]);
    state.counters["source_chars"] = static_cast<double>(values[0].size());
    state.counters["shown_chars"] = static_cast<double>(text->DisplayText().size());
    state.counters["lines"] = static_cast<double>(text->LineBreakIndices().size());
    int i = 0;
    for (auto _ : state) {
        text->SetValue(values[i]);
        i ^= 1;
        benchmark::DoNotOptimize(text->TextMesh());
    }
    Engine::ResetEngine();
}
BENCHMARK(BM_TextSetValue)->Arg(10)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
