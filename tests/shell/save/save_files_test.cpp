/*
 * Checks how the settings and the customer count are kept in memory and in their two save files. A
 * typical test opens a TestWorld for the data folder and the log, plants bytes with WriteFile,
 * calls Init to load them, changes values through the static setters and compares the file with
 * what EncodeRecord gives. Settings and PlayerController are reached through static functions, so
 * a second Init in the same process stands for a restart. Starts that could hang, or that need
 * fewer descriptors or rights, run in a forked child, which reports through its exit code. The
 * last groups cover the level index, the random customer range, the folder reset and the JSON
 * form.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/application.h"
#include "engine/platform/player_prefs.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "shell/config/game_config.h"
#include "shell/save/player_controller.h"
#include "shell/save/save_manager.h"
#include "shell/save/save_records.h"
#include "shell/save/settings.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Engine::LogLevel;
using Tablewise::PlayerController;
using Tablewise::PlayerData;
using Tablewise::SaveManager;
using Tablewise::Settings;
using Tablewise::SettingsData;

// Start of the message logged for a file that exists but cannot be used. The tests count it to
// tell that case (one warning) from a missing file (none).
constexpr const char* kWarning = "[SaveManager] Read file exception: ";

// A file that cannot be opened gives an empty vector, the same as an empty file. Tests that care
// about the difference ask std::filesystem::exists instead.
Bytes FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole content and reports no error, so a failed write shows up only in the checks
// that follow it.
void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An empty level list and an empty game configuration, so that no shipped asset leaks into a test.
void UseEmptyConfiguration() {
    Engine::Resources::SetJson("LevelsConfig/SceneLoader", {{"_modesSequence", nlohmann::json::array()}});
    Engine::Resources::SetJson("Config/GameConfig", nlohmann::json::object());
}

// Init itself must create each file, without waiting for a first change. Comparing whole files
// with EncodeRecord pins both the default values and the encoding.
TEST(SaveFilesTest, FirstStartWritesTheNewPlayerFiles) {
    Engine::Testing::TestWorld world;
    EXPECT_FALSE(std::filesystem::exists(Settings::Path()));
    Settings::Init();
    EXPECT_EQ(FileBytes(Settings::Path()), Tablewise::EncodeRecord(SettingsData{true, 0, 0}));
    PlayerController::Init();
    EXPECT_EQ(FileBytes(PlayerController::Path()), Tablewise::EncodeRecord(PlayerData{0}));
    EXPECT_EQ(Settings::Path(), world.DataPath() + "/SaveData.byte");
    EXPECT_EQ(PlayerController::Path(), world.DataPath() + "/PlayerData.byte");
    EXPECT_EQ(world.Log().Count(kWarning), 0u);  // a missing file is not a failure
}

// The values are picked to need more than one byte: 300 does not fit in 8 bits and 70000 does not
// fit in 16, so an encoding that dropped high bytes would fail here.
TEST(SaveFilesTest, ChangesAreWrittenAtOnceAndSurviveARestart) {
    Engine::Testing::TestWorld world;
    UseEmptyConfiguration();
    Settings::Init();
    Settings::SetIsVibrationOn(false);
    Settings::SetCurrentLevelNumber(300);
    Settings::SetLastMaxOptionNumber(3);
    PlayerController::SetCountCustomers(70000);
    EXPECT_EQ(FileBytes(Settings::Path()), Tablewise::EncodeRecord(SettingsData{false, 300, 3}));
    EXPECT_EQ(FileBytes(PlayerController::Path()), Tablewise::EncodeRecord(PlayerData{70000}));

    Settings::Init();  // a new run reads the files again
    PlayerController::Init();
    EXPECT_FALSE(Settings::IsVibrationOn());
    EXPECT_EQ(Settings::CurrentLevelNumber(), 300);
    EXPECT_EQ(Settings::LastMaxOptionNumber(), 3);
    EXPECT_EQ(PlayerController::CountCustomers(), 70000);
}

// Both files are deleted after Init, so any write would make them reappear. The four setters then
// receive the values that a new player already has, and neither a file nor an event may result.
TEST(SaveFilesTest, SettingAValueItAlreadyHasWritesNothing) {
    Engine::Testing::TestWorld world;
    Settings::Init();
    PlayerController::Init();
    std::filesystem::remove(Settings::Path());
    std::filesystem::remove(PlayerController::Path());
    int changes = 0;
    PlayerController::CustomersChanged += [&](int) { ++changes; };

    Settings::SetIsVibrationOn(true);
    Settings::SetCurrentLevelNumber(0);
    Settings::SetLastMaxOptionNumber(0);
    PlayerController::SetCountCustomers(0);
    EXPECT_FALSE(std::filesystem::exists(Settings::Path()));
    EXPECT_FALSE(std::filesystem::exists(PlayerController::Path()));
    EXPECT_EQ(changes, 0);

    // The counter-check: a real change does bring the file back, which shows that the missing
    // files above came from the unchanged values and not from saving being off.
    Settings::SetCurrentLevelNumber(1);
    EXPECT_TRUE(std::filesystem::exists(Settings::Path()));
}

// One damaged file content; the name goes into the failure trace, since the loops run many cases
// through the same assertions.
struct Damage {
    std::string name;
    Bytes bytes;
};

// Damaged or foreign contents of the settings file, each of which must read as unreadable.
std::vector<Damage> DamagedSettingsFiles() {
    // The record differs from the defaults in each member, so a reader that let part of a damaged
    // file through would be caught by the default checks.
    const Bytes good = Tablewise::EncodeRecord(SettingsData{false, 41, 2});
    const Bytes player = Tablewise::EncodeRecord(PlayerData{41});
    std::vector<Damage> cases;
    // Covers each proper prefix, starting with length 0: an existing but empty file counts as
    // damaged, unlike a missing one.
    for (std::size_t length = 0; length < good.size(); ++length)
        cases.push_back(
            {"truncated to " + std::to_string(length), Bytes(good.begin(), good.begin() + length)});
    // A well-formed record of the wrong class, so the reader has to check what the record is and
    // not just whether it parses.
    cases.push_back({"the player record", player});
    Bytes renamed = good;
    // The -1 leaves out the literal's terminating null, which is not expected in the file next to
    // the name. Changing one letter keeps the length the same, so nothing but the name is wrong.
    auto at = std::search(renamed.begin(), renamed.end(), std::begin("Settings"), std::end("Settings") - 1);
    *at = 'Z';
    cases.push_back({"another class name", renamed});
    Bytes member = good;
    at =
        std::search(member.begin(), member.end(), std::begin("IsVibrationOn"), std::end("IsVibrationOn") - 1);
    *at = 'W';
    cases.push_back({"another member name", member});
    // The member type list follows the last member name: Boolean, Int32, Int32 -> Int32, Int32, Int32.
    Bytes type = good;
    const std::string last = "LastMaxOptionNumber";
    at = std::search(type.begin(), type.end(), last.begin(), last.end()) +
         static_cast<std::ptrdiff_t>(last.size());
    // Index 3 is the Boolean entry of the list and 0x08 the code of Int32. The record keeps its
    // size, so the mismatch can be noticed only by comparing the member types.
    at[3] = 0x08;
    cases.push_back({"another member type", type});
    Bytes huge = good;
    at = std::search(huge.begin(), huge.end(), std::begin("Tablewise.SettingsData"),
                     std::end("Tablewise.SettingsData") - 1);
    // The class name's length prefix, turned into a five-byte length far past the end.
    Bytes hugeLength(huge.begin(), at - 1);
    // Each byte carries seven bits, lowest first: four times 0xFF gives 28 one bits and 0x07 adds
    // three more, so the length reads as 0x7FFFFFFF, or 2147483647. The real name has 22
    // characters, and its one-byte prefix was left out by stopping at `at - 1`.
    for (std::uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF, 0x07}) hugeLength.push_back(b);
    hugeLength.insert(hugeLength.end(), at, huge.end());
    cases.push_back({"a huge length", hugeLength});
    Bytes trailing = good;
    // The record before this byte is complete and valid, so the reader must also insist that the
    // file ends where the record ends.
    trailing.push_back(0x00);
    cases.push_back({"a trailing byte", trailing});
    cases.push_back({"text", Bytes{'{', '}'}});
    // 1 << 20 is 1048576 bytes, sixteen times the 64 KiB cap that TheSizeCapLiesAt64KiB pins down.
    cases.push_back({"far too large", Bytes(1 << 20, 0x00)});
    return cases;
}

TEST(SaveFilesTest, DamagedSettingsFilesAreReplacedByTheDefaults) {
    for (const Damage& damage : DamagedSettingsFiles()) {
        SCOPED_TRACE(damage.name);
        // A new world for each case keeps the log count at one and leaves the \".bad\" name free;
        // in a shared folder the second case would land under \".bad.1\".
        Engine::Testing::TestWorld world;
        WriteFile(Settings::Path(), damage.bytes);
        Settings::Init();
        EXPECT_EQ(world.Log().Count(kWarning), 1u);
        EXPECT_TRUE(world.Log().Contains(LogLevel::Warning, kWarning));
        EXPECT_TRUE(Settings::IsVibrationOn());
        EXPECT_EQ(Settings::CurrentLevelNumber(), 0);
        EXPECT_EQ(Settings::LastMaxOptionNumber(), 0);
        EXPECT_EQ(FileBytes(Settings::Path()), Tablewise::EncodeRecord(SettingsData{}));
        EXPECT_EQ(FileBytes(Settings::Path() + ".bad"), damage.bytes) << "the damaged bytes are kept aside";
    }
}

TEST(SaveFilesTest, DamagedPlayerFilesStartFromNoCustomers) {
    const Bytes good = Tablewise::EncodeRecord(PlayerData{1234});
    std::vector<Damage> cases;
    for (std::size_t length = 0; length < good.size(); ++length)
        cases.push_back(
            {"truncated to " + std::to_string(length), Bytes(good.begin(), good.begin() + length)});
    cases.push_back({"the settings record", Tablewise::EncodeRecord(SettingsData{})});
    Bytes trailing = good;
    // Extra bytes after a complete record must fail the read even though the count in front of
    // them could be decoded.
    trailing.insert(trailing.end(), {0x0B, 0x0B});
    cases.push_back({"trailing records", trailing});
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.name);
        Engine::Testing::TestWorld world;
        UseEmptyConfiguration();
        WriteFile(PlayerController::Path(), damage.bytes);
        PlayerController::Init();
        EXPECT_EQ(world.Log().Count(kWarning), 1u);
        EXPECT_EQ(PlayerController::CountCustomers(), 0);
        EXPECT_EQ(FileBytes(PlayerController::Path()), Tablewise::EncodeRecord(PlayerData{}));
        EXPECT_EQ(FileBytes(PlayerController::Path() + ".bad"), damage.bytes);
    }
}

// The names are tried in order: \".bad\" first, then \".bad.1\" and so on up to \".bad.99\". An
// earlier damaged file is therefore not overwritten by a later one.
TEST(SaveFilesTest, EachDamagedFileIsKeptUnderAFreeName) {
    Engine::Testing::TestWorld world;
    const Bytes first{0x00, 0x01};
    const Bytes second{0x00, 0x02};
    WriteFile(Settings::Path(), first);
    Settings::Init();
    WriteFile(Settings::Path(), second);
    Settings::Init();
    EXPECT_EQ(FileBytes(Settings::Path() + ".bad"), first);
    EXPECT_EQ(FileBytes(Settings::Path() + ".bad.1"), second);
    EXPECT_EQ(FileBytes(Settings::Path()), Tablewise::EncodeRecord(SettingsData{}));

    // With no free name left the damaged file is not destroyed: nothing is saved over it.
    for (int n = 2; n < 100; ++n) WriteFile(Settings::Path() + ".bad." + std::to_string(n), Bytes{});
    // With the names 2 to 99 filled by empty files, this third damaged file has nowhere to go.
    // Init then has to stop saving for the run, so the level set to 1 below stays in memory and
    // the file keeps its bytes.
    WriteFile(Settings::Path(), first);
    Settings::Init();
    Settings::SetCurrentLevelNumber(1);
    EXPECT_EQ(FileBytes(Settings::Path()), first);
    EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "could not be moved aside"));
}

TEST(SaveFilesTest, TheSizeCapLiesAt64KiB) {
    Engine::Testing::TestWorld world;
    // Zero bytes are no valid record, so both sizes are refused with one warning; only the reason
    // differs. 65536 bytes get past the size check and fail on their content, while 65537 are
    // refused for their size.
    for (std::size_t size : {std::size_t{64 * 1024}, std::size_t{64 * 1024 + 1}}) {
        world.Log().Clear();
        WriteFile(Settings::Path(), Bytes(size, 0x00));
        EXPECT_FALSE(SaveManager::Read<SettingsData>(Settings::Path()).has_value());
        EXPECT_EQ(world.Log().Count("too large for a save file"), size > 64 * 1024 ? 1u : 0u) << size;
        EXPECT_EQ(world.Log().Count(kWarning), 1u) << size;
    }
}

// Runs `body` in a forked child and gives its exit code; -1 when the child did not exit by itself
// (it crashed, or hung and was stopped by the alarm). The child leaves with _exit, so the parent's
// test world and files are not torn down by it.
int RunInChild(const std::function<int()>& body, unsigned timeoutSeconds = 20) {
    // Results are told apart by value: -2 means that fork failed, -1 that a signal ended the
    // child, and anything else is what the body returned. Only the low eight bits of an exit
    // status reach the parent, so bodies must return 0 to 255.
    pid_t child = fork();
    if (child < 0) return -2;
    if (child == 0) {
        // SIGALRM ends a process by default, so a body that blocks forever is turned into a -1 and
        // the waitpid below does not wait without end.
        alarm(timeoutSeconds);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Used both as user id and as group id when a root child gives up its rights.
constexpr uid_t kNobody = 65534;

// Both files hold a long-played game; the level and the count of a new player differ from them.
void WritePlayedFiles() {
    WriteFile(Settings::Path(), Tablewise::EncodeRecord(SettingsData{false, 300, 4}));
    WriteFile(PlayerController::Path(), Tablewise::EncodeRecord(PlayerData{5000}));
}

// Start-up with both files unreadable, then a won level: the files keep the played game.
TEST(SaveFilesTest, FilesThatCannotBeReadAtStartAreNeverSavedOver) {
    // The steps run in the order prepare, fork, makeUnreadable, start, undo. The reason is the
    // text that the log must hold once for each of the two files.
    struct Case {
        std::string name;
        std::function<void()> prepare;         // in the parent
        std::function<bool()> makeUnreadable;  // in the child, before the start; false: cannot be done
        std::function<void()> undo;            // in the child, after the start
        std::string reason;
    };
    // Filled in the child's copy of the memory, so the parent's vector stays empty and the
    // parent's own descriptors are not touched.
    std::vector<int> held;
    const std::vector<Case> cases{
        {"no descriptor free", [] {},
         [&held] {
             // Lowers only the soft limit, then duplicates stderr until dup fails. EMFILE confirms
             // that the table is full; any other error means the situation could not be set up,
             // and the child leaves with 90. The limit ends with the child.
             rlimit limit{};
             getrlimit(RLIMIT_NOFILE, &limit);
             limit.rlim_cur = 64;
             if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
             for (int fd; (fd = dup(2)) >= 0;) held.push_back(fd);
             return errno == EMFILE;
         },
         [&held] {
             // Frees the descriptors before the later changes, so that saving would be possible
             // again. If the files still stay as they were, it is because Init decided so.
             for (int fd : held) close(fd);
         },
         "Too many open files"},
        {"no read access",
         [] {
             // Root reads any file, so a root child drops to an ordinary user that owns the folder.
             for (const std::string& path : {Settings::Path(), PlayerController::Path()})
                 chmod(path.c_str(), 0);
             if (geteuid() == 0) {
                 for (const std::string& path :
                      {Engine::Application::PersistentDataPath(), Settings::Path(), PlayerController::Path()})
                     if (chown(path.c_str(), kNobody, kNobody) != 0) return;
             }
         },
         [] {
             if (geteuid() != 0) return true;
             // The order matters: the groups and the group id go first, because a process that has
             // already given up user id 0 may no longer change them.
             return setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
                    setresuid(kNobody, kNobody, kNobody) == 0;
         },
         [] {}, "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Testing::TestWorld world;
        UseEmptyConfiguration();
        WritePlayedFiles();
        c.prepare();
        // The exit codes name the step that failed: 90 the files could not be made unreadable, 91
        // the expected reason was not logged twice, 92 the notice that the file is left alone was
        // not logged twice, 93 the values in memory are not those of a new player.
        const int code = RunInChild([&] {
            // The sanitizers' type checks need a descriptor of their own the first time they meet a
            // type: run the same start once while descriptors are free, in a data folder that is a
            // file (its save files cannot be read either, and nothing is written there).
            const std::string dataPath = Engine::Application::PersistentDataPath();
            Engine::Application::SetPersistentDataPath(Settings::Path());
            Settings::Init();
            PlayerController::Init();
            Engine::Application::SetPersistentDataPath(dataPath);
            // Drops the messages of the trial start, which would otherwise be added to the counts
            // of two checked below.
            world.Log().Clear();
            if (!c.makeUnreadable()) return 90;
            Settings::Init();
            PlayerController::Init();
            c.undo();
            if (world.Log().Count(c.reason) != 2) return 91;
            if (world.Log().Count("is left as it is") != 2) return 92;
            if (Settings::CurrentLevelNumber() != 0 || PlayerController::CountCustomers() != 0) return 93;
            // The next win changes the values in memory only.
            Settings::SetCurrentLevelNumber(Settings::CurrentLevelNumber() + 1);
            // Like the level change before it, this would save in a normal run. Here it tests that
            // the customer file is held back too.
            PlayerController::AddRandomCustomers();
            return 0;
        });
        // Gives the access back before the parent reads the files; without it a parent that is not
        // root could not open them. It stands before the ASSERT so that a failing case leaves no
        // locked files behind.
        chmod(Settings::Path().c_str(), 0644);
        chmod(PlayerController::Path().c_str(), 0644);
        ASSERT_EQ(code, 0);
        EXPECT_EQ(FileBytes(Settings::Path()), Tablewise::EncodeRecord(SettingsData{false, 300, 4}));
        EXPECT_EQ(FileBytes(PlayerController::Path()), Tablewise::EncodeRecord(PlayerData{5000}));
        EXPECT_FALSE(std::filesystem::exists(Settings::Path() + ".bad"));
        // The next start reads the played game again.
        Settings::Init();
        EXPECT_EQ(Settings::CurrentLevelNumber(), 300);
    }
}

// Opening a pipe for reading normally blocks until a writer appears, and none ever does here. The
// start has to treat the pipe as unreadable and go on with level 0, or the ten-second alarm ends
// the child.
TEST(SaveFilesTest, APipeAtTheSavePathDoesNotHoldUpTheStart) {
    Engine::Testing::TestWorld world;
    ASSERT_EQ(mkfifo(Settings::Path().c_str(), 0644), 0);
    const int code = RunInChild(
        [&] {
            Settings::Init();
            if (world.Log().Count(kWarning) != 1) return 91;
            return Settings::CurrentLevelNumber() == 0 ? 0 : 92;
        },
        10);
    EXPECT_EQ(code, 0) << "-1: the start hung on the pipe";
}

TEST(SaveFilesTest, AFolderInPlaceOfTheFileIsUnreadableAndAFailedSaveKeepsTheValue) {
    Engine::Testing::TestWorld world;
    // The inner folder keeps the obstacle from being empty, so a plain remove or rename cannot
    // clear it out of the way.
    std::filesystem::create_directories(Settings::Path() + "/inside");
    Settings::Init();
    EXPECT_EQ(world.Log().Count(kWarning), 1u);
    EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "[SaveManager] Write file exception: "));

    world.Log().Clear();
    // A failed save must not throw into the caller or undo the change: the new level counts for
    // this run, with one error logged for the one attempt.
    EXPECT_NO_THROW(Settings::SetCurrentLevelNumber(5));
    EXPECT_EQ(Settings::CurrentLevelNumber(), 5);  // kept in memory for the rest of the run
    EXPECT_EQ(world.Log().Count("[SaveManager] Write file exception: "), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(Settings::Path()));

    // Once the obstacle is gone the next change is saved with everything kept so far.
    std::filesystem::remove_all(Settings::Path());
    Settings::SetLastMaxOptionNumber(2);
    // The level 5, whose own save failed, is written together with the new option number 2,
    // because a save writes the whole record and not just the changed member.
    EXPECT_EQ(FileBytes(Settings::Path()), Tablewise::EncodeRecord(SettingsData{true, 5, 2}));
}

TEST(SaveFilesTest, KilledWhileSavingLeavesAReadableFileWithTheOldOrTheNewValue) {
    Engine::Testing::TestWorld world;
    UseEmptyConfiguration();
    Settings::Init();
    PlayerController::Init();
    // A fixed seed makes the list of delays repeatable, though where in a save each kill lands
    // still depends on the machine.
    std::mt19937 rng(11);
    std::int32_t lastLevel = 0;
    std::int32_t lastCustomers = 0;
    int interrupted = 0;
    for (int round = 0; round < 300; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The level is saved before the customers, so the customers trail it by at most one.
            for (std::int32_t i = lastLevel + 1;; ++i) {
                // The loop has no end; the child leaves it only through the parent's SIGKILL,
                // which cannot be caught and so allows no cleanup in the middle of a save.
                Settings::SetCurrentLevelNumber(i);
                PlayerController::SetCountCustomers(i);
            }
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        world.Log().Clear();
        // Reads through SaveManager and not through Init, because Init would replace a damaged
        // file by the defaults and hide the damage this test looks for.
        auto settings = SaveManager::Read<SettingsData>(Settings::Path());
        auto player = SaveManager::Read<PlayerData>(PlayerController::Path());
        ASSERT_TRUE(settings.has_value()) << "round " << round;
        ASSERT_TRUE(player.has_value()) << "round " << round;
        ASSERT_EQ(world.Log().Count(kWarning), 0u);
        ASSERT_GE(settings->CurrentLevelNumber, lastLevel) << "round " << round;
        ASSERT_GE(player->CountCustomers, lastCustomers) << "round " << round;
        // Killed after saving level 8 but before saving 8 customers, the files hold 8 and 7, which
        // is allowed. A larger gap, or more customers than levels, would mean that a finished save
        // was lost or the order changed.
        ASSERT_TRUE(player->CountCustomers == settings->CurrentLevelNumber ||
                    player->CountCustomers == settings->CurrentLevelNumber - 1)
            << "round " << round << ": level " << settings->CurrentLevelNumber << ", customers "
            << player->CountCustomers;
        // The parent's view follows the files, and the next child goes on from there with both equal.
        Settings::Init();
        PlayerController::Init();
        if (settings->CurrentLevelNumber != player->CountCustomers) {
            ++interrupted;
            // Levels the two values before the next fork. If 8 and 7 were left standing, a child
            // killed right after saving level 9 would leave 9 and 7, and the check above would
            // fail without a real fault.
            PlayerController::SetCountCustomers(settings->CurrentLevelNumber);
        }
        lastLevel = settings->CurrentLevelNumber;
        lastCustomers = lastLevel;
    }
    EXPECT_GT(lastLevel, 0);
    // Only reported and not asserted, since no run can be sure that a kill falls between the two
    // saves.
    RecordProperty("InterruptedBetweenFiles", interrupted);
}

TEST(SaveFilesTest, LevelIndexStaysInsideTheList) {
    Engine::Testing::TestWorld world;
    nlohmann::json twelve = nlohmann::json::array();
    for (int i = 0; i < 12; ++i) twelve.push_back({{"Mode", i}, {"OptionIndex", 0}});
    Engine::Resources::SetJson("LevelsConfig/SceneLoader", {{"_modesSequence", twelve}});
    struct Case {
        std::int32_t number;
        std::int32_t index;
    };
    // The index is the remainder by 12, moved into 0 to 11 for negative numbers. 27 gives 3; -13
    // leaves -1, which becomes 11. The smallest int32 leaves -8 and becomes 4, and the largest
    // leaves 7.
    for (Case c : {Case{0, 0}, Case{11, 11}, Case{12, 0}, Case{27, 3}, Case{-1, 11}, Case{-12, 0},
                   Case{-13, 11}, Case{std::numeric_limits<std::int32_t>::min(), 4},
                   Case{std::numeric_limits<std::int32_t>::max(), 7}}) {
        Settings::SetCurrentLevelNumber(c.number);
        EXPECT_EQ(Settings::CurrentLevelIndex(), c.index) << "level " << c.number;
    }
}

// There is no length to divide by, so the number passes through unchanged, except that a negative
// one becomes 0.
TEST(SaveFilesTest, LevelIndexOfAnEmptyListIsTheLevelNumber) {
    Engine::Testing::TestWorld world;
    UseEmptyConfiguration();
    Settings::SetCurrentLevelNumber(27);
    EXPECT_EQ(Settings::CurrentLevelIndex(), 27);
    Settings::SetCurrentLevelNumber(-5);
    EXPECT_EQ(Settings::CurrentLevelIndex(), 0);
}

// Passing null gives a CustomerData entry without a range, which RangeEdgeCases uses to reach the
// built-in 3 to 10.
void UseCustomerRange(nlohmann::json range) {
    Engine::Resources::SetJson("Config/GameConfig", {{"_gameData", {{"CustomerData", std::move(range)}}}});
}

TEST(PlayerControllerTest, RandomCustomersCoverTheWholeInclusiveRange) {
    Engine::Testing::TestWorld world;
    UseCustomerRange({{"MinValue", 3}, {"MaxValue", 10}});
    PlayerController::Init();
    std::vector<int> seen(12, 0);
    std::vector<int> announced;
    PlayerController::CustomersChanged += [&](int count) { announced.push_back(count); };
    for (int i = 0; i < 400; ++i) {
        int before = PlayerController::CountCustomers();
        PlayerController::AddRandomCustomers();
        int added = PlayerController::CountCustomers() - before;
        ASSERT_GE(added, 3);
        ASSERT_LE(added, 10);
        // The two ASSERTs before this line keep the index within 3 to 10, inside the twelve slots.
        ++seen[static_cast<std::size_t>(added)];
    }
    for (int v = 3; v <= 10; ++v) EXPECT_GT(seen[static_cast<std::size_t>(v)], 0) << v;
    // The smallest step is 3, so each of the 400 calls really changes the count and must announce
    // it exactly once.
    EXPECT_EQ(announced.size(), 400u);
    EXPECT_EQ(announced.back(), PlayerController::CountCustomers());
    EXPECT_EQ(SaveManager::Read<PlayerData>(PlayerController::Path())->CountCustomers,
              PlayerController::CountCustomers());
}

TEST(PlayerControllerTest, RangeEdgeCases) {
    // low and high bound the amount added by one call. In the saturating case both hold the int32
    // maximum instead, as a mark that the final count itself is to be compared.
    struct Case {
        std::string name;
        nlohmann::json range;
        std::int32_t start;
        std::int32_t low;
        std::int32_t high;
    };
    const std::int32_t max = std::numeric_limits<std::int32_t>::max();
    for (const Case& c : std::vector<Case>{
             {"a single value", {{"MinValue", 5}, {"MaxValue", 5}}, 0, 5, 5},
             {"a reversed range", {{"MinValue", 10}, {"MaxValue", 3}}, 0, 3, 10},
             {"near the top the count saturates", {{"MinValue", 100}, {"MaxValue", 200}}, max - 50, max, max},
             {"no customer record: 3 to 10", nullptr, 0, 3, 10},
         }) {
        SCOPED_TRACE(c.name);
        Engine::Testing::TestWorld world;
        UseCustomerRange(c.range);
        PlayerController::Init();
        PlayerController::SetCountCustomers(c.start);
        for (int i = 0; i < 30; ++i) {
            PlayerController::SetCountCustomers(c.start);
            PlayerController::AddRandomCustomers();
            std::int64_t added = std::int64_t{PlayerController::CountCustomers()} - c.start;
            // From max - 50 even the smallest step of 100 would pass the maximum, so the count
            // stops there and only 50 are added. That lies below the configured range, hence the
            // separate check.
            if (c.low == c.high && c.low == max) {
                EXPECT_EQ(PlayerController::CountCustomers(), max);
            } else {
                EXPECT_GE(added, c.low);
                EXPECT_LE(added, c.high);
            }
        }
    }
}

TEST(PlayerControllerTest, TheRangeTakenAtInitStaysForTheRun) {
    Engine::Testing::TestWorld world;
    UseCustomerRange({{"MinValue", 5}, {"MaxValue", 5}});
    PlayerController::Init();
    // Changes the configuration after Init has taken its range: the next step must still add 5,
    // not 50.
    Tablewise::GameConfig::Instance().SetData(R"({"CustomerData": {"MinValue": 50, "MaxValue": 50}})");
    PlayerController::AddRandomCustomers();
    EXPECT_EQ(PlayerController::CountCustomers(), 5);
}

TEST(SettingsTest, ResetEmptiesTheDataFolderButKeepsTheLoadedValues) {
    Engine::Testing::TestWorld world;
    Settings::SetCurrentLevelNumber(9);
    PlayerController::SetCountCustomers(4);
    Engine::PlayerPrefs::SetInt("LinkShared", 1);
    Engine::PlayerPrefs::Save();
    // Files at two depths and nested folders, next to the save files and the preferences, make
    // sure that the reset goes down the whole tree while the data folder itself remains.
    std::filesystem::create_directories(world.DataPath() + "/a/b");
    WriteFile(world.DataPath() + "/a/b/deep.bin", Bytes{1, 2, 3});
    WriteFile(world.DataPath() + "/a/top.bin", Bytes{1});

    Settings::Reset();
    EXPECT_TRUE(std::filesystem::is_empty(world.DataPath()));
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("LinkShared"));
    EXPECT_EQ(Settings::CurrentLevelNumber(), 9);
    EXPECT_EQ(PlayerController::CountCustomers(), 4);

    Settings::SetIsVibrationOn(false);  // the next save writes the kept record back
    EXPECT_EQ(SaveManager::Read<SettingsData>(Settings::Path()), (SettingsData{false, 9, 0}));
}

TEST(SaveManagerTest, JsonFormRoundTripsAndReportsDamage) {
    Engine::Testing::TestWorld world;
    const std::string path = world.DataPath() + "/settings.json";
    EXPECT_FALSE(SaveManager::ReadJson<SettingsData>(path).has_value());
    EXPECT_EQ(world.Log().Count(kWarning), 0u);
    ASSERT_TRUE(SaveManager::SaveJson(path, SettingsData{false, 12, 1}));
    EXPECT_EQ(SaveManager::ReadJson<SettingsData>(path), (SettingsData{false, 12, 1}));
    // Four kinds of damage: a number beyond int32, a number where a boolean belongs, text that is
    // cut off, and valid JSON that is no object. Each must give no value and one warning, unlike
    // the missing file above, which gives no warning.
    for (std::string text : {"{\"CurrentLevelNumber\": 1e30}", "{\"IsVibrationOn\": 1}", "[", "null"}) {
        world.Log().Clear();
        WriteFile(path, Bytes(text.begin(), text.end()));
        EXPECT_FALSE(SaveManager::ReadJson<SettingsData>(path).has_value()) << text;
        EXPECT_EQ(world.Log().Count(kWarning), 1u) << text;
    }
}

}  // namespace
