/*
 * Simulates several modules sharing one line. ParseBusMembers reads the --bus list of address,
 * baud and optional parity. ModuleBus builds one module per member at the same index, and Serve
 * hands a frame to the first member whose address and baud match, staying silent otherwise.
 */
#include "module_bus.h"

#include "modbus_server.h"

#include "base/number_text.h"

#include <algorithm>

namespace qtm::sim {

bool ParseBusMembers(std::string_view text, std::vector<BusMember>& members, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error != nullptr)
            *error = "--bus: " + why;
        return false;
    };
    // The list is cleared first; on failure it keeps the entries read before the bad item.
    members.clear();
    // Example: "1:9600,2:19200:e" gives address 1 at 9600 baud and address 2 at 19200 baud with
    // even parity; a trailing comma ends the list, but an empty item between commas fails for lack
    // of a colon.
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);

        BusMember member;
        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos)
            return fail("expected ADDR:BAUD[:PARITY], got '" + std::string(item) + "'");
        unsigned address = 0;
        std::string why;
        if (!ParseNumber(item.substr(0, colon), address, &why) || address < 1 || address > 247)
            return fail(WithReason("an address takes 1 to 247", why));
        member.address = static_cast<std::uint8_t>(address);
        item = item.substr(colon + 1);
        const std::size_t second = item.find(':');
        const auto bauds = BaudRateList();
        if (!ParseNumber(item.substr(0, second), member.baud, &why) ||
            std::find(bauds.begin(), bauds.end(), member.baud) == bauds.end())
            return fail(WithReason("a baud rate takes one of the module's rates, 300 to 921600", why));
        if (second != std::string_view::npos) {
            const std::string_view parity = item.substr(second + 1);
            if (parity == "n")
                member.parity = Parity::None;
            else if (parity == "e")
                member.parity = Parity::Even;
            else if (parity == "o")
                member.parity = Parity::Odd;
            else
                return fail("a parity takes n, e or o");
        }
        // The same address may appear at different rates, since Serve can tell them apart by the
        // line's baud.
        for (const BusMember& m : members)
            if (m.address == member.address && m.baud == member.baud)
                return fail("two modules at address " + std::to_string(address) + " and " +
                            std::to_string(member.baud) + " baud");
        members.push_back(member);
    }
    if (members.empty())
        return fail("expected ADDR:BAUD[:PARITY],...");
    return true;
}

ModuleBus::ModuleBus(const std::vector<BusMember>& members, const ModuleOptions& options) : members_(members)
{
    modules_.reserve(members.size());
    for (const BusMember& member : members) {
        // Each module gets the shared options with only its slave address replaced.
        ModuleOptions own = options;
        own.slaveAddress = member.address;
        modules_.emplace_back(own);
    }
}

std::optional<Block> ModuleBus::Serve(std::span<const std::uint8_t> frame, std::optional<std::uint32_t> lineBaud)
{
    if (frame.empty())
        return std::nullopt;
    // Without a line baud any rate matches, so of two members at one address the first one listed
    // answers.
    for (std::size_t i = 0; i < members_.size(); ++i)
        if (members_[i].address == frame[0] && (!lineBaud || members_[i].baud == *lineBaud))
            return ServeModbus(modules_[i], frame);
    return std::nullopt;
}

}  // namespace qtm::sim
