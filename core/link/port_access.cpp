/*
 * Builds the text shown when a port would not open: the system's words for the error, then one
 * hint. The hint is chosen by whether the name is a network port, whether its far end said
 * anything, and the error code. For a denied tty, GroupToJoin compares the device's owning group
 * with the process's groups and looks its name up in the group database, to tell whether joining
 * that group would help.
 */
#include "link/port_access.h"

#include "base/string_ids.h"
#include "base/text_format.h"
#include "link/network_port_name.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qtm {

namespace {

// The group that owns the device, when it grants read and write and the user is not in it: then
// joining it is the cure. Nothing otherwise (a device closed to its group too, or unknown).
std::optional<std::string> GroupToJoin(const std::string& device)
{
    struct stat st{};
    if (stat(device.c_str(), &st) != 0 || (st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return std::nullopt;
    // Called with 0, getgroups returns how many supplementary groups there are. A failure (-1), or
    // a failed second call, leaves the list empty, and then only the effective group is compared.
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
    if (count > 0 && getgroups(count, groups.data()) < 0)
        groups.clear();
    if (getegid() == st.st_gid || std::find(groups.begin(), groups.end(), st.st_gid) != groups.end())
        return std::nullopt;
    const group* g = getgrgid(st.st_gid);
    if (g == nullptr || g->gr_name == nullptr)
        return std::nullopt;
    // Copied at once, as getgrgid's result lives in storage that a later call may reuse.
    return std::string(g->gr_name);
}

}  // namespace

bool SaysThePortIsTaken(const std::string& words)
{
    std::string lower = words;
    // Lower-cased first, so "Port already in use" and "BUSY" both match.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("in use") != std::string::npos || lower.find("busy") != std::string::npos;
}

std::string FarEndHint(const std::string& device, const std::string& farEndSaid, const StringTable& strings)
{
    if (farEndSaid.empty())
        return {};
    const int id = SaysThePortIsTaken(farEndSaid) ? ids::kNetworkBusy : ids::kNetworkClosedSaying;
    return FormatText(strings.Text(id), {device, farEndSaid});
}

std::string SystemErrorLine(int error)
{
    return "\n" + std::string(std::strerror(error));
}

std::string PortAccessHint(int error, const std::string& device, const StringTable& strings,
                           const std::string& farEndSaid)
{
    std::string hint = SystemErrorLine(error);
    // The far end's words, when there are any, win over what the error code says.
    if (IsNetworkPortName(device) && !farEndSaid.empty()) {
        hint += FarEndHint(device, farEndSaid, strings);
    } else if (IsNetworkPortName(device)) {
        // What the system says of a socket tells a technician little about the device server.
        const int id = error == ENXIO ? ids::kNetworkHostUnknown
                       : error == ETIMEDOUT ? ids::kNetworkNoAnswer
                       : error == ECONNREFUSED ? ids::kNetworkRefused
                       : error == EPROTONOSUPPORT ? ids::kNetworkNotRfc2217
                                                  : 0;
        if (id != 0)
            hint += FormatText(strings.Text(id), {device});
    } else if (error == EACCES || error == EPERM) {
        if (const auto group = GroupToJoin(device))
            hint += FormatText(strings.Text(ids::kPortAccessDenied), {device, *group, *group});
    } else if (error == EBUSY) {
        // Open turns a lock already held on the device into EBUSY, so a second program on the same
        // device lands here too.
        hint += FormatText(strings.Text(ids::kPortInUse), {device});
    }
    return hint;
}

}  // namespace qtm
