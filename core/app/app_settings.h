// The program's own settings: the module's serial port, the reply time-out, whether
// communication errors show as message boxes, and fast transfers with the Modbus poll's scan
// interval, the code page of the module's texts, what to do with an adapter's echo, who switches an
// RS-485 adapter's driver. Kept in QTMUtil.ini, section "serial", in the folder DAL-VEN/QTMUtil of the user's
// configuration folder; read when the main window is created, written when it is asked to close.
// Every failure is shown and leaves the values in memory as they were.
#pragma once

#include "base/code_page.h"
#include "base/prompts.h"
#include "base/string_table.h"
#include "link/echo_mode.h"
#include "link/rs485_mode.h"
#include "link/service_link.h"

#include <string>

namespace qtm {

// The reply time-outs the connection page accepts, in milliseconds.
inline constexpr int kShortestReplyTimeout = 5000;
inline constexpr int kLongestReplyTimeout = 999999;

struct AppSettings {
    int comPort = 1;          // COM n; 0 when there is no port to use
    std::string devicePath;   // the port's device when it is not COM n's /dev/ttyS(n-1)
    int replyTimeout = static_cast<int>(kDefaultReplyTimeoutMs);  // milliseconds
    bool messageBoxSwitch = false;
    bool fastTransfers = false;
    int scanInterval = 0;  // milliseconds from one Modbus poll cycle to the next with fast transfers
    CodePage codePage = kDefaultCodePage;  // of the module's texts and the configuration files
    EchoMode echoMode = kDefaultEchoMode;  // of the adapter: whether it hears its own requests
    Rs485Mode rs485Mode = kDefaultRs485Mode;  // who switches the adapter's RS-485 driver

    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

// $XDG_CONFIG_HOME, otherwise $HOME/.config; empty when neither is known.
std::string ApplicationDataFolder();
// <application data>/DAL-VEN/QTMUtil/ and the settings file in it.
std::string SettingsFolder(const std::string& applicationData);
std::string SettingsFilePath(const std::string& applicationData);

// Reads the settings; an empty `applicationData` is shown as "Config file | No Access" and gives
// no port. A missing file or key gives the default, and so does a time-out the connection page
// would refuse, with the page's range message.
AppSettings ReadAppSettings(const std::string& applicationData, const StringTable& strings, IPrompts& prompts);
// Creates the folders that are missing and writes the keys, keeping whatever else the
// file holds.
void WriteAppSettings(const std::string& applicationData, const AppSettings& settings, const StringTable& strings,
                      IPrompts& prompts);

// Creates the folder and every missing parent, parents first, with at most ten attempts to
// create a folder in all. A folder that exists already counts as created. False with the errno
// of the failing attempt in *lastError.
bool CreateFolderPath(const std::string& path, int* lastError);

}  // namespace qtm
