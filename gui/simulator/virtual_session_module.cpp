#include "gui/simulator/virtual_session_module.h"

#include "sim/virtual_module.h"

namespace {

class VirtualSessionModule : public SessionModule {
public:
    VirtualSessionModule() : module_(qtm::sim::VirtualModuleOptions{}) {}
    bool Start(std::string* error) { return module_.Start(error); }
    std::string DevicePath() const override { return module_.DevicePath(); }

private:
    qtm::sim::VirtualModule module_;
};

}  // namespace

std::unique_ptr<SessionModule> StartVirtualModule(std::string* error)
{
    auto module = std::make_unique<VirtualSessionModule>();
    if (!module->Start(error))
        return nullptr;
    return module;
}
