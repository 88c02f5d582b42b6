// The preferences against what a phone's disk and a second instance can do to them: files that cannot
// be read, a full disk or an I/O error at each step of a save, a pause before the process is killed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <sstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/application.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/data_folder_lock.h"
#include "engine/platform/file_faults.h"
#include "engine/platform/player_prefs.h"
#include "engine/testing/test_world.h"

using namespace Engine;
using detail::FileStep;
namespace fs = std::filesystem;

namespace {

// The seam's hook for the scope of one case.
struct Faults {
    explicit Faults(detail::FileFaultHook hook) { detail::SetFileFaultHook(std::move(hook)); }
    ~Faults() { detail::SetFileFaultHook(nullptr); }
};

bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The bytes on disk, read past the seam; "<none>" when there is no regular file.
std::string OnDisk(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) return "<none>";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A hook failing one step for files whose path ends with `tail`.
detail::FileFaultHook Failing(FileStep step, std::string tail, int error) {
    return [=](FileStep s, const std::string& path) { return s == step && EndsWith(path, tail) ? error : 0; };
}

std::string FilePath() {
    return PlayerPrefs::FilePath();
}
std::string JournalPath() {
    return PlayerPrefs::FilePath() + ".journal";
}

}  // namespace

// What a start reads when a file is there but cannot be read, or is damaged: an unreadable file (or
// journal) is left byte for byte and nothing is saved over it for the run; a damaged one is kept aside.
TEST(PlayerPrefsFaults, ReadFaultsNeverLeadToASaveOverThePlayersValues) {
    enum class Journal { None, Whole, Damaged };
    using Maker = std::function<void(const std::string& file, const std::string& journal)>;
    struct Case {
        const char* what;
        Journal journal;             // besides the file holding level 4; a whole journal holds level 5
        Maker make;                  // puts the fault in place on disk
        detail::FileFaultHook hook;  // or injects it
        int level;                   // read at this start (-1: no value)
        bool saves;                  // whether this run may save
        LogLevel logLevel;
        const char* log;
        bool keptAside;              // the file's bytes moved to "prefs.json.bad"
        int nextLevel;               // read at the next start, an injected fault gone
    };
    auto fifo = [](const std::string& path) {
        fs::remove(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    };
    auto folder = [](const std::string& path) {
        fs::remove(path);
        fs::create_directory(path);
    };
    auto damaged = [](std::string bytes) {
        return [bytes](const std::string& file, const std::string&) {
            std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        };
    };
    const Maker atFile = nullptr;
    std::vector<Case> cases = {
        {"EIO reading the file", Journal::None, atFile, Failing(FileStep::Read, "prefs.json", EIO), -1, false,
         LogLevel::Error, "Input/output error", false, 4},
        {"EACCES opening the file", Journal::None, atFile, Failing(FileStep::Open, "prefs.json", EACCES), -1,
         false, LogLevel::Error, "Permission denied", false, 4},
        {"a pipe at the file", Journal::None, [&](auto& file, auto&) { fifo(file); }, nullptr, -1, false,
         LogLevel::Error, "not a regular file", false, -1},
        {"a folder at the file", Journal::None, [&](auto& file, auto&) { folder(file); }, nullptr, -1, false,
         LogLevel::Error, "not a regular file", false, -1},
        {"a damaged file", Journal::None, damaged("{\"level\": {\"t\": \"i\", \"v\""), nullptr, -1, true,
         LogLevel::Warning, "damaged", true, -1},
        {"an empty file", Journal::None, damaged(""), nullptr, -1, true, LogLevel::Warning, "damaged", true, -1},
        {"EIO reading the journal", Journal::Whole, nullptr, Failing(FileStep::Read, ".journal", EIO), 4, false,
         LogLevel::Error, "Input/output error", false, 5},
        {"EACCES opening the journal", Journal::Whole, nullptr, Failing(FileStep::Open, ".journal", EACCES), 4,
         false, LogLevel::Error, "Permission denied", false, 5},
        {"a pipe at the journal", Journal::None, [&](auto&, auto& journal) { fifo(journal); }, nullptr, 4, false,
         LogLevel::Error, "not a regular file", false, 4},
        {"a folder at the journal", Journal::None, [&](auto&, auto& journal) { folder(journal); }, nullptr, 4,
         false, LogLevel::Error, "not a regular file", false, 4},
        {"a damaged journal", Journal::Damaged, nullptr, nullptr, 4, true, LogLevel::Warning, "cut short", false,
         4},
        {"a whole journal", Journal::Whole, nullptr, nullptr, 5, true, LogLevel::Info, "", false, 5},
    };
    // A real unreadable file cannot be had as root, who reads every file.
    const bool root = ::geteuid() == 0;
    if (!root)
        cases.push_back({"an unreadable file", Journal::None,
                         [](auto& file, auto&) { fs::permissions(file, fs::perms::none); }, nullptr, -1, false,
                         LogLevel::Error, "Permission denied", false, 4});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Testing::TestWorld world;
        const std::string file = FilePath(), journal = JournalPath();
        PlayerPrefs::SetInt("level", 4);
        ASSERT_TRUE(PlayerPrefs::Save());
        ASSERT_TRUE(PlayerPrefs::Flush());
        if (c.journal != Journal::None) {
            // A real journal: the save of level 5 whose file could not be rewritten.
            Faults noRewrite(Failing(FileStep::Create, "prefs.json", ENOSPC));
            PlayerPrefs::SetInt("level", 5);
            ASSERT_TRUE(PlayerPrefs::Save());
            ASSERT_FALSE(PlayerPrefs::Flush());
        }
        PlayerPrefs::Reload();  // a new start: the files are read at the next use
        if (c.journal == Journal::Damaged) {
            std::string cut = OnDisk(journal);
            cut.resize(cut.size() - 3);
            std::ofstream(journal, std::ios::binary | std::ios::trunc) << cut;
        }
        if (c.make) c.make(file, journal);
        const std::string fileBefore = OnDisk(file), journalBefore = OnDisk(journal);
        world.Log().Clear();
        {
            Faults faults(c.hook);
            const auto started = std::chrono::steady_clock::now();
            EXPECT_EQ(PlayerPrefs::GetInt("level", -1), c.level);
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << "never waits";
            if (*c.log) {
                EXPECT_TRUE(world.Log().Contains(c.logLevel, c.log)) << c.log;
            }
            EXPECT_EQ(world.Log().Count("are left as they are"), c.saves ? 0u : 1u) << "one clear line";

            PlayerPrefs::SetInt("new", 1);
            EXPECT_EQ(PlayerPrefs::Save(), c.saves);
            EXPECT_EQ(PlayerPrefs::Flush(), c.saves);
            if (!c.saves) {
                EXPECT_EQ(OnDisk(file), fileBefore) << "nothing is saved over an unreadable file";
                EXPECT_EQ(OnDisk(journal), journalBefore);
                EXPECT_EQ(world.Log().Count("could not be saved"), 0u) << "said once, at the start";
            } else {
                EXPECT_FALSE(fs::exists(journal));
            }
        }
        if (c.keptAside) {
            EXPECT_EQ(OnDisk(file + ".bad"), fileBefore) << "the damaged bytes are kept";
        }
        if (!root && fs::exists(file)) fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);

        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetInt("level", -1), c.nextLevel);
        EXPECT_EQ(PlayerPrefs::HasKey("new"), c.saves);
    }
}

