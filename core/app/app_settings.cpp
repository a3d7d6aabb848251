#include "app/app_settings.h"

#include "base/profile_file.h"
#include "base/string_ids.h"
#include "base/text_format.h"
#include "link/network_port_name.h"
#include "link/port_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace qtm {

namespace {

constexpr const char* kSection = "serial";
constexpr const char* kComPortKey = "comport";
constexpr const char* kTimeoutKey = "timeout";
constexpr const char* kMessageSwitchKey = "com_msg_win";
constexpr const char* kFastTransfersKey = "fast_transfers";
constexpr const char* kScanIntervalKey = "scan_interval";
constexpr const char* kCodePageKey = "codepage";
constexpr const char* kEchoKey = "echo";
constexpr const char* kRs485Key = "rs485";

constexpr int kMaxFolderAttempts = 10;
constexpr long kLongestScanInterval = 24L * 60 * 60 * 1000;

void Tell(IPrompts& prompts, std::string text, std::string caption)
{
    prompts.ShowMessage({std::move(text), std::move(caption), MessageIcon::None, false});
}

// The leading decimal integer of a text, 0 without one.
long LeadingInteger(const std::string& text)
{
    return std::strtol(text.c_str(), nullptr, 10);
}

// COM n for /dev/ttyS(n-1), so that messages name the port as the user knows it; 1 otherwise.
int ComPortOfDevice(const std::string& device)
{
    const int number = ComPortNumberOfDevice(device);
    return number > 0 ? number : 1;
}

void ReadComPort(const std::string& text, AppSettings& settings, const StringTable& strings, IPrompts& prompts)
{
    if (IsNetworkPortName(text)) {
        // A name that will not do is told, and the port stays the default rather than a guess.
        NetworkNameError error{};
        if (ParseNetworkPortName(text, &error))
            settings.devicePath = text;
        else
            prompts.ShowMessage({NetworkNameErrorText(strings, text, error), strings.Text(ids::kCaptionWarning),
                                 MessageIcon::Warning, false});
        return;
    }
    if (!text.empty() && text.front() == '/') {
        settings.devicePath = text;
        settings.comPort = ComPortOfDevice(text);
        return;
    }
    const long number = LeadingInteger(text);
    settings.comPort = number < 1 || number > 0xFFFF ? 1 : static_cast<int>(number);
}

std::string ComPortText(const AppSettings& settings)
{
    if (!settings.devicePath.empty() && settings.devicePath != PortDevicePath(settings.comPort))
        return settings.devicePath;
    return std::to_string(settings.comPort);
}

}  // namespace

std::string ApplicationDataFolder()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        return config;
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return std::string(home) + "/.config";
    return {};
}

std::string SettingsFolder(const std::string& applicationData)
{
    return applicationData + "/DAL-VEN/QTMUtil/";
}

std::string SettingsFilePath(const std::string& applicationData)
{
    return SettingsFolder(applicationData) + "QTMUtil.ini";
}

AppSettings ReadAppSettings(const std::string& applicationData, const StringTable& strings, IPrompts& prompts)
{
    AppSettings settings;
    if (applicationData.empty()) {
        Tell(prompts, strings.Text(ids::kSettingsNoAccess), strings.Text(ids::kCaptionInfo));
        settings.comPort = 0;
        return settings;
    }

    CSimpleIniA ini(false, false, false);
    if (!LoadProfileForUpdate(ini, SettingsFilePath(applicationData), nullptr))
        return settings;  // an unreadable file reads as defaults
    ReadComPort(ProfileText(ini, kSection, kComPortKey, "1"), settings, strings, prompts);
    // A time-out the connection page would refuse (a text without digits is 0) would make every
    // exchange fail, or wait for days, and be written back as it is (or wrapped): it keeps the default.
    const long timeout =
        LeadingInteger(ProfileText(ini, kSection, kTimeoutKey, std::to_string(kDefaultReplyTimeoutMs).c_str()));
    if (timeout >= kShortestReplyTimeout && timeout <= kLongestReplyTimeout)
        settings.replyTimeout = static_cast<int>(timeout);
    else
        prompts.ShowMessage({FormatText(strings.Text(ids::kRangeMessage), {kShortestReplyTimeout, kLongestReplyTimeout}),
                             strings.Text(ids::kCaptionWarning), MessageIcon::Warning, false});
    const std::string messageSwitch = ProfileText(ini, kSection, kMessageSwitchKey, "0");
    settings.messageBoxSwitch = !messageSwitch.empty() && LeadingInteger(messageSwitch) == 1;
    settings.fastTransfers = LeadingInteger(ProfileText(ini, kSection, kFastTransfersKey, "0")) == 1;
    // A day at most: anything longer is a typo, and a negative interval means none.
    const long interval = LeadingInteger(ProfileText(ini, kSection, kScanIntervalKey, "0"));
    settings.scanInterval = static_cast<int>(std::clamp<long>(interval, 0, kLongestScanInterval));
    // A name the program does not know keeps the default rather than guessing.
    settings.codePage = ParseCodePage(ProfileText(ini, kSection, kCodePageKey, "")).value_or(kDefaultCodePage);
    settings.echoMode = ParseEchoMode(ProfileText(ini, kSection, kEchoKey, "")).value_or(kDefaultEchoMode);
    settings.rs485Mode = ParseRs485Mode(ProfileText(ini, kSection, kRs485Key, "")).value_or(kDefaultRs485Mode);
    return settings;
}

