// qtm-sim as a user runs it: a separate process that prints its device and serves until stopped.
#include "link/service_link.h"

#include "recording_prompts.h"
#include "recording_store.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace qtm;
using namespace std::chrono_literals;

namespace {

// A running qtm-sim with its standard output and error on pipes.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args)
    {
        int out[2], err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        args.insert(args.begin(), QTM_SIM_BINARY);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, QTM_SIM_BINARY, &actions, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start qtm-sim");
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }

    ~SimProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
        close(err_);
    }

    // The first line it prints, or "" when none comes within a few seconds.
    std::string FirstLine()
    {
        std::string line;
        char c;
        while (Readable(out_, 5000) && read(out_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    std::string Errors() { return ReadAll(err_); }
    std::string Output() { return ReadAll(out_); }

    // Sends `signal` (none: just waits) and returns the exit status, -1 when it did not exit.
    int Finish(int signal = 0)
    {
        if (signal != 0)
            kill(pid_, signal);
        for (int i = 0; i < 100; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(50ms);
        }
        return -1;
    }

private:
    // Everything written to `fd` until it stays quiet for two seconds or closes.
    static std::string ReadAll(int fd)
    {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while (Readable(fd, 2000) && (n = read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

    static bool Readable(int fd, int timeoutMs)
    {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, timeoutMs) == 1;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
};

}  // namespace

TEST(QtmSimCli, HelpDocumentsTheOptions)
{
    SimProcess sim({"--help"});
    const std::string help = sim.Output();
    EXPECT_EQ(sim.Finish(), 0);
    for (const char* word : {"--channels", "--firmware", "--address", "--mode", "--fault", "--seed", "--wire-baud",
                             "--link", "no-reply", "wrong-quantity", "error:N", "delay:MS", "channel-status"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

class QtmSimBadOptions : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(QtmSimBadOptions, AreRefusedWithAReason)
{
    SimProcess sim(GetParam());
    const std::string errors = sim.Errors();
    EXPECT_EQ(sim.Finish(), 2);
    EXPECT_NE(errors.find("qtm-sim: "), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Arguments, QtmSimBadOptions,
                         ::testing::Values(std::vector<std::string>{"--channels", "50"},
                                           std::vector<std::string>{"--address", "248"},
                                           std::vector<std::string>{"--firmware", "2"},
                                           std::vector<std::string>{"--fault", "command=explode"},
                                           std::vector<std::string>{"--mode", "both"},
                                           std::vector<std::string>{"--bogus"}));

TEST(QtmSimCli, ServesUntilStoppedThroughItsLink)
{
    char dir[] = "/tmp/qtm-sim-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string link = std::string(dir) + "/module";

    SimProcess sim({"--link", link, "--address", "5", "--channels", "64"});
    const std::string device = sim.FirstLine();
    ASSERT_FALSE(device.empty());
    char target[256] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(device, target);

    test::RecordingPrompts prompts;
    test::RecordingStore store;
    CServiceLink serviceLink(prompts, StringTable::BuiltIn(Language::English));
    serviceLink.SetPort(1, link);
    serviceLink.SetReplyTimeout(1000);
    serviceLink.SetPreReadPause(0ms);
    ASSERT_EQ(serviceLink.OpenPort(), 1);
    ASSERT_EQ(serviceLink.Transact(store, {fn::kRead, 0x0040, 128, {}}), 0);
    const auto config = store.Calls().at(0).data;
    EXPECT_EQ(config[49], 5);  // the address it was given
    EXPECT_EQ(config[2], 1);   // 64 channels
    serviceLink.ClosePort();

    EXPECT_EQ(sim.Finish(SIGTERM), 0);
    struct stat st{};
    EXPECT_NE(lstat(link.c_str(), &st), 0) << "the link outlived the module";
    rmdir(dir);
}
