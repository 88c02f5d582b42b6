/*
 * Starts one Xvfb server per test process and points the environment at it, so that windows open
 * on a virtual display. A single shared state remembers the first attempt: a failed launch is not
 * retried, and later calls only set the environment again. Start has to run before SDL's video is
 * initialised, because SDL picks its driver and display then.
 */
#include "engine/backends/desktop/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace Engine::Testing {

namespace {

struct State {
    bool tried = false;
    bool running = false;
    pid_t pid = -1;
    std::string name;
    std::string failure;
};

State& S() {
    static State state;
    return state;
}

std::string FindInPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        std::string candidate = dir + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Waiting after the signal leaves no zombie, and resetting pid makes a second call do nothing.
void Stop() {
    auto& s = S();
    if (s.pid > 0) {
        kill(s.pid, SIGTERM);
        int status = 0;
        waitpid(s.pid, &status, 0);
        s.pid = -1;
    }
}

bool Launch(State& s) {
    std::string xvfb = FindInPath("Xvfb");
    if (xvfb.empty()) {
        s.failure = "Xvfb is not installed (Debian package xvfb).";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        s.failure = std::string("pipe failed: ") + std::strerror(errno);
        return false;
    }
    // Xvfb inherits the pipe's write end across exec and is told its number as text.
    std::string fdText = std::to_string(fds[1]);
    std::vector<std::string> args = {xvfb,           "-displayfd", fdText, "-screen", "0",
                                     "1280x1600x24", "-nolisten",  "tcp",  "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        s.failure = std::string("fork failed: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The display goes when the test process goes, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would come, so the parent is
        // compared with the one noted before the fork.
        if (getppid() != parent) _exit(127);
        close(fds[0]);
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and buffered output copied from the test process.
        _exit(127);
    }
    // With the parent's copy closed, the read below sees end of file if Xvfb dies.
    close(fds[1]);
    s.pid = pid;
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    // At most 80 polls, up to 20 seconds; a poll that returns early still counts as 250 ms.
    for (int waited = 0; waited < 20000;) {
        int ready = poll(&pfd, 1, 250);
        waited += 250;
        if (ready > 0) {
            char buffer[32];
            ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            number.append(buffer, static_cast<size_t>(n));
            if (number.find('\n') != std::string::npos) break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // The child is already reaped, so Stop must not signal an id the system may reuse.
            s.pid = -1;
            break;
        }
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    // A reply of "99" and a newline is trimmed to "99" and becomes display ":99".
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        Stop();
        s.failure = "Xvfb did not start (no display number reported).";
        return false;
    }
    s.name = ":" + number;
    // The state was constructed before this registration, so Stop runs before it is destroyed.
    std::atexit(Stop);
    return true;
}

}  // namespace

bool VirtualDisplay::Start() {
    auto& s = S();
    if (!s.tried) {
        s.tried = true;
        s.running = Launch(s);
    }
    if (s.running) {
        // The final 1 replaces an inherited value; LP_NUM_THREADS below passes 0 and keeps one
        // already set.
        setenv("DISPLAY", s.name.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        // The software rasteriser draws on the calling thread: no worker threads are left running
        // when the leak checker stops the process at exit.
        setenv("LP_NUM_THREADS", "0", 0);
    }
    return s.running;
}

const std::string& VirtualDisplay::Failure() {
    return S().failure;
}
const std::string& VirtualDisplay::Name() {
    return S().name;
}

}  // namespace Engine::Testing
