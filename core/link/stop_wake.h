// Lets a stop token end a poll() at once: while a token is watched, its stop makes Fd() readable,
// so that a wait on the wire can poll that descriptor beside the port's own.
#pragma once

#include <optional>
#include <stop_token>

namespace qtm {

class StopWake {
public:
    StopWake() = default;
    ~StopWake();
    StopWake(const StopWake&) = delete;
    StopWake& operator=(const StopWake&) = delete;

    // Watches `stop` instead of the token watched so far; a token that can never stop (the
    // empty one) leaves nothing watched. Not while another thread polls Fd().
    void Watch(std::stop_token stop);
    bool Requested() const { return stop_.stop_requested(); }
    // Readable from the watched token's stop on; -1 while nothing is watched, or when the system
    // had no descriptor to give (a stop is then seen only between waits, through Requested()).
    int Fd() const { return callback_ ? readFd_ : -1; }

private:
    // Runs on the thread that asks for the stop: one write, which nothing can block.
    struct Signal {
        int fd;
        void operator()() const noexcept;
    };
    // Empties the pipe of an earlier stop's byte.
    void Clear();

    std::stop_token stop_;
    int readFd_ = -1;  // a pipe, made at the first watch
    int writeFd_ = -1;
    std::optional<std::stop_callback<Signal>> callback_;
};

}  // namespace qtm
