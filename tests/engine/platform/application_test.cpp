/*
 * Checks how a program's description and three environment variables decide its name, version,
 * bundle id and data folder. The test saves the process-wide state it touches, describes a made-up
 * program, reads the results back, then restores that state.
 */
#include "engine/platform/application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/device_info.h"
#include "engine/testing/test_world.h"

using namespace Engine;

TEST(Application, TheProgramsDescriptionNamesItAndItsDataFolder) {
    Testing::TestWorld world;
    const ApplicationDescription before = Application::Description();
    const std::string root = world.DataPath();
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Unset and empty are told apart here so that the end of the test can put back the right one.
    // The value is copied because setenv may invalidate the pointer getenv returned.
    const bool hadXdg = xdg != nullptr;
    const std::string savedXdg = hadXdg ? xdg : "";
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    ::unsetenv("ENGINE_TEST_DATA_DIR");
    ::unsetenv("ENGINE_TEST_BUNDLE");

    ApplicationDescription d;
    d.productName = "Soup";
    d.version = "2.3.4";
    d.bundleId = "org.example.soup";
    d.dataFolderSetting = "ENGINE_TEST_DATA_DIR";
    d.dataFolderName = "soup";
    d.bundleIdSetting = "ENGINE_TEST_BUNDLE";
    Application::Describe(d);
    EXPECT_EQ(Application::ProductName(), "Soup");
    EXPECT_EQ(Application::Version(), "2.3.4");
    EXPECT_EQ(DesktopDeviceInfo().AppVersion(), "2.3.4");
    EXPECT_EQ(DesktopDeviceInfo().BundleId(), "org.example.soup");
    ::setenv("ENGINE_TEST_BUNDLE", "org.example.other", 1);
    // The variable is set after Describe and still wins over "org.example.soup", so the lookup
    // happens at the call.
    EXPECT_EQ(DesktopDeviceInfo().BundleId(), "org.example.other");

    // The folder named by the setting when it is set, else the folder name under the data home.
    Application::SetPersistentDataPath("");
    EXPECT_EQ(Application::PersistentDataPath(), root + "/soup");
    EXPECT_TRUE(std::filesystem::is_directory(root + "/soup"));
    ::setenv("ENGINE_TEST_DATA_DIR", (root + "/elsewhere").c_str(), 1);
    // An empty path again makes the folder be chosen afresh, now with the setting in place.
    Application::SetPersistentDataPath("");
    EXPECT_EQ(Application::PersistentDataPath(), root + "/elsewhere");

    ::unsetenv("ENGINE_TEST_DATA_DIR");
    ::unsetenv("ENGINE_TEST_BUNDLE");
    if (hadXdg)
        ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    Application::Describe(before);
    Application::SetPersistentDataPath(root);
}
