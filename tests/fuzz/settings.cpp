// The program's settings file read as the program starts.
#include "fuzz_support.h"

#include "app/app_settings.h"

#include <cstddef>
#include <cstdint>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qtm;
    const std::string& folder = fuzz::ScratchFolder();
    std::ofstream(SettingsFilePath(folder), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    fuzz::SilentPrompts prompts;
    ReadAppSettings(folder, StringTable::BuiltIn(Language::English), prompts);
    return 0;
}
