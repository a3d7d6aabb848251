// The module's general configuration, its counters and bus status, as the document holds them.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace qtm {

inline constexpr int kModuleTypeDefault = 100;
inline constexpr int kQtm202k = 101;  // RS232 twin
inline constexpr int kQtm502k = 102;  // RS485
inline constexpr int kMaxGroups = 10;

struct ModuleConfig {
    int moduleType = kModuleTypeDefault;
    int hwVersionMinor = 0;  // also decides the channel count: above 1 means 100 channels
    int hwVersionMajor = 0;
    int fwVersionMinor = 0;
    int fwVersionMajor = 0;
    std::string hwVersionText = "---";
    std::string fwVersionText = "---";

    int baudrate1 = 7;  // RS485 baud rate index into 300 ... 921600 bps; 7 = 9600
    int bytesize1 = 3;  // 0-3 = 5-8 data bits
    int stopbits1 = 0;  // 0 one, 1 two
    int parity1 = 0;    // 0 none, 1 even, 2 odd
    int frameinterval1 = 4;
    int protocol = 0;  // 0 Modbus RTU slave
    // Byte 6 of the bus status block, written back at configuration byte 32. Empty until the
    // bus status has been read since the program started.
    std::optional<int> busStatusByte6;
    int bytesize2 = 0;
    int stopbits2 = 0;
    int parity2 = 0;
    int cfgByte34 = 0;
    int cfgByte35 = 0;
    int cfgByte48 = 0;
    int devaddress = 1;
    int sysalarmsnd = 0;
    int cfgFlag83b1 = 0;
    int cfgByte84 = 0;
    int baudrate2 = 0;  // 1-Wire: 0 standard, 1 overdrive
    int tempreadstep = 1;
    int dataformat = 0;
    int cfgByte88 = 0;
    int cfgByte89 = 0;
    int apcmode = 0;
    int singleRead = 0;
    int writeThTl = 0;
    int apcmodetemp = 0;
    int groupCount = 0;
    std::array<int, kMaxGroups> groups = {0x10, 0x28};
};

// Clearing: the defaults of a new document, leaving the fields a clear keeps.
void ClearModuleConfig(ModuleConfig& config);

inline constexpr int kNotRead = 0xFFFF;

struct ModuleDiagnostics {
    int rs485FrameErrors = kNotRead;
    int rs485ParityErrors = kNotRead;
    int oneWireSearchErrors = kNotRead;
    int oneWireReadErrors = kNotRead;
    int wdRestarts = kNotRead;
    int poRestarts = kNotRead;
    int buttonRestarts = kNotRead;
    int boRestarts = kNotRead;
    int foundSensors = 0;
    int busFlags = kNotRead;
    bool countersRead = false;
    bool restartCountersRead = false;
};

void ClearModuleDiagnostics(ModuleDiagnostics& diagnostics);

}  // namespace qtm