void WriteAppSettings(const std::string& applicationData, const AppSettings& settings, const StringTable& strings,
                      IPrompts& prompts)
{
    if (applicationData.empty()) {
        Tell(prompts, strings.Text(ids::kSettingsCannotSave), strings.Text(ids::kCaptionInfo));
        return;
    }
    int lastError = 0;
    if (!CreateFolderPath(SettingsFolder(applicationData), &lastError)) {
        Tell(prompts, FormatText(strings.Text(ids::kSettingsCannotCreateFolder), {lastError}),
             strings.Text(ids::kCaptionInfoLastError));
        return;
    }

    const std::string path = SettingsFilePath(applicationData);
    CSimpleIniA ini(false, false, false);
    ini.SetSpaces(false);
    bool written = LoadProfileForUpdate(ini, path, nullptr);
    if (written) {
        ini.SetValue(kSection, kComPortKey, ComPortText(settings).c_str());
        ini.SetValue(kSection, kTimeoutKey, std::to_string(settings.replyTimeout).c_str());
        ini.SetValue(kSection, kMessageSwitchKey, settings.messageBoxSwitch ? "1" : "0");
        ini.SetValue(kSection, kFastTransfersKey, settings.fastTransfers ? "1" : "0");
        ini.SetValue(kSection, kScanIntervalKey, std::to_string(settings.scanInterval).c_str());
        // The code page and the echo are the user's own lines: the program never changes them,
        // so they are kept as written rather than added. The RS-485 mode is chosen on the
        // connection page too: it is written once it is not the default or the file names it.
        if (settings.rs485Mode != kDefaultRs485Mode || ini.GetValue(kSection, kRs485Key) != nullptr)
            ini.SetValue(kSection, kRs485Key, Rs485ModeName(settings.rs485Mode));
        written = SaveProfile(ini, path, nullptr);
    }
    if (written)
        return;
    // The file is written whole or not at all: each of the three keys the user set is told as
    // not written, in the order they are written.
    const int writeError = errno;
    for (int textId :
         {ids::kSettingsWriteFailed, ids::kSettingsTimeoutWriteFailed, ids::kSettingsMessageSwitchWriteFailed})
        Tell(prompts, FormatText(strings.Text(textId), {writeError}), strings.Text(ids::kCaptionInfoLastError));
}

bool CreateFolderPath(const std::string& path, int* lastError)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();

    // Walk back to the deepest folder that exists, then create forward from there.
    std::size_t end = folder.size();
    for (int attempt = 0; attempt < kMaxFolderAttempts; ++attempt) {
        const std::string part = folder.substr(0, end);
        if (mkdir(part.c_str(), 0755) == 0 || errno == EEXIST) {
            if (end == folder.size()) {
                struct stat st{};
                if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                    return true;
                *lastError = ENOTDIR;
                return false;
            }
            end = folder.find('/', end + 1);
            if (end == std::string::npos)
                end = folder.size();
            continue;
        }
        if (errno != ENOENT) {
            *lastError = errno;
            return false;
        }
        const std::size_t slash = end == 0 ? std::string::npos : folder.rfind('/', end - 1);
        if (slash == std::string::npos || slash == 0) {
            *lastError = ENOENT;
            return false;
        }
        end = slash;
    }
    *lastError = ENOENT;
    return false;
}

}  // namespace qtm
