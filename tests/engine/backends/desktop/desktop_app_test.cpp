// The desktop program as a whole: its options, its headless path and its screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/backends/desktop/program_runner.h"
#include "engine/backends/desktop/virtual_display.h"
#include "engine/render/texture.h"
#include "engine/testing/test_world.h"

namespace {

using Engine::Testing::DesktopProgramPath;

#define REQUIRE_DESKTOP_PROGRAM()               \
    std::string program = DesktopProgramPath(); \
    if (program.empty()) GTEST_SKIP() << "The desktop program (app/tablewise) has not been built."

class DesktopAppTest : public ::testing::Test {
protected:
    void SetUp() override { dir = Engine::Testing::MakeTempDir(); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The PNG as a texture (row 0 at the bottom); 0 by 0 when it cannot be read.
    std::shared_ptr<Engine::Texture2D> ReadPng(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        auto image = Engine::Texture2D::Create(1, 1);
        if (bytes.empty() || !image->LoadImage(bytes)) return nullptr;
        return image;
    }

    // The program with a data folder of this test's own: runs side by side must not share one (the
    // program refuses a folder another instance holds), nor write into the user's.
    Engine::Testing::ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                              std::map<std::string, std::optional<std::string>> environment,
                                              int deadlineSeconds = 120) {
        environment.try_emplace("TABLEWISE_DATA_DIR", dir + "/data");
        return Engine::Testing::RunProgram(program, args, environment, deadlineSeconds);
    }

    Engine::Testing::TestWorld world;
    std::string dir;
};

// No display variables at all: nothing may try to reach one.
const std::map<std::string, std::optional<std::string>> NoDisplay = {
    {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};

// Mesa's off-screen driver keeps a few allocations past the exit; the leak check is for our code.
const std::pair<const std::string, std::optional<std::string>> NoLeakCheck = {"ASAN_OPTIONS",
                                                                              "detect_leaks=0"};

bool NearColor(Engine::Color32 a, Engine::Color c, int tolerance = 2) {
    Engine::Color32 b = Engine::Color32::From(c);
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

TEST_F(DesktopAppTest, WithoutADisplayTheScreenshotIsDrawnOffScreen) {
    REQUIRE_DESKTOP_PROGRAM();
    std::string png = dir + "/shot.png";
    auto environment = NoDisplay;
    environment.insert(NoLeakCheck);
    auto run = RunProgram(program, {"--frames", "5", "--screenshot", png}, environment);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    if (run.output.find("no off-screen OpenGL") != std::string::npos)
        GTEST_SKIP() << "This machine has no off-screen OpenGL: " << run.output;
    EXPECT_NE(run.output.find("No display; drawing off screen for the screenshot."), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Ran 5 frames"), std::string::npos) << run.output;
    auto image = ReadPng(png);
    ASSERT_TRUE(image) << run.output;
    EXPECT_EQ(image->Width(), 540);
    EXPECT_EQ(image->Height(), 1170);
    // Five frames in, the splash's background fills the screen.
    EXPECT_TRUE(NearColor(image->GetPixel32(20, 20), Engine::Color(0.96f, 0.55f, 0.26f, 1)));
}

TEST_F(DesktopAppTest, WithoutADisplayOrAScreenshotItRunsHeadless) {
    REQUIRE_DESKTOP_PROGRAM();
    auto run = RunProgram(program, {"--frames", "5"}, NoDisplay);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("No display; running headless."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Ran 5 frames"), std::string::npos) << run.output;
}

TEST_F(DesktopAppTest, HeadlessWhenAskedEvenWithADisplay) {
    REQUIRE_DESKTOP_PROGRAM();
    auto run = RunProgram(program, {"--headless", "--frames", "2"}, {{"DISPLAY", ":999"}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Ran 2 frames"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Window "), std::string::npos) << run.output;
}

TEST_F(DesktopAppTest, AWindowThatCannotOpenFailsOnlyWhenAskedFor) {
    REQUIRE_DESKTOP_PROGRAM();
    // A display that is named but not there.
    std::map<std::string, std::optional<std::string>> gone = {{"DISPLAY", ":998"},
                                                              {"SDL_VIDEODRIVER", "x11"}};
    auto forced = RunProgram(program, {"--window", "--frames", "2"}, gone);
    EXPECT_EQ(forced.exitCode, 1) << forced.output;
    EXPECT_NE(forced.output.find("Could not open the window"), std::string::npos) << forced.output;
    auto fallback = RunProgram(program, {"--frames", "2"}, gone);
    EXPECT_EQ(fallback.exitCode, 0) << fallback.output;
    EXPECT_NE(fallback.output.find("running headless"), std::string::npos) << fallback.output;
}

TEST_F(DesktopAppTest, RejectsBadOptions) {
    REQUIRE_DESKTOP_PROGRAM();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{{{"--frames"}, "--frames needs a value."},
                                           {{"--frames", "ten"}, "whole number"},
                                           {{"--frames", "0"}, "whole number"},
                                           {{"--frames", "5x"}, "whole number"},
                                           {{"--screenshot"}, "--screenshot needs a value."},
                                           {{"--window", "--headless"}, "exclude each other"},
                                           {{"--fast"}, "Unknown option \"--fast\"."}}) {
        auto run = RunProgram(program, c.args, NoDisplay);
        EXPECT_EQ(run.exitCode, 2) << c.args[0] << ": " << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("Usage: tablewise"), std::string::npos) << run.output;
    }
}

// The game from the splash to the first level under a virtual display, for a few hundred frames.
// The frame count bounds the run; the deadline only catches a hang, so a busy machine (software
// drawing under the sanitizers) must not reach it: about 15 s quiet, sixty times that.
TEST_F(DesktopAppTest, TheGameStartsToTheGameplayPageUnderAVirtualDisplay) {
    REQUIRE_DESKTOP_PROGRAM();
    TABLEWISE_REQUIRE_VIRTUAL_DISPLAY();
    std::string png = dir + "/window.png";
    const int deadlineSeconds = 900;
    auto run = RunProgram(program, {"--window", "--frames", "420", "--screenshot", png},
                          {{"DISPLAY", Engine::Testing::VirtualDisplay::Name()},
                           {"LIBGL_ALWAYS_SOFTWARE", "1"},
                           {"LP_NUM_THREADS", "0"},
                           {"SDL_VIDEODRIVER", "x11"},
                           {"TABLEWISE_DATA_DIR", dir + "/data"}},
                          deadlineSeconds);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Ran 420 frames of scene Chef in a window."), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
    auto image = ReadPng(png);
    ASSERT_TRUE(image) << run.output;
    ASSERT_EQ(image->Width(), 540);
    ASSERT_EQ(image->Height(), 1170);
    // The day label at the top centre: dark glyphs on the page, in several strokes from left to
    // right ("Day 1").
    auto dark = [&](int x, int y) {
        Engine::Color32 p = image->GetPixel32(x, y);
        return p.r < 150 && p.g < 110 && p.b < 90;
    };
    int inked = 0, strokes = 0;
    bool inStroke = false;
    for (int x = 150; x < 390; ++x) {
        bool column = false;
        for (int y = 1070; y < 1140; ++y)
            if (dark(x, y)) {
                ++inked;
                column = true;
            }
        strokes += column && !inStroke;
        inStroke = column;
    }
    EXPECT_GT(inked, 300);
    EXPECT_GE(strokes, 4);
}

}  // namespace
