#include "link/port_access.h"

#include "base/string_ids.h"
#include "base/text_format.h"

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>

namespace qtm {

namespace {

// The group that owns the device; "dialout", where serial ports usually belong, when unknown.
std::string DeviceGroup(const std::string& device)
{
    struct stat st{};
    if (stat(device.c_str(), &st) == 0) {
        if (const group* g = getgrgid(st.st_gid); g != nullptr && g->gr_name != nullptr)
            return g->gr_name;
    }
    return "dialout";
}

}  // namespace

std::string PortAccessHint(int error, const std::string& device, const StringTable& strings)
{
    if (error != EACCES && error != EPERM)
        return {};
    const std::string group = DeviceGroup(device);
    return FormatText(strings.Text(ids::kPortAccessDenied), {device, group, group});
}

}  // namespace qtm
