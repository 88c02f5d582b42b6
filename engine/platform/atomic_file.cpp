#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace Engine {

namespace {
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}
}  // namespace

AtomicFile::Staged::Staged(std::string path, std::string tmp, std::string dir, int fd)
    : _path(std::move(path)), _tmp(std::move(tmp)), _dir(std::move(dir)), _fd(fd) {}

AtomicFile::Staged::Staged(Staged&& other) noexcept
    : _path(std::move(other._path)),
      _tmp(std::move(other._tmp)),
      _dir(std::move(other._dir)),
      _fd(std::exchange(other._fd, -1)),
      _failedStep(other._failedStep),
      _errno(other._errno) {}

AtomicFile::Staged& AtomicFile::Staged::operator=(Staged&& other) noexcept {
    if (this != &other) {
        if (_fd >= 0) ::close(_fd);
        _path = std::move(other._path);
        _tmp = std::move(other._tmp);
        _dir = std::move(other._dir);
        _fd = std::exchange(other._fd, -1);
        _failedStep = other._failedStep;
        _errno = other._errno;
    }
    return *this;
}

AtomicFile::Staged::~Staged() {
    if (_fd >= 0) ::close(_fd);
}

bool AtomicFile::Staged::Finish() noexcept {
    auto fail = [&](const char* step, int err) {
        _failedStep = step;
        _errno = err;
        ::unlink(_tmp.c_str());
        return false;
    };
    if (_fd < 0) return fail("fsync", EBADF);
    if (::fsync(_fd) != 0) {
        const int err = errno;
        ::close(std::exchange(_fd, -1));
        return fail("fsync", err);
    }
    if (::close(std::exchange(_fd, -1)) != 0) return fail("close", errno);
    if (::rename(_tmp.c_str(), _path.c_str()) != 0) return fail("rename", errno);
    int dfd = ::open(_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    _failedStep = nullptr;
    return true;
}

std::string AtomicFile::Staged::Error() const {
    if (!_failedStep) return {};
    const bool onTarget = std::strcmp(_failedStep, "rename") == 0;
    return std::string(_failedStep) + " " + (onTarget ? _path : _tmp) + ": " + std::strerror(_errno);
}

std::string AtomicFile::StagingPath(const std::string& path) {
    std::filesystem::path target(path);
    std::filesystem::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    // One fixed name per target, so a write killed half-way leaves nothing that piles up: the next
    // write truncates it.
    return (dir / ("." + target.filename().string() + ".tmp")).string();
}

std::optional<AtomicFile::Staged> AtomicFile::Stage(const std::string& path, std::string_view bytes,
                                                    std::string* error) {
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    if (dir.empty()) dir = ".";
    std::string tmp = StagingPath(path);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail(error, "open " + tmp);
        return std::nullopt;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(error, "write " + tmp);
            ::close(fd);
            ::unlink(tmp.c_str());
            return std::nullopt;
        }
        done += static_cast<size_t>(n);
    }
    return Staged(path, std::move(tmp), dir.string(), fd);
}

bool AtomicFile::Write(const std::string& path, std::string_view bytes, std::string* error) {
    auto staged = Stage(path, bytes, error);
    if (!staged) return false;
    if (staged->Finish()) return true;
    if (error) *error = staged->Error();
    return false;
}

std::optional<std::string> AtomicFile::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace Engine
