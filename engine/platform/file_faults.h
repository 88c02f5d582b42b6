#pragma once
// A seam in the file layer (`AtomicFile`) for tests: a hook asked before each step can fail the step
// with an error number, as the system would, or hold it up. Nothing outside tests sets one.
#include <functional>
#include <string>

namespace Engine::detail {

enum class FileStep {
    Open,        // opening a file to read it
    Read,        // one read from it
    Create,      // creating the file written beside the target
    Write,       // one write into it
    Sync,        // flushing it to disk
    Rename,      // putting it in place (or moving a file aside)
    Remove,      // removing a file
    SyncFolder,  // flushing a folder's entries to disk
};

// `path` is the file the step is for: the target of a write (not the name written beside it), the
// destination of a rename, the folder of a folder flush. Returns the error number to fail with, or 0.
// Asked from whichever thread does the step.
using FileFaultHook = std::function<int(FileStep step, const std::string& path)>;
void SetFileFaultHook(FileFaultHook hook);  // an empty hook takes the seam out again

}  // namespace Engine::detail
