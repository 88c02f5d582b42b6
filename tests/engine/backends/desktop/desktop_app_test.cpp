// The desktop program as a whole: its options, its headless path and its screenshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/backends/desktop/program_runner.h"
#include "engine/backends/desktop/virtual_display.h"
#include "engine/render/texture.h"
#include "engine/testing/test_world.h"

namespace {

using Engine::Testing::DesktopProgramPath;
using Engine::Testing::RunProgram;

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

    Engine::Testing::TestWorld world;
    std::string dir;
};

// No display variables at all: nothing may try to reach one.
const std::map<std::string, std::optional<std::string>> NoDisplay = {
    {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};

TEST_F(DesktopAppTest, RunsHeadlessWithoutADisplayAndWritesABlankScreenshot) {
    REQUIRE_DESKTOP_PROGRAM();
    std::string png = dir + "/shot.png";
    auto run = RunProgram(program, {"--frames", "5", "--screenshot", png}, NoDisplay);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("No display; running headless."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Ran 5 frames"), std::string::npos) << run.output;
    auto image = ReadPng(png);
    ASSERT_TRUE(image) << run.output;
    EXPECT_EQ(image->Width(), 540);
    EXPECT_EQ(image->Height(), 1170);
    // Nothing is drawn headless: transparent black throughout.
    EXPECT_EQ(image->GetPixel32(100, 545), Engine::Color32(0, 0, 0, 0));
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

TEST_F(DesktopAppTest, WindowedScreenshotUnderAVirtualDisplay) {
    REQUIRE_DESKTOP_PROGRAM();
    TABLEWISE_REQUIRE_VIRTUAL_DISPLAY();
    std::string png = dir + "/window.png";
    auto run = RunProgram(program, {"--window", "--frames", "3", "--screenshot", png},
                          {{"DISPLAY", Engine::Testing::VirtualDisplay::Name()},
                           {"LIBGL_ALWAYS_SOFTWARE", "1"},
                           {"LP_NUM_THREADS", "0"},
                           {"SDL_VIDEODRIVER", "x11"}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("in a window"), std::string::npos) << run.output;
    auto image = ReadPng(png);
    ASSERT_TRUE(image) << run.output;
    EXPECT_EQ(image->Width(), 540);
    EXPECT_EQ(image->Height(), 1170);
    // The engine scene: its background, and the tomato's centre (world -1.7, -0.4). The driver rounds
    // colours to 8 bits where the engine truncates: one step apart at most.
    auto near = [](Engine::Color32 a, Engine::Color c) {
        Engine::Color32 b = Engine::Color32::From(c);
        return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1 && a.a == 255;
    };
    EXPECT_TRUE(near(image->GetPixel32(20, 20), Engine::Color(0.10f, 0.13f, 0.18f, 1.0f)));
    EXPECT_TRUE(near(image->GetPixel32(100, 545), Engine::Color(0.92f, 0.26f, 0.21f, 1.0f)));
}

}  // namespace
