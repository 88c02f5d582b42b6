#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/atomic_file.h"
#include "engine/platform/data_folder_lock.h"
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

TEST(PlayerPrefs, KilledWhileSavingLosesNoSaveThatReturned) {
    Testing::TestWorld world;
    PlayerPrefs::SetInt("counter", 0);
    PlayerPrefs::SetString("padding", std::string(20000, 'x'));  // makes each write take a while
    ASSERT_TRUE(PlayerPrefs::Save());
    ASSERT_TRUE(PlayerPrefs::Flush());  // no save in hand across the fork
    std::mt19937 rng(7);
    int lastSeen = 0;
    int journals = 0;  // rounds killed with the file not yet rewritten from the last save
    int acknowledged = 0;
    for (int round = 0; round < 300; ++round) {
        // The child tells each value whose save returned true; the kill may land anywhere after.
        int told[2];
        ASSERT_EQ(pipe(told), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(told[0]);
            for (int i = lastSeen + 1;; ++i) {
                PlayerPrefs::SetInt("counter", i);
                if (PlayerPrefs::Save()) (void)!::write(told[1], &i, sizeof i);
            }
        }
        ::close(told[1]);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 8000)(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        int returned = lastSeen, value = 0;
        while (::read(told[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) returned = value;
        ::close(told[0]);
        acknowledged += returned > lastSeen;
        journals += std::filesystem::exists(PlayerPrefs::FilePath() + ".journal");
        PlayerPrefs::Reload();
        ASSERT_TRUE(PlayerPrefs::HasKey("counter")) << "round " << round;
        const int read = PlayerPrefs::GetInt("counter", -1);
        ASSERT_GE(read, returned) << "round " << round << ": a save that returned true was lost";
        ASSERT_EQ(PlayerPrefs::GetString("padding").size(), 20000u);
        lastSeen = read;
    }
    EXPECT_GT(journals, 0) << "the kills must also land while a journal waits";
    EXPECT_GT(acknowledged, 100) << "many rounds must save before the kill";
    EXPECT_FALSE(world.Log().Contains(LogLevel::Warning, "damaged"));
    EXPECT_FALSE(world.Log().Contains(LogLevel::Warning, "cut short")) << "a killed save leaves a whole journal";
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
    // A folder where the file should be, once the file has been read: the data reach the system, the
    // rename over it fails.
    EXPECT_FALSE(PlayerPrefs::HasKey("level"));
    std::filesystem::create_directory(PlayerPrefs::FilePath());
    PlayerPrefs::SetInt("level", 9);
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_FALSE(PlayerPrefs::Flush());
    EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "could not be saved"));
    EXPECT_TRUE(PlayerPrefs::IsDirty()) << "a failure is never taken for a save";
    EXPECT_FALSE(PlayerPrefs::Flush()) << "the values are still not on disk";
    EXPECT_EQ(world.Log().Count("could not be saved"), 1u) << "said once";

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

// Two writers of one file (two threads here, two processes in the field) each write beside it under
// a name of their own: every read finds one writer's whole bytes, never a mix or a cut.
TEST(AtomicFile, WritersOfOneFileNeverShareTheirFileBesideIt) {
    Testing::TestWorld world;
    const std::string path = world.DataPath() + "/shared.bin";
    const std::string a(50000, 'a'), b(30000, 'b');
    ASSERT_TRUE(AtomicFile::Write(path, a));
    std::atomic<bool> stop{false};
    std::atomic<int> failed{0};
    auto writer = [&](const std::string& bytes) {
        for (int i = 0; i < 150; ++i)
            if (!AtomicFile::Write(path, bytes)) ++failed;
    };
    std::thread first(writer, a), second(writer, b);
    int mixed = 0;
    std::thread reader([&] {
        while (!stop) {
            auto read = AtomicFile::Read(path);
            if (!read || (*read != a && *read != b)) ++mixed;
        }
    });
    first.join();
    second.join();
    stop = true;
    reader.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(mixed, 0);
}

TEST(AtomicFile, ReadTellsMissingUnreadableAndReadApart) {
    Testing::TestWorld world;
    const std::string dir = world.DataPath();
    ASSERT_TRUE(AtomicFile::Write(dir + "/file", "bytes"));
    EXPECT_EQ(AtomicFile::Read(dir + "/file").status, AtomicFile::Status::Read);
    EXPECT_EQ(*AtomicFile::Read(dir + "/file"), "bytes");
    EXPECT_EQ(AtomicFile::Read(dir + "/none").status, AtomicFile::Status::Missing);
    ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0644), 0);
    auto pipe = AtomicFile::Read(dir + "/pipe");  // at once: a pipe is never waited on
    EXPECT_EQ(pipe.status, AtomicFile::Status::Unreadable);
    EXPECT_NE(pipe.error.find("not a regular file"), std::string::npos);
    EXPECT_EQ(AtomicFile::Read(dir).status, AtomicFile::Status::Unreadable);
    EXPECT_FALSE(AtomicFile::Read(dir));
}

// What killed writers leave beside their files goes when the folder is next locked; the names of
// writes under way in this process stay.
TEST(AtomicFile, LeftoversOfKilledWritersAreClearedWhenTheFolderIsLocked) {
    Testing::TestWorld world;
    std::filesystem::path folder = world.DataPath() + "/fresh";
    std::filesystem::create_directory(folder);
    const std::string others = (folder / "prefs.json.999999999-3.tmp").string();
    const std::string ours = (folder / ("prefs.json." + std::to_string(::getpid()) + "-7.tmp")).string();
    const std::string player = (folder / "notes.tmp").string();  // not a name the writers make
    for (const auto& path : {others, ours, player}) std::ofstream(path) << "x";
    ASSERT_EQ(DataFolderLock::Acquire(folder.string()), DataFolderLock::Result::Held);
    EXPECT_FALSE(std::filesystem::exists(others));
    EXPECT_TRUE(std::filesystem::exists(ours));
    EXPECT_TRUE(std::filesystem::exists(player));
    EXPECT_EQ(DataFolderLock::Acquire(folder.string() + "/."), DataFolderLock::Result::Held)
        << "the same folder by another name";
}
