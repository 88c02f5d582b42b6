#include "engine/platform/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "engine/platform/atomic_file.h"

namespace Engine {

namespace {
// Process-wide on purpose: the lock belongs to the process, not to an engine context.
struct Lock {
    std::mutex mutex;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};
Lock& TheLock() {
    static Lock* lock = new Lock();
    return *lock;
}

DataFolderLock::Result Failed(std::string* error, const std::string& what, int err) {
    if (error) *error = what + ": " + std::strerror(err);
    return DataFolderLock::Result::Failed;
}
}  // namespace

DataFolderLock::Result DataFolderLock::Acquire(const std::string& folder, std::string* error) {
    Lock& held = TheLock();
    std::lock_guard guard(held.mutex);
    // The same folder by another spelling is the same lock: a second lock of our own would refuse us.
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return Failed(error, "stat " + folder, errno);
    if (held.fd >= 0 && info.st_dev == held.device && info.st_ino == held.inode) return Result::Held;
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Failed(error, "open " + folder, errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            if (error) *error = folder + " is locked by another process";
            return Result::InUse;
        }
        return Failed(error, "lock " + folder, err);
    }
    if (held.fd >= 0) ::close(held.fd);
    held.fd = fd;
    held.device = info.st_dev;
    held.inode = info.st_ino;
    AtomicFile::RemoveLeftovers(folder);
    return Result::Held;
}

}  // namespace Engine
