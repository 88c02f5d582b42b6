#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/atomic_file.h"
#include "engine/platform/player_prefs.h"
#include "engine/testing/test_world.h"

using namespace Engine;

TEST(PlayerPrefs, ValuesSurviveARestart) {
    Testing::TestWorld world;
    PlayerPrefs::SetString("name", "chef");
    PlayerPrefs::SetInt("level", 42);
    PlayerPrefs::SetFloat("volume", 0.25f);
    world.RunFrame();  // written at the end of the frame
    EXPECT_FALSE(PlayerPrefs::IsDirty());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("name"), "chef");
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 42);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetInt("name", -1), -1);  // a key of another type reads as missing
    // The shared string is the value itself; a later value replaces it and leaves the one in hand.
    auto shared = PlayerPrefs::GetSharedString("name");
    EXPECT_EQ(*shared, "chef");
    EXPECT_EQ(*PlayerPrefs::GetSharedString("level", "none"), "none");
    EXPECT_EQ(*PlayerPrefs::GetSharedString("missing", "none"), "none");
    PlayerPrefs::SetString("name", "cook");
    EXPECT_EQ(*shared, "chef");
    EXPECT_EQ(*PlayerPrefs::GetSharedString("name"), "cook");
    PlayerPrefs::DeleteKey("name");
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
    EXPECT_TRUE(PlayerPrefs::HasKey("level"));
}

TEST(PlayerPrefs, DamagedOrEmptyFileReadsAsNoPreferences) {
    Testing::TestWorld world;
    for (std::string content : {std::string(""), std::string("{\"level\": {\"t\": \"i\", \"v\""),
                                std::string("\x00\x01garbage", 9), std::string("[1,2,3]")}) {
        {
            std::ofstream out(PlayerPrefs::FilePath(), std::ios::binary | std::ios::trunc);
            out << content;
        }
        world.Log().Clear();
        PlayerPrefs::Reload();
        EXPECT_FALSE(PlayerPrefs::HasKey("level"));
        EXPECT_EQ(PlayerPrefs::GetInt("level", 7), 7);
        EXPECT_TRUE(world.Log().Contains(LogLevel::Warning, "damaged"));
    }
}

TEST(PlayerPrefs, TheFileIsTheTextOfTheDocumentWriter) {
    // The file is written without building a document first; its text must stay the document's,
    // byte for byte, so that files from either writer read the same.
    Testing::TestWorld world;
    std::string controls;
    for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
    const std::vector<std::string> strings = {
        "",
        "plain",
        "quote \" backslash \\ slash / del \x7f",
        controls,
        "é ñ 中 🍳 \xF4\x8F\xBF\xBF",
        R"([{"event_id":"a","event_data":{"k":"v\n"}}])",
        std::string(3000, '"') + "tail",
    };
    PlayerPrefs::DeleteAll();
    nlohmann::json document = nlohmann::json::object();
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const std::string key = "s" + std::to_string(i) + (i == 2 ? "\"\n" : "");
        PlayerPrefs::SetString(key, strings[i]);
        document[key] = {{"t", "s"}, {"v", strings[i]}};
    }
    for (int v : {0, -7, 2147483647}) {
        PlayerPrefs::SetInt("i" + std::to_string(v), v);
        document["i" + std::to_string(v)] = {{"t", "i"}, {"v", v}};
    }
    for (float v : {0.1f, -2.5f, 1e-30f, 3.4e38f}) {
        PlayerPrefs::SetFloat("f" + std::to_string(v), v);
        document["f" + std::to_string(v)] = {{"t", "f"}, {"v", v}};
    }
    ASSERT_TRUE(PlayerPrefs::Save());
    ASSERT_TRUE(PlayerPrefs::Flush());
    EXPECT_EQ(*AtomicFile::Read(PlayerPrefs::FilePath()), document.dump());
    PlayerPrefs::Reload();
    for (std::size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(PlayerPrefs::GetString("s" + std::to_string(i) + (i == 2 ? "\"\n" : "")), strings[i]);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("f" + std::to_string(0.1f)), 0.1f);

    // Text that is not UTF-8 is refused as the document writer refuses it, and the file stays.
    for (std::string bad : {std::string("\xC3"), std::string("\xC0\xAF"), std::string("\xED\xA0\x80"),
                            std::string("\xF4\x90\x80\x80"), std::string("ok\xFF")}) {
        SCOPED_TRACE(bad);
        PlayerPrefs::SetString("bad", bad);
        EXPECT_THROW(PlayerPrefs::Save(), nlohmann::json::type_error);
        PlayerPrefs::DeleteKey("bad");
        ASSERT_TRUE(PlayerPrefs::Flush());
        EXPECT_EQ(*AtomicFile::Read(PlayerPrefs::FilePath()), document.dump());
    }
}

