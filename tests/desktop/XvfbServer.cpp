// Xvfb for the tests that need a display.
#include "XvfbServer.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

// Runs an X server for the tests and points DISPLAY at it. The program is looked up on PATH and
// forked, and it reports the display number it picked through a pipe. start() changes the
// environment only once that number has arrived; stop() then ends the child and puts DISPLAY back.
std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::string full = dir;
        full += '/';
        full += name;
        if (access(full.c_str(), X_OK) == 0) return full;
    }
    return {};
}

bool Xvfb::start(std::string& why) {
    const std::string program = findProgram("Xvfb");
    if (program.empty()) {
        why = "Xvfb is not installed";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        why = "no pipe";
        return false;
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        freopen("/dev/null", "w", stderr);
        const std::string fd = std::to_string(fds[1]);
        execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
              "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, a child that exits early, or a failed fork, gives end of
    // file below instead of a full wait.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The ten seconds apply to each byte. Reading "99" and a newline gives DISPLAY ":99".
    while (poll(&p, 1, 10000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        why = "Xvfb did not start";
        stop();
        return false;
    }
    const char* old = std::getenv("DISPLAY");
    hadDisplay_ = old != nullptr;
    if (old) oldDisplay_ = old;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

void Xvfb::stop() {
    // pid_ is -1 after a stop, so a repeated call does nothing.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        if (hadDisplay_)
            setenv("DISPLAY", oldDisplay_.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
}
