// A program of ours run as a separate process, with its standard output and error collected.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qtm::test {

// How long a program of ours is given to end, unless a test knows it takes longer.
inline constexpr std::chrono::seconds kProgramWait{10};

class ChildProcess {
public:
    ChildProcess(const std::string& program, std::vector<std::string> args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The first line of standard output, or "" when none comes within five seconds.
    std::string FirstLine();
    // Sends `signal` (0: none) and waits up to `wait` for the exit, collecting the output.
    // The exit status, or -1 when it did not exit by itself.
    int Finish(int signal = 0, std::chrono::seconds wait = kProgramWait);

    const std::string& Out() const { return out_; }  // after the first line, once finished
    const std::string& Err() const { return err_; }

private:
    // Reads what is there from both pipes, waiting at most `timeoutMs`; false at end of both.
    bool Drain(int timeoutMs);

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string out_;
    std::string err_;
};

// Runs the program to its end: exit status, standard output, standard error.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};
RunResult RunProgram(const std::string& program, std::vector<std::string> args,
                     std::chrono::seconds wait = kProgramWait);

}  // namespace qtm::test
