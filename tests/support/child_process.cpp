/*
 * Starts a program with posix_spawn, with its standard output and error each on a pipe and its
 * standard input on /dev/null, and collects both streams in the parent. Drain is the only reader.
 * FirstLine calls it until a newline arrives, and Finish calls it while polling for the exit, so
 * the pipes keep emptying and a child that writes a lot can still finish. The destructor kills and
 * reaps any child that Finish has not reaped, then closes whichever pipe ends are still open.
 */
#include "child_process.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qtm::test {

ChildProcess::ChildProcess(const std::string& program, std::vector<std::string> args)
{
    int out[2], err[2];
    // Both ends are close-on-exec, so the child keeps only the copies that dup2 places on
    // descriptors 1 and 2, and the parent sees end of file once the child is gone.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The program path also serves as argv[0]. argv points into args, so args must outlive the
    // spawn call.
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write ends even when the spawn failed. Otherwise read would never
    // return 0, and Drain could never report the end of output.
    close(out[1]);
    close(err[1]);
    outFd_ = out[0];
    errFd_ = err[0];
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0)
        close(outFd_);
    if (errFd_ >= 0)
        close(errFd_);
}

bool ChildProcess::Drain(int timeoutMs)
{
    if (outFd_ < 0 && errFd_ < 0)
        return false;
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    // A timeout or a poll error counts as still open, so callers keep looping until their own
    // deadline.
    if (poll(fds, 2, timeoutMs) <= 0)
        return true;
    for (const pollfd& p : fds) {
        if (p.fd < 0 || (p.revents & (POLLIN | POLLHUP)) == 0)
            continue;
        const bool isOut = p.fd == outFd_;
        char buffer[4096];
        const ssize_t n = read(p.fd, buffer, sizeof buffer);
        if (n > 0) {
            (isOut ? out_ : err_).append(buffer, static_cast<std::size_t>(n));
        } else {
            close(p.fd);
            (isOut ? outFd_ : errFd_) = -1;
        }
    }
    return outFd_ >= 0 || errFd_ >= 0;
}

std::string ChildProcess::FirstLine()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (out_.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
        if (!Drain(100))
            break;
    const std::size_t end = out_.find('\n');
    if (end == std::string::npos)
        return {};
    std::string line = out_.substr(0, end);
    out_.erase(0, end + 1);
    return line;
}

int ChildProcess::Finish(int signal, std::chrono::seconds wait)
{
    if (signal != 0)
        kill(pid_, signal);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    int status = 0;
    bool exited = false;
    while (std::chrono::steady_clock::now() < deadline) {
        const bool open = Drain(50);
        if (!exited && waitpid(pid_, &status, WNOHANG) == pid_)
            exited = true;
        if (exited && !open)
            break;
    }
    // A child still running at the deadline keeps pid_, so the destructor kills it.
    if (!exited)
        return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

RunResult RunProgram(const std::string& program, std::vector<std::string> args, std::chrono::seconds wait)
{
    ChildProcess child(program, std::move(args));
    const int status = child.Finish(0, wait);
    return {status, child.Out(), child.Err()};
}

}  // namespace qtm::test
