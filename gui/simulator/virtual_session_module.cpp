#include "gui/simulator/virtual_session_module.h"

#include "sim/virtual_module.h"

namespace {

class VirtualSessionModule : public SessionModule {
public:
    VirtualSessionModule() : module_(MovingValues()) {}
    bool Start(std::string* error) { return module_.Start(error); }
    std::string DevicePath() const override { return module_.DevicePath(); }

private:
    // The built-in module shows what a module on a real bus would: values that move.
    static qtm::sim::VirtualModuleOptions MovingValues()
    {
        qtm::sim::VirtualModuleOptions options;
        options.module.moving = true;
        return options;
    }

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
