// What the fuzz targets share: prompts that answer nothing, and a scratch folder of the process.
#pragma once

#include "base/prompts.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qtm::fuzz {

class SilentPrompts : public IPrompts {
public:
    void ShowMessage(const Message&) override {}
    bool AskYesNo(const Message&) override { return false; }
    void PlaySound(SoundKind) override {}
};

// A folder of this process, made on first use, for the files a target reads and writes.
const std::string& ScratchFolder();

// Writes the bytes to a file of the scratch folder and returns its path.
std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);

}  // namespace qtm::fuzz
