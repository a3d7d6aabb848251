// The .utl configuration file: INI text with the sections "general" and "channels".
#pragma once

#include "base/prompts.h"
#include "base/string_table.h"
#include "model/module_config.h"

#include <string>

namespace qtm {

class CQtmUtilDoc;

// Reads the file into the document (cleared first). Invalid channel values are reported through
// `prompts` (may be null) one at a time, in the texts of `strings`, and left at their defaults.
// False, with the document untouched, when the file cannot be read.
bool ReadConfigurationFile(CQtmUtilDoc& doc, const std::string& path, IPrompts* prompts, const StringTable& strings,
                           std::string* error);
// The same from the file's text, read already; false when it is no INI text.
bool ReadConfigurationText(CQtmUtilDoc& doc, const std::string& content, IPrompts* prompts, const StringTable& strings);

// Writes the document's configuration into the file, replacing its keys and keeping every other
// key, section and comment it holds. The file is replaced whole or not at all.
bool WriteConfigurationFile(CQtmUtilDoc& doc, const std::string& path, std::string* error);

// Copies the general values that a configuration file holds (its 13 keys) between configurations.
void CopyFileGeneralValues(const ModuleConfig& from, ModuleConfig& to);

}  // namespace qtm
