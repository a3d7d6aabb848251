// qtm-sim as a user runs it: a separate process that prints its device and serves until stopped.
#include "link/service_link.h"

#include "child_process.h"
#include "recording_prompts.h"
#include "recording_store.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <modbus/modbus.h>

#include <cerrno>
#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

using namespace qtm;
using namespace std::chrono_literals;


// Runs the real binary. Help exits with 0, and its text must name each option, each fault name and
// argument form, and the loopback address the Modbus TCP server binds to.
TEST(QtmSimCli, HelpDocumentsTheOptions)
{
    const test::RunResult r = test::RunProgram(QTM_SIM_BINARY, {"--help"});
    EXPECT_EQ(r.status, 0);
    const std::string& help = r.out;
    for (const char* word : {"--channels", "--firmware", "--address", "--mode", "--fault", "--seed", "--steady",
                             "--wire-baud", "--link", "--bus", "--modbus-tcp", "127.0.0.1", "no-reply", "wrong-quantity", "error:N", "delay:MS",
                             "channel-status"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

// Each parameter is one whole argument list that must be refused.
class QtmSimBadOptions : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(QtmSimBadOptions, AreRefusedWithAReason)
{
    const test::RunResult r = test::RunProgram(QTM_SIM_BINARY, GetParam());
    // A refusal exits with status 2 and explains itself on stderr behind the program's name.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("qtm-sim: "), std::string::npos) << r.err;
}

// The cases cover out-of-range values and unknown options and fault words. They include numbers
// with a sign, trailing letters or too many digits, and bus members missing a baud or at address
// 0. Also refused are a 9601 baud, an unknown parity letter, a repeated address, a TCP port past
// 65535 and an option left without its value.
INSTANTIATE_TEST_SUITE_P(Arguments, QtmSimBadOptions,
                         ::testing::Values(std::vector<std::string>{"--channels", "50"},
                                           std::vector<std::string>{"--address", "248"},
                                           std::vector<std::string>{"--firmware", "2"},
                                           std::vector<std::string>{"--fault", "command=explode"},
                                           std::vector<std::string>{"--mode", "both"},
                                           std::vector<std::string>{"--bogus"},
                                           std::vector<std::string>{"--address", "-5"},
                                           std::vector<std::string>{"--seed", "99999999999999999999999"},
                                           std::vector<std::string>{"--wire-baud", "9600x"},
                                           std::vector<std::string>{"--bus", "3"},
                                           std::vector<std::string>{"--bus", "0:9600"},
                                           std::vector<std::string>{"--bus", "3:9601"},
                                           std::vector<std::string>{"--bus", "3:9600:x"},
                                           std::vector<std::string>{"--bus", "3:9600,3:9600:e"},
                                           std::vector<std::string>{"--modbus-tcp", "65536"},
                                           std::vector<std::string>{"--modbus-tcp"}));

TEST(QtmSimCli, ARefusedNumberSaysWhy)
{
    const test::RunResult r = test::RunProgram(QTM_SIM_BINARY, {"--address", "-5"});
    EXPECT_EQ(r.status, 2);
    // The message gives both the accepted range and the reason this text failed it.
    EXPECT_NE(r.err.find("--address takes 1 to 247 (\"-5\": no sign is allowed)"), std::string::npos) << r.err;
}

TEST(QtmSimCli, ServesUntilStoppedThroughItsLink)
{
    const test::TempFolder folder("qtm-sim-test");
    const std::string link = folder.File("module");

    test::ChildProcess sim(QTM_SIM_BINARY, {"--link", link, "--address", "5", "--channels", "64"});
    // The first line printed is the pseudo-terminal device, and the link path must be a symbolic
    // link to exactly that device.
    const std::string device = sim.FirstLine();
    ASSERT_FALSE(device.empty());
    char target[256] = {};
    // The buffer is zeroed and readlink gets one byte less, so the target always ends in a zero
    // for the comparison.
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(device, target);

    test::RecordingPrompts prompts;
    test::RecordingStore store;
    // The program's own service link talks to the child through the link path.
    CServiceLink serviceLink(prompts, StringTable::BuiltIn(Language::English));
    serviceLink.SetPort(1, link);
    serviceLink.SetReplyTimeout(1000);
    serviceLink.SetPreReadPause(0ms);
    ASSERT_EQ(serviceLink.OpenPort(), 1);
    // One read of the 128-byte configuration block shows that the options took effect.
    ASSERT_EQ(serviceLink.Transact(store, {fn::kRead, 0x0040, 128, {}}), result::kSuccess);
    const auto config = store.Calls().at(0).data;
    EXPECT_EQ(config[49], 5);  // the address it was given
    EXPECT_EQ(config[2], 1);   // 64 channels
    serviceLink.ClosePort();

    // SIGTERM ends the child with status 0, and the child removes its link on the way out, so
    // lstat must fail.
    EXPECT_EQ(sim.Finish(SIGTERM), 0);
    struct stat st{};
    EXPECT_NE(lstat(link.c_str(), &st), 0) << "the link outlived the module";
}

TEST(QtmSimCli, PrintsWhereItAnswersModbusTcp)
{
    // Port 0 lets the system choose, so the test learns the real port from the second printed
    // line.
    test::ChildProcess sim(QTM_SIM_BINARY, {"--modbus-tcp", "0", "--address", "5"});
    ASSERT_FALSE(sim.FirstLine().empty());  // the device comes first, as without the option
    const std::string address = sim.FirstLine();
    const std::string prefix = "modbus-tcp://127.0.0.1:";
    ASSERT_EQ(address.rfind(prefix, 0), 0u) << address;
    const int port = std::stoi(address.substr(prefix.size()));

    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    ASSERT_NE(ctx, nullptr);
    // One second, so a silent server fails the test rather than hanging it.
    modbus_set_response_timeout(ctx, 1, 0);
    modbus_set_slave(ctx, 5);
    ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
    std::uint16_t statuses[4];
    // libmodbus returns the number of registers read, so 4 means the slave at address 5 answered
    // in full.
    EXPECT_EQ(modbus_read_input_registers(ctx, 200, 4, statuses), 4) << modbus_strerror(errno);
    modbus_close(ctx);
    modbus_free(ctx);
    EXPECT_EQ(sim.Finish(SIGTERM), 0);
}
