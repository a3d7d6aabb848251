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

// A folder of this process, made on first use and removed at its end, for the files a target
// reads and writes.
const std::string& ScratchFolder();

// Ends the target with the reason: an input that cannot reach the code would test nothing.
[[noreturn]] void Stop(const std::string& why);

// Writes the bytes to the file, or stops.
void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size);
// Writes the bytes to a file of the scratch folder and returns its path.
std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);

}  // namespace qtm::fuzz
