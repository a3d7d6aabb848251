// A module that lives as long as the program runs, started by --simulator. The shell knows it only
// through this interface; the program's main hands it the way to start the virtual module.
#pragma once

#include <functional>
#include <memory>
#include <string>

class SessionModule {
public:
    virtual ~SessionModule() = default;
    // The serial device that reaches the module.
    virtual std::string DevicePath() const = 0;
};

// Starts the module, or returns nothing with the reason in *error.
using SessionModuleStarter = std::function<std::unique_ptr<SessionModule>(std::string* error)>;