// A full disk or an I/O error at each step of a save: a save reports whether its journal is in place,
// Flush() whether the values are on disk, and the next start reads the newest values a save returned
// true for, never less.
TEST(PlayerPrefsFaults, WriteFaultsAtEachStepLoseNoAcknowledgedSave) {
    struct Case {
        const char* what;
        std::function<detail::FileFaultHook()> hook;
        bool firstSaved, secondSaved;  // level 2, then level 3 with a larger value
        int nextLevel;
    };
    auto always = [](FileStep step, const char* tail, int error) {
        return [=] { return Failing(step, tail, error); };
    };
    const std::vector<Case> cases = {
        {"ENOSPC creating the journal", always(FileStep::Create, ".journal", ENOSPC), false, false, 1},
        {"ENOSPC writing the journal", always(FileStep::Write, ".journal", ENOSPC), false, false, 1},
        {"ENOSPC renaming the journal", always(FileStep::Rename, ".journal", ENOSPC), false, false, 1},
        {"ENOSPC creating the file", always(FileStep::Create, "prefs.json", ENOSPC), true, true, 3},
        {"ENOSPC writing the file", always(FileStep::Write, "prefs.json", ENOSPC), true, true, 3},
        {"ENOSPC flushing the file", always(FileStep::Sync, "prefs.json", ENOSPC), true, true, 3},
        {"EIO flushing the file", always(FileStep::Sync, "prefs.json", EIO), true, true, 3},
        {"ENOSPC renaming the file", always(FileStep::Rename, "prefs.json", ENOSPC), true, true, 3},
        {"EIO renaming the file", always(FileStep::Rename, "prefs.json", EIO), true, true, 3},
        {"EIO flushing the folder", always(FileStep::SyncFolder, "", EIO), true, true, 3},
        // The disk fills: the file cannot be rewritten, then the next, larger journal does not fit.
        {"the next, larger save on a full disk",
         [] {
             auto journals = std::make_shared<std::atomic<int>>(0);
             return [journals](FileStep step, const std::string& path) {
                 if (step == FileStep::Write && EndsWith(path, "prefs.json")) return ENOSPC;
                 if (step == FileStep::Write && EndsWith(path, ".journal") && journals->fetch_add(1) > 0)
                     return ENOSPC;
                 return 0;
             };
         },
         true, false, 2},
    };
    const std::string larger(64 * 1024, 'p');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Testing::TestWorld world;
        PlayerPrefs::SetInt("level", 1);
        ASSERT_TRUE(PlayerPrefs::Save());
        ASSERT_TRUE(PlayerPrefs::Flush());
        {
            Faults faults(c.hook());
            PlayerPrefs::SetInt("level", 2);
            EXPECT_EQ(PlayerPrefs::Save(), c.firstSaved);
            PlayerPrefs::SetInt("level", 3);
            PlayerPrefs::SetString("padding", larger);
            EXPECT_EQ(PlayerPrefs::Save(), c.secondSaved);
            EXPECT_FALSE(PlayerPrefs::Flush()) << "the values are not on disk";
            const std::size_t said = world.Log().Count("could not be saved");
            EXPECT_GE(said, 1u);
            // Every frame's save fails alike on a full disk: said once.
            EXPECT_EQ(PlayerPrefs::Save(), c.secondSaved);
            EXPECT_FALSE(PlayerPrefs::Flush()) << "and still are not";
            EXPECT_TRUE(PlayerPrefs::IsDirty());
            EXPECT_EQ(world.Log().Count("could not be saved"), said);
        }
        // Nothing half-written is left beside the files (the journal's spare is kept on purpose).
        const std::string spare = AtomicFile::SpareName(JournalPath());
        for (auto& entry : fs::directory_iterator(world.DataPath())) {
            if (entry.path() != spare) {
                EXPECT_FALSE(EndsWith(entry.path().string(), ".tmp")) << entry.path();
            }
        }

        // A start after the process died here.
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetInt("level"), c.nextLevel);
        EXPECT_EQ(PlayerPrefs::HasKey("padding"), c.nextLevel == 3);

        // Room again: the next save brings the values of this run to disk.
        PlayerPrefs::SetInt("level", 4);
        EXPECT_TRUE(PlayerPrefs::Save());
        EXPECT_TRUE(PlayerPrefs::Flush());
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetInt("level"), 4);
        EXPECT_FALSE(fs::exists(JournalPath()));
    }
}

