#include "engine/platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/platform/file_faults.h"

namespace Engine {

namespace detail {
namespace {
struct Seam {
    std::atomic<bool> set{false};
    std::mutex mutex;
    std::shared_ptr<const FileFaultHook> hook;
};
Seam& TheSeam() {
    static Seam* seam = new Seam();
    return *seam;
}
}  // namespace

void SetFileFaultHook(FileFaultHook hook) {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    seam.hook = hook ? std::make_shared<const FileFaultHook>(std::move(hook)) : nullptr;
    seam.set.store(seam.hook != nullptr);
}
}  // namespace detail

namespace {
using detail::FileStep;

// The error the seam fails the step with, or 0. The hook is called outside the seam's lock: it may
// hold a step up while other threads go on with theirs.
int Injected(FileStep step, const std::string& path) {
    detail::Seam& seam = detail::TheSeam();
    if (!seam.set.load(std::memory_order_acquire)) return 0;
    std::shared_ptr<const detail::FileFaultHook> hook;
    {
        std::lock_guard lock(seam.mutex);
        hook = seam.hook;
    }
    return hook ? (*hook)(step, path) : 0;
}

// Runs the system call unless the seam fails it first (-1 with errno set, as the call would).
template <class Call>
auto Step(FileStep step, const std::string& path, Call call) -> decltype(call()) {
    if (int error = Injected(step, path)) {
        errno = error;
        return static_cast<decltype(call())>(-1);
    }
    return call();
}

bool Fail(std::string* error, const std::string& what, int err) {
    if (error) *error = what + ": " + std::strerror(err);
    return false;
}

std::string FolderOf(const std::string& path) {
    std::string dir = std::filesystem::path(path).parent_path().string();
    return dir.empty() ? "." : dir;
}

// "<name>.<pid>-<n>.tmp": one name per writer and write, so two writers never share a file. It starts
// with the target's name, so that what lists a folder's files by their names finds it with them.
// Number 0 is the spare's (WriteThroughSpare); the others are taken once each.
std::string BesideName(const std::string& path, unsigned long number) {
    const std::filesystem::path target(path);
    const std::string name = target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                             std::to_string(number) + ".tmp";
    return (std::filesystem::path(FolderOf(path)) / name).string();
}

// The writer's process of a name made by BesideName, or -1 for any other name.
long WriterOf(const std::string& name) {
    constexpr std::string_view tail = ".tmp";
    if (name.size() < 8 || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return -1;
    const std::string stem = name.substr(0, name.size() - tail.size());
    const std::size_t dot = stem.rfind('.');
    if (dot == std::string::npos || dot == 0) return -1;
    const std::string id = stem.substr(dot + 1);
    const std::size_t dash = id.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == id.size()) return -1;
    long pid = 0;
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (i == dash) continue;
        if (id[i] < '0' || id[i] > '9') return -1;
        if (i < dash) pid = pid * 10 + (id[i] - '0');
    }
    return pid;
}
// The bytes in a new file beside `path`, flushed to disk; its name, or none (with the error, and
// nothing left behind).
std::optional<std::string> WriteBeside(const std::string& path, std::string_view bytes, std::string* error) {
    static std::atomic<unsigned long> counter{1};
    const std::string beside = BesideName(path, counter.fetch_add(1));
    int fd = Step(FileStep::Create, path,
                  [&] { return ::open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); });
    // Errors name the target, not the name beside it, so that the same failure reads the same.
    if (fd < 0) {
        Fail(error, "create beside " + path, errno);
        return std::nullopt;
    }
    auto failed = [&](const std::string& what) -> std::optional<std::string> {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(beside.c_str());
        Fail(error, what, err);
        return std::nullopt;
    };
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = Step(FileStep::Write, path,
                         [&] { return ::write(fd, bytes.data() + done, bytes.size() - done); });
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed("write beside " + path);
        }
        done += static_cast<std::size_t>(n);
    }
    if (Step(FileStep::Sync, path, [&] { return ::fsync(fd); }) != 0) return failed("fsync beside " + path);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return failed("close beside " + path);
    return beside;
}

}  // namespace

