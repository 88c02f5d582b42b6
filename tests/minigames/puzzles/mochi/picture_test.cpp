// Mochi's tap hint as the window shows it after loading: its glyphs in its colour over the wall.
#include <algorithm>

#include "minigames/common/mode_picture.h"
#include "minigames/puzzles/mochi/game_controller.h"
#include "ui/text/text.h"

namespace {

using MochiPicture = MinigameTesting::ModePicture;

TEST_F(MochiPicture, TheTapHintShowsInItsColour) {
    auto* mode = Load<Tablewise::Mochi::GameController>(Tablewise::GameModes::Mochi, 1);
    ASSERT_NE(mode, nullptr);
    player->Wait(0.8);  // the bar has faded in and the hint shows

    std::vector<Engine::Color32> pixels = Shot("pictures/Mochi-hint.png");
    ASSERT_EQ(pixels.size(), ScreenPixels());

    // The hint has faded in, and its glyphs show in its colour over the wall behind it.
    Engine::Color32 ink = Engine::Color32::From(mode->_tapText->Color());
    ASSERT_EQ(ink.a, 255);
    auto hint = Player::VisibleBounds(mode->_tapText->GetGameObject());
    Engine::Vector2 lo = player->ScreenPoint(hint->center - hint->extents);
    Engine::Vector2 hi = player->ScreenPoint(hint->center + hint->extents);
    const int w = Engine::Screen::Width(), h = Engine::Screen::Height();
    auto column = [w](float v) { return std::clamp(static_cast<int>(v), 0, w - 1); };
    auto row = [h](float v) { return std::clamp(static_cast<int>(v), 0, h - 1); };
    std::size_t inked = 0, area = 0;
    for (int y = row(std::min(lo.y, hi.y)); y <= row(std::max(lo.y, hi.y)); ++y)
        for (int x = column(std::min(lo.x, hi.x)); x <= column(std::max(lo.x, hi.x)); ++x) {
            ++area;
            inked += Near(PixelAt(pixels, Engine::Vector2(x, y)), ink, 24) ? 1 : 0;
        }
    ASSERT_GT(area, 0u);
    EXPECT_GT(static_cast<double>(inked) / static_cast<double>(area), 0.05)
        << inked << " of the hint's " << area << " pixels are in its colour";
}

}  // namespace
