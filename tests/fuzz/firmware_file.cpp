// A firmware file checked before an upload: signature, pages, scrambling and CRC.
#include "config/firmware_file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qtm::CheckFirmware(std::vector<std::uint8_t>(data, data + size));
    return 0;
}
