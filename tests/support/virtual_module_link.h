// The virtual module on its pseudo-terminal and the program's link to it, with recorded prompts:
// the starting point of every test that talks to a module.
#pragma once

#include "recording_prompts.h"
#include "sim/virtual_module.h"

#include "link/service_link.h"

#include <mutex>
#include <string>
#include <vector>

namespace qtm::test {

class VirtualModuleLink {
    // First, so that they outlive the module's thread, which writes them.
    mutable std::mutex mutex_;
    std::vector<std::string> received_;

public:
    explicit VirtualModuleLink(int channels = 100);

    // The request frames the module received, as its "Rx : ..." lines.
    std::vector<std::string> Received() const;

    sim::VirtualModule module;
    RecordingPrompts prompts;
    CServiceLink link;
};

}  // namespace qtm::test
