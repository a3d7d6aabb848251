// A firmware file (*.bin): the program image, its information block and its CRC word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qtm {

inline constexpr std::size_t kFirmwareBufferSize = 133120;
// Files may be stored scrambled: every byte combined by exclusive-or with this key.
inline constexpr std::uint8_t kFirmwareScrambleKey = 0xA7;
inline constexpr const char* kFirmwareSignature = "DAL-VEN";
inline constexpr std::size_t kFirmwareSignatureOffset = 541;
// A page travels in one request: 8 bytes of header and CRC, the rest of the 512-byte area.
inline constexpr std::size_t kLargestPageSize = 504;
// Page numbers travel as addresses and run 0 to N: page 254 would read as the end of the upload.
inline constexpr std::size_t kMostPages = 253;

struct FirmwareImage {
    std::vector<std::uint8_t> buffer;  // 133120 bytes: the file's first bytes, then 0xFF
    std::size_t bytesRead = 0;
    bool scrambled = false;
    std::uint16_t pageCount = 0;
    std::uint16_t pageSize = 0;
    std::uint16_t version = 0;  // program type and version: major x 256 + minor
    std::uint16_t storedCrc = 0;
    std::uint16_t computedCrc = 0;

    // The bytes of page p: pageSize bytes from p x pageSize, 0xFF past the buffer.
    std::vector<std::uint8_t> Page(std::size_t page) const;
};

enum class FirmwareFileError {
    None,
    Unreadable,    // nothing could be read
    NoSignature,   // not a firmware file, scrambled or not
    InvalidPages,  // the pages the file names cannot be sent
};

struct FirmwareFile {
    FirmwareFileError error = FirmwareFileError::None;
    int reasonId = 0;         // a text saying why the pages cannot be sent
    int reasonNumber = 0;     // the number it names
    FirmwareImage image;
};

// Checks the bytes of a file: signature (unscrambling once), page count and size, CRC.
FirmwareFile CheckFirmware(const std::vector<std::uint8_t>& fileBytes);

// Reads at most the first 133120 bytes of the file and checks them.
FirmwareFile ReadFirmwareFile(const std::string& path);

}  // namespace qtm
