// The virtual module on its pseudo-terminal and the program's link to it, with recorded prompts:
// the starting point of every test that talks to a module.
#pragma once

#include "recording_prompts.h"
#include "sim/virtual_module.h"

#include "link/service_link.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace qtm::test {

// The two paces of the link: the transfer tests run at both.
enum class Pace { Standard, Fast };
inline const auto kBothPaces = ::testing::Values(Pace::Standard, Pace::Fast);
std::string PaceName(const ::testing::TestParamInfo<Pace>& info);

class VirtualModuleLink {
    // First, so that they outlive the module's thread, which writes them.
    mutable std::mutex mutex_;
    std::vector<std::string> received_;

public:
    explicit VirtualModuleLink(int channels = 100);

    // The request frames the module received, as its "Rx : ..." lines.
    std::vector<std::string> Received() const;
    // Fast transfers on for Pace::Fast.
    void UsePace(Pace pace) { link.SetFastTransfers(pace == Pace::Fast); }

    sim::VirtualModule module;
    RecordingPrompts prompts;
    CServiceLink link;
};

}  // namespace qtm::test
