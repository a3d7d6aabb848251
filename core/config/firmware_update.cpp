/*
 * Carries out a firmware upload over an OperationContext. The file is read and checked first, then
 * the module's configuration is read for its version, then the user is asked; only after that are
 * requests sent. The upload is one begin command, one request per page with the page number as its
 * address, and one end command. Any failed request closes the progress with the aborted text and
 * ends the upload. Every refusal or cancellation before the begin command leaves the module
 * untouched.
 */
#include "config/firmware_update.h"

#include "base/string_ids.h"
#include "config/module_configuration.h"

namespace qtm {

namespace {

constexpr std::uint16_t kPageQuantity = 0x0100;
constexpr std::chrono::milliseconds kClosingPause{200};

int FileErrorText(FirmwareFileError e)
{
    switch (e) {
    case FirmwareFileError::Unreadable: return ids::kFirmwareFileUnreadable;
    case FirmwareFileError::NoSignature: return ids::kFirmwareInvalidFormat;
    // InvalidPages lands here. UpdateFirmware calls this only for a refused file, so None does not
    // arrive here.
    default: return ids::kFirmwareInvalidPages;
    }
}

void CloseUpload(OperationContext& ctx, int textId)
{
    ctx.progress.SetMessage(ctx.Text(textId));
    // The final text stays visible for the 200 ms pause before the progress window is destroyed.
    ctx.pause(kClosingPause);
    ctx.progress.DestroyWindow();
}

}  // namespace

FirmwareUpdateResult UpdateFirmware(OperationContext& ctx, const std::string& path,
                                    const std::function<bool()>& readConfiguration)
{
    const FirmwareFile file = ReadFirmwareFile(path);
    if (file.error != FirmwareFileError::None) {
        std::string text = ctx.Text(FileErrorText(file.error));
        if (file.reasonId != 0)
            text += "\r\n" + ctx.Format(file.reasonId, {file.reasonNumber});
        ctx.prompts.ShowMessage({text, ctx.Text(ids::kCaptionError), MessageIcon::Error, false});
        return FirmwareUpdateResult::FileRefused;
    }
    const FirmwareImage& image = file.image;

    // The module's firmware version; without it there is nothing to compare nor anyone to send to.
    // The read comes before the CRC verdict, so that what it read is shown whatever the verdict.
    const bool read = readConfiguration ? readConfiguration() : ReadConfiguration(ctx);
    if (!read)
        return FirmwareUpdateResult::Cancelled;
    if (image.computedCrc != image.storedCrc) {
        ctx.Show(ids::kFirmwareCrcError, ids::kCaptionError, MessageIcon::Error);
        return FirmwareUpdateResult::FileRefused;
    }
    const ModuleConfig& c = ctx.doc.Config();
    // Version 2.5 gives 2 x 256 + 5 = 517, so an image version of 516 counts as older and brings
    // the extra question.
    const unsigned moduleVersion = static_cast<std::uint16_t>(c.fwVersionMajor * 256 + c.fwVersionMinor);
    if (image.version < moduleVersion &&
        !ctx.Ask(ids::kFirmwareAskOlderVersion, ids::kCaptionQuestion, MessageIcon::Question))
        return FirmwareUpdateResult::Cancelled;
    if (!ctx.Ask(ids::kFirmwareAskSend, ids::kCaptionQuestion, MessageIcon::Question, true))
        return FirmwareUpdateResult::Cancelled;

    ctx.progress.Create();
    ctx.progress.SetMessage(ctx.Text(ids::kFirmwareSending));
    // The range runs to pageCount, while pageCount + 1 pages are sent; the last one carries the
    // CRC word.
    ctx.progress.SetRange(0, image.pageCount);
    ctx.progress.SetPos(1);
    if (ctx.Request({fn::kCommand, command::kBeginReload, 1, {}}) != result::kSuccess) {
        CloseUpload(ctx, ids::kFirmwareSendAborted);
        return FirmwareUpdateResult::Failed;
    }
    // Page N carries what follows the image, the CRC word first.
    for (std::uint16_t page = 0; page <= image.pageCount; ++page) {
        const std::vector<std::uint8_t> bytes = image.Page(page);
        // Every page request gives 0x0100 as its quantity, whatever the page size.
        if (ctx.Request({fn::kCommand, page, kPageQuantity, bytes}) != result::kSuccess) {
            CloseUpload(ctx, ids::kFirmwareSendAborted);
            return FirmwareUpdateResult::Failed;
        }
        ctx.progress.SetMessage(ctx.Text(ids::kFirmwareSending));
        ctx.progress.SetPos(page);
    }
    // The module confirms the end with the echo that the link reports as 192.
    const TransactionResult end = ctx.Request({fn::kCommand, command::kEndReload, 1, {}});
    if (end != result::kSuccess && end != result::kReloadSuccessful) {
        CloseUpload(ctx, ids::kFirmwareSendAborted);
        return FirmwareUpdateResult::Failed;
    }
    CloseUpload(ctx, ids::kFirmwareSent);
    return FirmwareUpdateResult::Done;
}

}  // namespace qtm
