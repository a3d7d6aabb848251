/*
 * Reads and writes the module's configuration block and stops values the module would not accept
 * from being written. A static table ties each checked ModuleConfig field to its name and allowed
 * range. The RS485 list ranges come from the page's item lists and the baud rate list, so they
 * follow those lists. ReadConfiguration updates the document's configRead flag and channel count,
 * and SaveConfiguration uses configRead to decide whether to warn before overwriting.
 */
#include "config/module_configuration.h"

#include "base/string_ids.h"
#include "config/configuration_page.h"
#include "link/line_settings.h"
#include "link/block_addresses.h"

#include <vector>

namespace qtm {

namespace {

struct RangeRule {
    int ModuleConfig::*field;
    RangeViolation range;
};

// Gives the last index of the page list with this field, or 0 when no list has it, which leaves 0
// as the only value in range.
int LastIndexOf(std::string_view field)
{
    for (const ConfigurationList& list : ConfigurationLists())
        if (field == list.field)
            return static_cast<int>(list.items.size()) - 1;
    return 0;
}

// What the page lets the user type or choose; a value outside its list would reach the module as
// a byte the module does not know.
const std::vector<RangeRule>& Ranges()
{
    // Built on first use. Checking stops at the first field out of range, so this order decides
    // which violation is reported when several fields are out.
    static const std::vector<RangeRule> ranges = {
        {&ModuleConfig::devaddress, {"devaddress", 1, 247}},
        {&ModuleConfig::frameinterval1, {"frameinterval1", 4, 255}},
        {&ModuleConfig::tempreadstep, {"tempreadstep", 1, 255}},
        {&ModuleConfig::apcmodetemp, {"apcmodetemp", 0, 50}},
        {&ModuleConfig::baudrate1, {"baudrate1", 0, static_cast<int>(BaudRateList().size()) - 1}},
        {&ModuleConfig::parity1, {"parity1", 0, LastIndexOf("parity1")}},
        {&ModuleConfig::stopbits1, {"stopbits1", 0, LastIndexOf("stopbits1")}},
        {&ModuleConfig::sysalarmsnd, {"sysalarmsnd", 0, 1}},
        {&ModuleConfig::apcmode, {"apcmode", 0, 1}},
        {&ModuleConfig::singleRead, {"singleRead", 0, 1}},
        {&ModuleConfig::writeThTl, {"writeThTl", 0, 1}},
    };
    return ranges;
}

}  // namespace

std::optional<RangeViolation> CheckConfigurationRanges(const ModuleConfig& config)
{
    for (const RangeRule& r : Ranges()) {
        const int v = config.*r.field;
        if (v < r.range.minimum || v > r.range.maximum)
            return r.range;
    }
    return std::nullopt;
}

std::optional<RangeViolation> ConfigurationRangeOf(std::string_view field)
{
    for (const RangeRule& r : Ranges()) {
        // Matches by the field's name, so a name missing from the table gives nothing.
        if (field == r.range.field)
            return r.range;
    }
    return std::nullopt;
}

bool ReadConfiguration(OperationContext& ctx)
{
    ctx.OpenProgress(ids::kConfigReading, 3);
    const TransactionResult r =
        ctx.Request({fn::kRead, kBlockAddresses.configRead, static_cast<std::uint16_t>(kConfigReadLength), {}});
    if (r != result::kSuccess) {
        ctx.FinishProgress(ids::kConfigNotRead);
        ctx.doc.configRead = false;
        ctx.doc.channelCount = 64;
        ctx.ShowReadFailure(ids::kConfigNotReadCheck);
        return false;
    }
    ctx.FinishProgress(ids::kConfigRead);
    ctx.doc.configRead = true;
    ctx.doc.channelCount = ctx.doc.ChannelCountOfHardware();
    return true;
}

bool SaveConfiguration(OperationContext& ctx)
{
    // The overwrite warning is asked only when no configuration has been read. A No to either
    // question returns false before any check or request.
    if (!ctx.doc.configRead && !ctx.Ask(ids::kConfigAskOverwriteUnread, ids::kCaptionWarning, MessageIcon::Error))
        return false;
    if (!ctx.Ask(ids::kConfigAskSave, ids::kCaptionWarning, MessageIcon::Question))
        return false;
    // A value the module does not accept never leaves the program.
    if (const auto bad = CheckConfigurationRanges(ctx.doc.Config())) {
        ctx.Show(ids::kRangeMessage, ids::kCaptionError, MessageIcon::Error, {bad->minimum, bad->maximum});
        return false;
    }
    // The block is built only after the ranges have passed. It is read back below as the write's
    // payload, and its size as the quantity.
    ctx.doc.BuildConfigWriteBlock();

    ctx.progress.Create();
    ctx.progress.SetMessage(ctx.Text(ids::kConfigSaving));
    ctx.progress.SetRange(0, 3);
    // The progress steps to 2 before the write. A failure closes it there, and success closes it
    // at 3.
    ctx.progress.SetPos(1);
    ctx.progress.SetPos(2);
    const ConfigWriteBlock& block = ctx.doc.GetConfigWriteBlock();
    const TransactionResult r =
        ctx.Request({fn::kWrite, kBlockAddresses.configWrite, static_cast<std::uint16_t>(block.size()), block});
    if (r != result::kSuccess) {
        ctx.CloseProgressAt(ids::kConfigNotSaved, 2);
        ctx.Show(ids::kConfigNotSavedCheck, ids::kCaptionWarning, MessageIcon::Warning);
        return false;
    }
    ctx.CloseProgressAt(ids::kConfigSaved, 3);
    return true;
}

}  // namespace qtm
