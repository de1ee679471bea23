// A private X server (Xvfb) for a test binary, and a program finder.
#pragma once

#include <sys/types.h>

#include <string>

// The full path of `name` on PATH; "" when it is not there.
std::string findProgram(const std::string& name);

// Starts Xvfb on a display number it picks itself and points DISPLAY at it;
// stop() (or the destructor) ends it and puts DISPLAY back.
class Xvfb {
public:
    bool start(std::string& why);
    void stop();
    ~Xvfb() { stop(); }

private:
    pid_t pid_ = -1;
    bool hadDisplay_ = false;
    std::string oldDisplay_;
};