TEST(PlayerPrefs, KilledWhileSavingLeavesTheOldOrTheNewFile) {
    Testing::TestWorld world;
    PlayerPrefs::SetInt("counter", 0);
    PlayerPrefs::SetString("padding", std::string(20000, 'x'));  // makes each write take a while
    ASSERT_TRUE(PlayerPrefs::Save());
    ASSERT_TRUE(PlayerPrefs::Flush());  // one process at a time writes the file
    std::mt19937 rng(7);
    int lastSeen = 0;
    int journals = 0;  // rounds killed with the file not yet rewritten from the last save
    for (int round = 0; round < 300; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = lastSeen + 1;; ++i) {
                PlayerPrefs::SetInt("counter", i);
                PlayerPrefs::Save();
            }
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        journals += std::filesystem::exists(PlayerPrefs::FilePath() + ".journal");
        PlayerPrefs::Reload();
        ASSERT_TRUE(PlayerPrefs::HasKey("counter")) << "round " << round;
        int value = PlayerPrefs::GetInt("counter", -1);
        ASSERT_GE(value, lastSeen) << "round " << round;
        ASSERT_EQ(PlayerPrefs::GetString("padding").size(), 20000u);
        lastSeen = value;
    }
    EXPECT_GT(journals, 0) << "the kills must also land while a journal waits";
    EXPECT_FALSE(world.Log().Contains(LogLevel::Warning, "damaged"));
}

// What a process killed inside a save leaves: a whole journal (the file not yet rewritten from it), one
// cut short in its write, or one a power cut left with blocks never written.
TEST(PlayerPrefs, AJournalLeftBehindIsFinishedOrDroppedWhenTheFileIsNextRead) {
    Testing::TestWorld world;
    const std::string file = PlayerPrefs::FilePath(), journal = file + ".journal";
    PlayerPrefs::SetInt("level", 4);
    ASSERT_TRUE(PlayerPrefs::Save());
    ASSERT_TRUE(PlayerPrefs::Flush());
    EXPECT_FALSE(std::filesystem::exists(journal)) << "a finished save leaves no journal";
    const std::string before = *AtomicFile::Read(file);

    // A real journal, kept by a save whose file could not be rewritten (a folder stands in its way).
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    PlayerPrefs::SetInt("level", 5);
    PlayerPrefs::SetString("name", std::string(3000, 'x') + "é \"");
    ASSERT_TRUE(PlayerPrefs::Save());
    ASSERT_FALSE(PlayerPrefs::Flush());
    const std::string whole = *AtomicFile::Read(journal);
    std::filesystem::remove(file);

    auto changed = [&](std::size_t at, std::string_view bytes) {
        std::string j = whole;
        j.replace(at, bytes.size(), bytes);
        return j;
    };
    struct Case {
        const char* what;
        std::string journal;
        int level;  // read back
    };
    const std::vector<Case> cases = {
        {"whole", whole, 5},
        {"one byte short", whole.substr(0, whole.size() - 1), 4},
        {"cut inside a value", whole.substr(0, whole.size() / 2), 4},
        {"a block never written", changed(whole.size() / 2, std::string(512, '\0')), 4},
        {"one byte changed", changed(40, "#"), 4},
        {"empty", "", 4},
        {"not a journal", "{\"level\":{\"t\":\"i\",\"v\":5}}", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(AtomicFile::Write(file, before));
        {
            std::ofstream out(journal, std::ios::binary | std::ios::trunc);
            out << c.journal;
        }
        world.Log().Clear();
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetInt("level"), c.level);
        EXPECT_EQ(PlayerPrefs::HasKey("name"), c.level == 5);
        EXPECT_FALSE(std::filesystem::exists(journal));
        if (c.level == 5) {
            EXPECT_EQ(PlayerPrefs::GetString("name"), std::string(3000, 'x') + "é \"");
            PlayerPrefs::Reload();  // the file now holds what the journal held
            EXPECT_EQ(PlayerPrefs::GetInt("level"), 5);
        } else {
            EXPECT_EQ(*AtomicFile::Read(file), before);
        }
        EXPECT_FALSE(world.Log().Contains(LogLevel::Warning, "damaged"));
        EXPECT_FALSE(world.Log().Contains(LogLevel::Error, "could not be saved"));
    }
}

TEST(PlayerPrefs, ASaveThatCannotReachTheDiskIsReportedAndWrittenAgain) {
    Testing::TestWorld world;
    // A folder where the file should be: the data reach the system, the rename over it fails.
    std::filesystem::create_directory(PlayerPrefs::FilePath());
    PlayerPrefs::SetInt("level", 9);
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_FALSE(PlayerPrefs::Flush());
    EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "could not be saved"));
    EXPECT_TRUE(PlayerPrefs::IsDirty()) << "a failure is never taken for a save";
    EXPECT_TRUE(PlayerPrefs::Flush()) << "reported once";

    std::filesystem::remove(PlayerPrefs::FilePath());
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_TRUE(PlayerPrefs::Flush());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 9);
}

TEST(AtomicFile, FailedWriteKeepsTheOldFile) {
    Testing::TestWorld world;
    std::string path = world.DataPath() + "/file.bin";
    ASSERT_TRUE(AtomicFile::Write(path, "old"));
    std::string error;
    EXPECT_FALSE(AtomicFile::Write(world.DataPath() + "/missing/dir/file.bin", "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(*AtomicFile::Read(path), "old");
}
