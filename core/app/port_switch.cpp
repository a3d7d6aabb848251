#include "app/port_switch.h"

#include "base/string_ids.h"
#include "link/port_names.h"

namespace qtm {

namespace {

constexpr int kPortMissing = 2;    // the error code shown for a saved port that is not present
constexpr int kNoPortChosen = -1;  // the error code shown when "<None>" was picked
constexpr int kOpenFailed = 0;     // the error code shown after the link's own message

void Warn(const StringTable& strings, IPrompts& prompts, PortFailure failure, const PagePort& port, int code)
{
    prompts.ShowMessage({PortFailureText(strings, failure, port.number, port.device, code),
                         strings.Text(ids::kCaptionWarning), MessageIcon::Warning, false});
}

// Leaves the link on its default port with nothing chosen.
PagePort NoPort(IModulePort& port)
{
    port.SetPort(0, {});
    return {};
}

}  // namespace

PagePort OpenPortAtStart(IModulePort& port, const StringTable& strings, IPrompts& prompts, const PagePort& saved,
                         bool present)
{
    if (saved.device.empty() || !present) {
        Warn(strings, prompts, PortFailure::OpenTryOther, saved, kPortMissing);
        return {};
    }
    port.OpenPort();
    return saved;
}

std::optional<PagePort> SwitchPort(IModulePort& port, const StringTable& strings, IPrompts& prompts,
                                   const PagePort& current, const PagePort& chosen)
{
    if (chosen.device.empty()) {
        Warn(strings, prompts, PortFailure::OpenTryOther, current, kNoPortChosen);
        return NoPort(port);
    }
    if (port.ClosePort() != 1)
        return std::nullopt;

    // Try the chosen port.
    const PagePort next{port.SetPort(chosen.number, chosen.device), chosen.device};
    if (port.OpenPort() == 1)
        return next;
    Warn(strings, prompts, PortFailure::Open, next, kOpenFailed);

    // Go back to the port that was open.
    const PagePort previous{port.SetPort(current.number, current.device), current.device};
    if (port.OpenPort() == 1)
        return previous;
    Warn(strings, prompts, PortFailure::OpenTryOther, current, kOpenFailed);
    return NoPort(port);
}

}  // namespace qtm
