// A virtual module on its own pseudo-terminal for each test, for the programs under test to talk to.
#pragma once

#include "sim/virtual_module.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qtm::test {

class VirtualModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        module_ = std::make_unique<sim::VirtualModule>(sim::VirtualModuleOptions{});
        std::string error;
        ASSERT_TRUE(module_->Start(&error)) << error;
    }

    std::unique_ptr<sim::VirtualModule> module_;
};

}  // namespace qtm::test
