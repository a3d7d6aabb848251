/*
 * Builds a firmware image as bytes: a position pattern, little-endian header words at fixed
 * offsets, an optional signature, and a CRC over the pages stored right after them. The result can
 * then be XOR-scrambled and truncated.
 */
#include "firmware_image.h"

#include "config/firmware_file.h"
#include "link/checksums.h"

#include <algorithm>
#include <fstream>

namespace qtm::test {

std::vector<std::uint8_t> MakeFirmware(const FirmwareShape& f)
{
    const std::size_t size = static_cast<std::size_t>(f.pages) * f.pageSize;
    // The buffer is at least 600 bytes so the fixed offsets fit small images, plus the CRC word
    // and ten spare bytes; 4 pages of 256 bytes give 1036.
    std::vector<std::uint8_t> b(std::max<std::size_t>(size, 600) + 2 + 10);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    auto le16 = [&](std::size_t at, std::uint16_t v) {
        b[at] = static_cast<std::uint8_t>(v);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    le16(512, f.pages);
    le16(514, f.pageSize);
    le16(520, f.version);
    if (f.signature)
        std::copy_n("DAL-VEN", 7, b.begin() + 541);
    const std::uint16_t crc = ServiceCrc16(b.data(), static_cast<std::uint16_t>(size));
    le16(size, static_cast<std::uint16_t>(f.spoilCrc ? crc ^ 1 : crc));
    if (f.scramble)
        for (std::uint8_t& x : b)
            x ^= kFirmwareScrambleKey;
    if (f.cutTo != 0)
        b.resize(f.cutTo);
    return b;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace qtm::test