// Saves faster than the disk: the game thread never waits for a flush, the newest values win, and a
// rewrite of older values never drops the journal of newer ones.
TEST(PlayerPrefsFaults, SavesFasterThanTheDiskAreCoalesced) {
    Testing::TestWorld world;
    PlayerPrefs::SetInt("counter", 0);
    ASSERT_TRUE(PlayerPrefs::Save());
    ASSERT_TRUE(PlayerPrefs::Flush());
    std::atomic<int> rewrites{0}, withoutJournal{0};
    const std::string journal = JournalPath();
    Faults slowDisk([&](FileStep step, const std::string& path) {
        if (step == FileStep::Sync && EndsWith(path, "prefs.json")) {
            ++rewrites;
            // The rewrite in hand always has its own journal, or a newer one, in place.
            if (!fs::exists(journal)) ++withoutJournal;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    });
    // Each rewrite takes 100 ms: a save that waited for the one before would take that long.
    std::vector<double> took;
    for (int i = 1; i <= 40; ++i) {
        PlayerPrefs::SetInt("counter", i);
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(PlayerPrefs::Save());
        took.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::sort(took.begin(), took.end());
    EXPECT_LT(took[took.size() / 2], 10.0) << "the median save waited for the disk";
    EXPECT_LT(std::accumulate(took.begin(), took.end(), 0.0), 1000.0) << "saves waited for the disk";
    EXPECT_TRUE(PlayerPrefs::Flush());
    EXPECT_LE(rewrites.load(), 6) << "saves in between are coalesced";
    EXPECT_EQ(withoutJournal.load(), 0);
    EXPECT_FALSE(fs::exists(journal));
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("counter"), 40);
}

// A rewrite dropping its journal just as a newer save puts its own in place: the newer journal stays
// until its own values are in the file.
TEST(PlayerPrefsFaults, ARewriteNeverDropsTheJournalOfANewerSave) {
    Testing::TestWorld world;
    const std::string journal = JournalPath();
    std::atomic<int> phase{0};
    Faults faults([&](FileStep step, const std::string& path) {
        // The journal goes by a removal, or by a rename to the spare the next one is written over.
        const bool drop = (step == FileStep::Remove && EndsWith(path, ".journal")) ||
                          (step == FileStep::Rename && path == AtomicFile::SpareName(journal));
        if (drop && phase == 0) {
            phase = 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        } else if (step == FileStep::Create && EndsWith(path, "prefs.json") && phase == 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the newer rewrite waits
        }
        return 0;
    });
    PlayerPrefs::SetInt("counter", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    while (phase == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    PlayerPrefs::SetInt("counter", 2);
    ASSERT_TRUE(PlayerPrefs::Save());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // past the older rewrite's drop
    EXPECT_TRUE(fs::exists(journal)) << "the journal of a save that returned true was dropped";
    EXPECT_TRUE(PlayerPrefs::Flush());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("counter"), 2);
}

// Sent to the background, a phone app may be killed or lose power: when the pause notice returns, the
// values are on disk, not only in the system. Waiting has a bound, and passing it is said.
TEST(PlayerPrefsFaults, APauseReturnsWithTheValuesOnDisk) {
    Testing::TestWorld world;
    PlayerPrefs::SetInt("level", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    ASSERT_TRUE(PlayerPrefs::Flush());
    std::atomic<int> flushed{0};
    std::atomic<int> stallMs{300};
    Faults slowDisk([&](FileStep step, const std::string& path) {
        if (step == FileStep::Sync && EndsWith(path, "prefs.json")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(stallMs.load()));
            ++flushed;
        }
        return 0;
    });
    PlayerPrefs::SetInt("level", 2);  // not saved yet: the pause saves it
    Application::NotifyPause(true);
    EXPECT_EQ(flushed.load(), 1);
    EXPECT_EQ(nlohmann::json::parse(OnDisk(FilePath()))["level"]["v"], 2);
    EXPECT_FALSE(fs::exists(JournalPath()));
    // A save while paused (the analytics park an event) is written behind as ever.
    PlayerPrefs::SetInt("level", 3);
    EXPECT_TRUE(PlayerPrefs::Save());
    Application::NotifyPause(false);
    EXPECT_TRUE(PlayerPrefs::Flush());
    EXPECT_EQ(nlohmann::json::parse(OnDisk(FilePath()))["level"]["v"], 3);

    // A disk slower than the bound: the wait ends, says so, and the write goes on.
    stallMs = 600;
    PlayerPrefs::SetInt("level", 4);
    ASSERT_TRUE(PlayerPrefs::Save());
    world.Log().Clear();
    EXPECT_FALSE(PlayerPrefs::Flush(std::chrono::milliseconds(50)));
    EXPECT_TRUE(world.Log().Contains(LogLevel::Warning, "not on disk within 50 ms"));
    EXPECT_TRUE(PlayerPrefs::Flush());
    EXPECT_EQ(nlohmann::json::parse(OnDisk(FilePath()))["level"]["v"], 4);
}

// The second instance: started by the test below in a process of its own on the first one's folder.
TEST(PlayerPrefsSecondInstance, DISABLED_RunsWithoutSaving) {
    const char* folder = std::getenv("TABLEWISE_TEST_FIRST_INSTANCE");
    if (!folder) GTEST_SKIP() << "started by ASecondInstanceIsRefusedAndLosesNothing";
    Testing::TestWorld world;
    Application::SetPersistentDataPath(folder);
    EXPECT_EQ(DataFolderLock::Acquire(folder), DataFolderLock::Result::InUse);
    EXPECT_GE(PlayerPrefs::GetInt("counter", -1), 0) << "it reads the first one's values";
    EXPECT_EQ(world.Log().Count("in use by another instance"), 1u);
    for (int i = 0; i < 200; ++i) {
        PlayerPrefs::SetInt("counter", -1000 - i);
        PlayerPrefs::SetString("second", std::string(5000, 's'));
        EXPECT_FALSE(PlayerPrefs::Save());
    }
    EXPECT_FALSE(PlayerPrefs::Flush());
    Application::SetPersistentDataPath(world.DataPath());
}

TEST(PlayerPrefsFaults, ASecondInstanceIsRefusedAndLosesNothing) {
    Testing::TestWorld world;
    PlayerPrefs::SetInt("counter", 0);
    PlayerPrefs::SetString("padding", std::string(20000, 'x'));
    ASSERT_TRUE(PlayerPrefs::Save());
    ASSERT_TRUE(PlayerPrefs::Flush());  // no save in hand across the fork

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("TABLEWISE_TEST_FIRST_INSTANCE", world.DataPath().c_str(), 1);
        std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
        (void)quiet;
        ::execl("/proc/self/exe", "tests_engine", "--gtest_also_run_disabled_tests",
                "--gtest_filter=PlayerPrefsSecondInstance.DISABLED_RunsWithoutSaving", nullptr);
        ::_exit(127);
    }
    // Both write at once, as two programs on one folder would.
    int status = -1, counter = 0;
    for (;;) {
        PlayerPrefs::SetInt("counter", ++counter);
        ASSERT_TRUE(PlayerPrefs::Save());
        if (waitpid(child, &status, WNOHANG) == child) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the second instance's own checks";
    ASSERT_TRUE(PlayerPrefs::Flush());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("counter"), counter);
    EXPECT_EQ(PlayerPrefs::GetString("padding").size(), 20000u);
    EXPECT_FALSE(PlayerPrefs::HasKey("second"));
    EXPECT_FALSE(world.Log().Contains(LogLevel::Warning, "damaged"));
}