bool AtomicFile::Rename(const std::string& from, const std::string& to, std::string* error) {
    if (Step(FileStep::Rename, to, [&] { return ::rename(from.c_str(), to.c_str()); }) == 0) return true;
    const int err = errno;
    if (WriterOf(std::filesystem::path(from).filename().string()) >= 0) ::unlink(from.c_str());
    return Fail(error, "rename " + to, err);
}

std::string AtomicFile::SpareName(const std::string& path) {
    return BesideName(path, 0);
}

bool AtomicFile::WriteThroughSpare(const std::string& path, std::string_view bytes, const std::string& spare,
                                   std::string* error) {
    // Written over in place (no truncation to nothing, which also makes some file systems write out).
    int fd = Step(FileStep::Create, path, [&] { return ::open(spare.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644); });
    if (fd < 0) return Fail(error, "create beside " + path, errno);
    auto failed = [&](const std::string& what) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(spare.c_str());  // gives the room back on a full disk
        return Fail(error, what, err);
    };
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = Step(FileStep::Write, path, [&] {
            return ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        });
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed("write beside " + path);
        }
        done += static_cast<std::size_t>(n);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 ||
        (info.st_size > static_cast<off_t>(bytes.size()) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0))
        return failed("write beside " + path);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return failed("close beside " + path);
    const int exchanged = Step(FileStep::Rename, path, [&] {
        return ::renameat2(AT_FDCWD, spare.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
    });
    if (exchanged == 0) return true;
    // Nothing to exchange with yet, or a file system without exchanges: a plain rename.
    if (errno == ENOENT || errno == EINVAL || errno == ENOSYS) return Rename(spare, path, error);
    return failed("rename " + path);
}

bool AtomicFile::Remove(const std::string& path, std::string* error) {
    if (Step(FileStep::Remove, path, [&] { return ::unlink(path.c_str()); }) == 0 || errno == ENOENT) return true;
    return Fail(error, "remove " + path, errno);
}

bool AtomicFile::SyncFolder(const std::string& folder, std::string* error) {
    int fd = Step(FileStep::SyncFolder, folder,
                  [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return Fail(error, "open " + folder, errno);
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return Fail(error, "fsync " + folder, err);
    }
    ::close(fd);
    return true;
}

bool AtomicFile::Write(const std::string& path, std::string_view bytes, std::string* error) {
    auto beside = WriteBeside(path, bytes, error);
    if (!beside || !Rename(*beside, path, error)) return false;
    return SyncFolder(FolderOf(path), error);
}

AtomicFile::Contents AtomicFile::Read(const std::string& path) {
    Contents contents;
    auto unreadable = [&](const std::string& why) {
        contents.status = Status::Unreadable;
        contents.bytes.clear();
        contents.error = why;
        return contents;
    };
    // Without O_NONBLOCK, opening a pipe waits for a writer that never comes.
    int fd = Step(FileStep::Open, path,
                  [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); });
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) return contents;
        return unreadable("open " + path + ": " + std::strerror(err));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int err = errno;
        ::close(fd);
        return unreadable("stat " + path + ": " + std::strerror(err));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return unreadable(path + " is not a regular file");
    }
    contents.bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == contents.bytes.size()) contents.bytes.resize(contents.bytes.size() * 2);
        ssize_t n = Step(FileStep::Read, path,
                         [&] { return ::read(fd, contents.bytes.data() + done, contents.bytes.size() - done); });
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return unreadable("read " + path + ": " + std::strerror(err));
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    contents.bytes.resize(done);
    contents.status = Status::Read;
    return contents;
}

void AtomicFile::RemoveLeftovers(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const long self = ::getpid();
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const long writer = WriterOf(name);
        if (writer < 0 || writer == self) continue;
        const std::string path = (std::filesystem::path(folder) / name).string();
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(dir);
}

}  // namespace Engine
