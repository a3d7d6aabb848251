// The program's settings file read as the program starts.
#include "fuzz_support.h"

#include "app/app_settings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qtm;
    // The settings live in DAL-VEN/QTMUtil below the folder: made once, as the program does
    // when it first saves them, so that every input is read rather than a missing file.
    static const std::string folder = [] {
        const std::string& scratch = fuzz::ScratchFolder();
        int lastError = 0;
        if (!CreateFolderPath(SettingsFolder(scratch), &lastError))
            fuzz::Stop("cannot make the settings folder");
        return scratch;
    }();
    fuzz::WriteFile(SettingsFilePath(folder), data, size);
    fuzz::SilentPrompts prompts;
    ReadAppSettings(folder, StringTable::BuiltIn(Language::English), prompts);
    return 0;
}
