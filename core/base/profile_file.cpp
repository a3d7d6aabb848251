/*
 * Reads, cuts and writes INI profiles through SimpleIni. Every load goes through the size-limited
 * regular-file reader, and every save goes through a temporary file and a rename.
 */
#include "base/profile_file.h"

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "base/system_error.h"

#include <cerrno>

namespace qtm {

std::string ProfileText(const CSimpleIniA& ini, const char* section, const char* key, const char* missing)
{
    // A value of 100 characters comes back as its first 63, matching the 64-byte buffer a profile
    // read fills.
    return std::string(ini.GetValue(section, key, missing)).substr(0, kProfileValueLength);
}

bool LoadProfileForUpdate(CSimpleIniA& ini, const std::string& path, std::string* error)
{
    std::string content;
    if (!ReadRegularFile(path, kLargestTextFile, content, error))
        return errno == ENOENT;
    if (ini.LoadData(content) < 0)
        return FailWithErrno(error, "cannot read " + path);
    return true;
}

bool SaveProfile(const CSimpleIniA& ini, const std::string& path, std::string* error)
{
    std::string content;
    if (ini.Save(content) < 0) {
        errno = EINVAL;
        return FailWithErrno(error, "cannot format " + path);
    }
    return WriteFileAtomically(path, content, error);
}

}  // namespace qtm
