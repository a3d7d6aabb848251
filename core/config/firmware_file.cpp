/*
 * Turns a firmware file's bytes into a FirmwareImage and decides whether it can be sent.
 * CheckFirmware copies at most the buffer size into a 0xFF-filled buffer and unscrambles it once
 * when the signature is missing. It then reads the page count, page size and version from offsets
 * 512, 514 and 520, and the stored CRC from just past the image. A FirmwareFile carries the first
 * refusal found, with an optional text and number; Page later slices an accepted image for the
 * upload.
 */
#include "config/firmware_file.h"

#include "base/string_ids.h"
#include "base/regular_file.h"
#include "link/checksums.h"

#include <algorithm>
#include <cstring>

namespace qtm {

namespace {

std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // Bytes past the vector read as 0xFF, so a word lying wholly outside it reads 0xFFFF.
    const std::uint8_t low = at < b.size() ? b[at] : 0xFF;
    const std::uint8_t high = at + 1 < b.size() ? b[at + 1] : 0xFF;
    return static_cast<std::uint16_t>(low | (high << 8));
}

bool HasSignature(const std::vector<std::uint8_t>& b)
{
    const std::size_t n = std::strlen(kFirmwareSignature);
    return std::equal(b.begin() + kFirmwareSignatureOffset, b.begin() + kFirmwareSignatureOffset + n,
                      reinterpret_cast<const std::uint8_t*>(kFirmwareSignature));
}

FirmwareFile Refuse(FirmwareFile file, FirmwareFileError error, int reasonId = 0, int number = 0)
{
    file.error = error;
    file.reasonId = reasonId;
    file.reasonNumber = number;
    return file;
}

}  // namespace

std::vector<std::uint8_t> FirmwareImage::Page(std::size_t page) const
{
    std::vector<std::uint8_t> bytes(pageSize, 0xFF);
    // With 256-byte pages, page 2 is bytes 512 to 767. Page pageCount starts where the image ends,
    // so it begins with the stored CRC word.
    const std::size_t from = page * pageSize;
    for (std::size_t i = 0; i < bytes.size() && from + i < buffer.size(); ++i)
        bytes[i] = buffer[from + i];
    return bytes;
}

FirmwareFile CheckFirmware(const std::vector<std::uint8_t>& fileBytes)
{
    FirmwareFile file;
    FirmwareImage& image = file.image;
    image.bytesRead = std::min(fileBytes.size(), kFirmwareBufferSize);
    image.buffer.assign(kFirmwareBufferSize, 0xFF);
    std::copy_n(fileBytes.begin(), image.bytesRead, image.buffer.begin());
    if (image.bytesRead == 0)
        return Refuse(std::move(file), FirmwareFileError::Unreadable);

    if (!HasSignature(image.buffer)) {
        // The filling beyond the bytes read stays 0xFF.
        for (std::size_t i = 0; i < image.bytesRead; ++i)
            image.buffer[i] ^= kFirmwareScrambleKey;
        image.scrambled = true;
        if (!HasSignature(image.buffer))
            return Refuse(std::move(file), FirmwareFileError::NoSignature);
    }

    image.pageCount = Le16(image.buffer, 512);
    image.pageSize = Le16(image.buffer, 514);
    image.version = Le16(image.buffer, 520);
    const std::size_t imageSize = static_cast<std::size_t>(image.pageCount) * image.pageSize;
    // With 200 pages of 256 bytes the image is 51200 bytes long, and the CRC word sits at bytes
    // 51200 and 51201.
    image.storedCrc = Le16(image.buffer, imageSize);
    // A file shorter than the image it names is refused without a reason text. This test comes
    // first, so a page count of zero (image size 0) passes it and is caught by the next test.
    if (image.bytesRead < imageSize)
        return Refuse(std::move(file), FirmwareFileError::InvalidPages);
    if (image.pageCount == 0 || image.pageSize == 0)
        return Refuse(std::move(file), FirmwareFileError::InvalidPages, ids::kFirmwareNoPages);
    if (image.pageSize > kLargestPageSize)
        return Refuse(std::move(file), FirmwareFileError::InvalidPages, ids::kFirmwarePageTooLarge, image.pageSize);
    if (image.pageCount > kMostPages)
        return Refuse(std::move(file), FirmwareFileError::InvalidPages, ids::kFirmwareTooManyPages, image.pageCount);
    // The length goes in 16 bits wide, as the file's maker computed it.
    image.computedCrc = ServiceCrc16(image.buffer.data(), static_cast<std::uint16_t>(imageSize));
    return file;
}

FirmwareFile ReadFirmwareFile(const std::string& path)
{
    // What cannot be read (a FIFO or device among them) checks as an empty file.
    std::string content;
    ReadRegularFileHead(path, kFirmwareBufferSize, content, nullptr);
    return CheckFirmware(std::vector<std::uint8_t>(content.begin(), content.end()));
}

}  // namespace qtm
