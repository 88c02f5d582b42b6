/*
 * Runs the checks that a mode describes in a ModeChecks record: repeated playthroughs, a loop of
 * three levels and a picture of the scene. The record supplies the mode's own behaviour as
 * functions; required ones are asserted first, while optional ones are skipped or replaced by a
 * default. The playthroughs compare outcomes and hashes, the level loop keeps one world for all
 * its levels, and the picture check measures objects and pixels of a single shot.
 */
#include "minigames/common/mode_checks.h"

#include <algorithm>

#include "engine/platform/screen.h"
#include "engine/runtime/thread_pool.h"

namespace MinigameTesting {

void CheckPlaythroughs(const ModeChecks& checks) {
    ASSERT_TRUE(checks.play) << checks.name << " has no player";
    for (int option = 0; option < checks.options; ++option) {
        SCOPED_TRACE("option " + std::to_string(option));
        Played first = checks.play(option);
        EXPECT_EQ(first.completed, 1);
        // A mode whose outcome counts no defeats leaves this at zero, so it passes here without
        // special treatment.
        EXPECT_EQ(first.defeat, 0);
        Played second = checks.play(option);
        EXPECT_EQ(second.completed, 1);
        EXPECT_EQ(first.hash, second.hash) << "the same script ended another way";
    }
}

void CheckLevelLoop(const ModeChecks& checks) {
    ASSERT_TRUE(checks.levelStep) << checks.name << " has no player for the level loop";
    Engine::Testing::TestWorld world;
    LevelLoop loop(checks.name, [&] {
        world.RunFrame();
        // Waiting after the frame lets work started in it finish before the next one, so the
        // result does not depend on thread timing.
        if (checks.waitForWorkers) Engine::ThreadPool::WaitIdle();
    });
    // Assigned only when given, so that an empty function does not replace what the loop already
    // has.
    if (checks.betweenLevels) loop.betweenLevels = checks.betweenLevels;
    PlayThreeLevels<Tablewise::BaseGameMode>(world, loop, [&](Tablewise::BaseGameMode* mode, Player& player) {
        return checks.levelStep(mode, player, world);
    });
    if (checks.afterLevels) checks.afterLevels();
}

void ModeChecksPicture::Check(const ModeChecks& checks) {
    ASSERT_TRUE(checks.mainObjects) << checks.name << " names nothing that must show";
    auto* mode = Load<Tablewise::BaseGameMode>(checks.mode, checks.pictureOption, checks.waitForWorkers);
    ASSERT_NE(mode, nullptr);
    if (checks.beforePicture)
        checks.beforePicture(mode, *player);
    else
        player->Wait(1.0);

    // No frame is run after this shot, so the bounds measured below belong to the same moment as
    // the pixels.
    std::vector<Engine::Color32> pixels = Shot("pictures/" + checks.name + ".png");
    ASSERT_EQ(pixels.size(), ScreenPixels());
    EXPECT_GT(DrawnShare(pixels), 0.5);

    // Screen y grows upwards, so the HUD fills the top of the range: in a window 1000 pixels high
    // its lower border lies at 830.
    const float hudBottom = static_cast<float>(Engine::Screen::Height() * (1.0 - HudTopShare));
    std::vector<const Engine::GameObject*> main = checks.mainObjects(mode), inView = main;
    if (checks.alsoInView)
        for (const Engine::GameObject* object : checks.alsoInView(mode)) inView.push_back(object);
    for (const Engine::GameObject* object : main) ExpectDrawn(pixels, object);
    for (const Engine::GameObject* object : inView) {
        // A fatal failure inside the helper would leave only the helper. The wrapper ends this
        // check as well, before the box is dereferenced.
        ASSERT_NO_FATAL_FAILURE(ExpectInView(object));
        auto box = Player::VisibleBounds(object);
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                Engine::Vector3 corner = box->center + box->extents * Engine::Vector3(sx, sy, 0);
                EXPECT_LT(player->ScreenPoint(corner).y, hudBottom)
                    << object->Name() << " reaches under the HUD";
            }
    }
    // The scene reaches every edge of the window: along each edge nearly every pixel is drawn.
    const int w = Engine::Screen::Width(), h = Engine::Screen::Height();
    const Engine::Color32 clear = Clear();
    // Walks along one column or row and returns the share of its pixels that differ from the clear
    // colour.
    auto edgeShare = [&](bool vertical, int at) {
        int n = vertical ? h : w, drawn = 0;
        for (int i = 0; i < n; ++i) {
            Engine::Vector2 p = vertical ? Engine::Vector2(at, i) : Engine::Vector2(i, at);
            drawn += Near(PixelAt(pixels, p), clear) ? 0 : 1;
        }
        return static_cast<double>(drawn) / n;
    };
    // The lines tested lie one pixel inside the border, and up to a twentieth of each may show the
    // clear colour.
    EXPECT_GT(edgeShare(true, 1), 0.95) << "the left edge shows the clear colour";
    EXPECT_GT(edgeShare(true, w - 2), 0.95) << "the right edge shows the clear colour";
    EXPECT_GT(edgeShare(false, 1), 0.95) << "the bottom edge shows the clear colour";
    EXPECT_GT(edgeShare(false, h - 2), 0.95) << "the top edge shows the clear colour";
}

}  // namespace MinigameTesting
