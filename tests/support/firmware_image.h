// Firmware files for tests: pages of a recognisable pattern, the information block and the CRC
// word after the image, shaped as a case needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qtm::test {

struct FirmwareShape {
    std::uint16_t pages = 4;
    std::uint16_t pageSize = 256;
    std::uint16_t version = 0x0307;
    bool scramble = false;
    bool signature = true;
    bool spoilCrc = false;
    std::size_t cutTo = 0;  // 0: the whole file
};

std::vector<std::uint8_t> MakeFirmware(const FirmwareShape& shape);

// Writes the bytes to the file at `path`.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace qtm::test
