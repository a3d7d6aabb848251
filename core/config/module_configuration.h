// Reading and saving the module's general configuration.
#pragma once

#include "operation/operation_context.h"

#include <optional>
#include <string_view>

namespace qtm {

// A value of the page outside what the module accepts.
struct RangeViolation {
    const char* field;
    int minimum;
    int maximum;
};

// Address 1-247, frame interval 4-255, readout pause 1-255, assignment temperature 0-50, and the
// RS485 lists and the check boxes within their items.
std::optional<RangeViolation> CheckConfigurationRanges(const ModuleConfig& config);

// The range of one field of the model, or nothing when the page takes any value for it.
std::optional<RangeViolation> ConfigurationRangeOf(std::string_view field);

// Reads the configuration block; on success configRead is set and the channel count follows
// the hardware, on failure configRead is cleared and 64 channels remain. True on success.
bool ReadConfiguration(OperationContext& ctx);

// Asks, checks the ranges, builds the write block from the document and writes it. A value out
// of range is reported and nothing is sent. True when the module took it.
bool SaveConfiguration(OperationContext& ctx);

}  // namespace qtm
