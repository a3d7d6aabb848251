// The built-in virtual QTM-502K as the shell's session module.
#pragma once

#include "gui/app/session_module.h"

std::unique_ptr<SessionModule> StartVirtualModule(std::string* error);
