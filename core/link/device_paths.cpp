/*
 * Tests whether a path names a character device, and maps each link in a folder to the device it
 * resolves to. A missing folder gives an empty map.
 */
#include "link/device_paths.h"

#include <filesystem>
#include <sys/stat.h>

namespace qtm {

bool IsTerminalDevice(const std::string& path)
{
    struct stat st{};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

std::map<std::string, std::string> StableDeviceLinks(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> links;
    std::error_code error;
    // With the error-code form, a missing or unreadable folder leaves the iterator at its end, so
    // the loop does not run and nothing throws.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        std::error_code unresolved;
        const fs::path device = fs::canonical(entry.path(), unresolved);
        // A link whose target cannot be resolved is skipped; emplace keeps the first link seen for
        // a device that two links resolve to.
        if (!unresolved)
            links.emplace(device.string(), entry.path().string());
    }
    return links;
}

}  // namespace qtm
