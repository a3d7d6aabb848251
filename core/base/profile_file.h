// Private-profile (INI) files as the program keeps them: SimpleIni with case-insensitive keys,
// values of at most 63 characters, and a file that is replaced whole or not at all.
#pragma once

#include <SimpleIni.h>

#include <string>

namespace qtm {

// A private-profile read fills a 64-byte buffer: at most 63 characters of a value arrive.
inline constexpr std::size_t kProfileValueLength = 63;

// The value, cut to its first 63 characters; `missing` when the key is not there.
std::string ProfileText(const CSimpleIniA& ini, const char* section, const char* key, const char* missing);

// Loads the file for an update. A file that does not exist loads empty; false (errno kept and
// the reason in *error) when it exists and cannot be read.
bool LoadProfileForUpdate(CSimpleIniA& ini, const std::string& path, std::string* error);

// Writes `ini` through a temporary file beside `path` and a rename, so that a full disk or a
// crash never leaves half a file. False with errno kept and the reason in *error.
bool SaveProfile(const CSimpleIniA& ini, const std::string& path, std::string* error);

}  // namespace qtm
