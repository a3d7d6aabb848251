/*
 * Builds the virtual module with a fixed seed and a log hook that keeps its received frames, then
 * starts it and points the link at its device path with a 500 reply timeout and no pre-read pause.
 * Construction throws when the module does not start or the port does not open.
 */
#include "virtual_module_link.h"

#include <stdexcept>

namespace qtm::test {

using namespace std::chrono_literals;

namespace {

sim::VirtualModuleOptions Options(int channels, std::mutex& mutex, std::vector<std::string>& received)
{
    sim::VirtualModuleOptions o;
    o.module.channels = channels;
    // A fixed seed, so every run sees the same module.
    o.module.seed = 3;
    o.log = [&mutex, &received](const std::string& line) {
        // rfind from position 0 is a prefix test: only lines that begin "Rx : " are kept.
        if (line.rfind("Rx : ", 0) == 0) {
            std::lock_guard lock(mutex);
            received.push_back(line);
        }
    };
    return o;
}

}  // namespace

VirtualModuleLink::VirtualModuleLink(int channels)
    : module(Options(channels, mutex_, received_)), link(prompts, StringTable::BuiltIn(Language::English))
{
    std::string error;
    if (!module.Start(&error))
        throw std::runtime_error(error);
    link.SetPort(1, module.DevicePath());
    link.SetReplyTimeout(500);
    link.SetPreReadPause(0ms);
    if (link.OpenPort() != 1)
        throw std::runtime_error("cannot open the virtual module");
}

std::string PaceName(const ::testing::TestParamInfo<Pace>& info)
{
    // Gives the parameterised tests' names a readable suffix.
    return info.param == Pace::Fast ? "Fast" : "Standard";
}

std::vector<std::string> VirtualModuleLink::Received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

}  // namespace qtm::test
