/*
 * Starts a program with fork() and execv(), with its output going to two files in the working
 * folder that the parent reads once the child has ended. With files instead of pipes, the child
 * can't block on a full pipe while the parent only polls for its exit. run() puts the emulator's
 * words, if there are any, ahead of the hub's path and scales the timeout; runHere() takes its
 * command as given.
 */
#include "support/HubProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

const char* const HubProcess::kDefaultHub = STORYHUB_BINARY_DIR "/desktop/hub";

namespace {

// In a cross build hub is a program for the target: it runs through the
// build's emulator (CMAKE_CROSSCOMPILING_EMULATOR, a ;-separated list).
std::vector<std::string> emulator() {
    std::vector<std::string> words;
#ifdef STORYHUB_CROSSCOMPILING_EMULATOR
    std::stringstream list(STORYHUB_CROSSCOMPILING_EMULATOR);
    for (std::string w; std::getline(list, w, ';');)
        if (!w.empty()) words.push_back(w);
#endif
    return words;
}

}  // namespace

// An emulated program gets ten times as long: a 60 s timeout becomes 600 s.
int realTimeScale() { return emulator().empty() ? 1 : 10; }

HubProcess HubProcess::run(const std::string& cwd, const std::vector<std::string>& args, int timeoutSeconds,
                           const std::string& hub) {
    std::vector<std::string> command = emulator();
    command.push_back(hub);
    command.insert(command.end(), args.begin(), args.end());
    return runHere(cwd, command, timeoutSeconds * realTimeScale());
}

HubProcess HubProcess::runHere(const std::string& cwd, const std::vector<std::string>& command,
                               int timeoutSeconds) {
    const std::string out = cwd + "/.hub.out", err = cwd + "/.hub.err";
    HubProcess r;
    pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "cannot fork for " << command[0];
        return r;
    }
    if (pid == 0) {
        // _exit() skips the exit handlers and stdio buffers copied from the test program. Status
        // 126 means the folder could not be entered, 127 that the program could not be started.
        if (chdir(cwd.c_str()) != 0) _exit(126);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        std::vector<char*> argv;
        for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool killed = false;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Waits again after the kill to reap the child, so it has stopped writing before its
            // files are read.
            waitpid(pid, &status, 0);
            killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal of its own also gives -1, but without the timeout failure below.
    r.status = (!killed && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    if (killed) ADD_FAILURE() << command[0] << " did not finish within " << timeoutSeconds << " s";
    return r;
}
