// One measuring channel: its configuration, and its measurement as last read.
#pragma once

#include <cstdint>
#include <string>

namespace qtm {

inline constexpr int kMaxChannels = 100;

struct ChannelConfig {
    int index = 0;
    std::string sensorsn;     // 16 upper-case hex digits, or empty: no sensor
    std::string snCheckText;  // the edit rules' verdict on the serial number last typed
    std::string place;        // the module keeps 9 characters
    std::string temphi = "0";
    std::string templo = "0";
    std::string configByteText = "0";
    std::string tempoffset = "0";
    int enable = 0;
    int set = 0;
    int sensorfamily = 0;
    int sensortype = 0;
    int modified = 0;
    int thTlWrite = 0;

    bool operator==(const ChannelConfig&) const = default;
};

// Clearing keeps thTlWrite.
void ClearChannelConfig(ChannelConfig& channel, int index);

inline constexpr int kStatusNotRead = 0xFFFF;

struct ChannelState {
    int status = kStatusNotRead;
    int previousStatus = kStatusNotRead;
    std::int16_t value = 0;
    std::string statusLetters;
    std::string valueText;
};

// Clearing keeps valueText.
void ClearChannelState(ChannelState& state);

// Eight letters, one per condition: busy P/N, found F/=, enabled E/D, above Hi H/T, below Lo
// L/T, assigned S/_, "_", CRC E/C.
std::string StatusLetters(int status);

}  // namespace qtm
