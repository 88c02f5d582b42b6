#pragma once
// One program per data folder: an advisory lock on the folder itself, so that a second instance
// cannot write over the first one's files (and a reset that empties the folder keeps the lock).
#include <string>

namespace Engine {

class DataFolderLock {
public:
    enum class Result {
        Held,    // this process holds the folder's lock
        InUse,   // another process holds it
        Failed,  // no lock could be had (the folder cannot be opened, or locks are not supported)
    };
    // Takes the lock without waiting and keeps it for the rest of the process, or until another
    // folder's lock is taken (a process works in one data folder at a time). Asking again for the
    // folder held answers Held at once. A fresh lock also clears the files that killed writers left
    // in the folder.
    static Result Acquire(const std::string& folder, std::string* error = nullptr);
};

}  // namespace Engine
