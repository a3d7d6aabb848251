/*
 * Applies the channel grid's edits to the document's records. StartEdit decides which cells open
 * an editor, VerifyKey filters typed keys, and FinishEdit routes the finished text to the check
 * for its column. A check refuses with a mark or warning, returns Unchanged when the value is
 * already stored, or stores it through Commit, which marks both record and document modified.
 * Check boxes and the unit list arrive through CheckBoxChanged and UnitPicked instead.
 */
#include "channels/edit_rules.h"

#include "base/code_page.h"
#include "base/cvstring.h"
#include "base/string_ids.h"
#include "base/text_format.h"
#include "channels/cell_rules.h"
#include "model/rom_code.h"
#include "model/sensor_catalogue.h"

#include <optional>

namespace qtm {

namespace {

// Only spaces are dropped, and only on the left; a text of spaces alone becomes empty.
std::string WithoutLeadingBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string{} : text.substr(first);
}

EditOutcome Commit(EditContext& ctx, ChannelConfig& rec)
{
    rec.modified = 1;
    ctx.doc.modified = true;
    return EditOutcome::Committed;
}

void Warn(EditContext& ctx, int textId, std::initializer_list<FormatArg> args = {})
{
    ctx.prompts.ShowMessage({FormatText(ctx.strings.Text(textId), args), ctx.strings.Text(ids::kCaptionWarning),
                             MessageIcon::Warning, false});
}

// The warnings that exist in Polish only, shown with their own caption in both languages.
void WarnPolish(EditContext& ctx, int textId)
{
    ctx.prompts.ShowMessage(
        {ctx.strings.Text(textId), ctx.strings.Text(ids::kCaptionAttention), MessageIcon::Warning, false});
}

EditOutcome FinishSerialNumber(EditContext& ctx, int row, const std::string& typed)
{
    ChannelConfig& rec = ctx.doc.Channel(row);
    // Pasted text skips the editor's upper-casing.
    const std::string t = UpperCaseSerial(typed);
    // An empty serial number frees the channel and is committed even when it was already empty.
    if (t.empty()) {
        rec.index = row;
        rec.sensorsn.clear();
        rec.snCheckText = "OK!!!";
        return Commit(ctx, rec);
    }
    if (t.size() != 16) {
        rec.snCheckText = "ERR???";
        return EditOutcome::Refused;
    }
    RomCode rom;
    if (!IsRomCodeValid(t, rom)) {
        rec.snCheckText = "ERR!!!";
        return EditOutcome::Refused;
    }
    // The family comes from the ROM code's first byte, not from the record's stored family.
    if (!FamilyOf(rom[0]).serialTyped) {
        ctx.prompts.PlaySound(SoundKind::Error);
        rec.snCheckText = "???";
        return EditOutcome::Refused;
    }
    for (int i = 0; i < ctx.doc.channelCount; ++i) {
        // Duplicates are sought across every channel in use, the edited row excepted.
        if (i != row && ctx.doc.Channel(i).sensorsn == t) {
            ctx.prompts.PlaySound(SoundKind::Error);
            rec.snCheckText = "!!!";
            return EditOutcome::Refused;
        }
    }
    if (t == rec.sensorsn)
        return EditOutcome::Unchanged;
    rec.index = row;
    rec.sensorsn = t;
    rec.snCheckText = "OK!!!";
    return Commit(ctx, rec);
}

EditOutcome FinishLimit(EditContext& ctx, int row, int column, std::string t)
{
    ChannelConfig& rec = ctx.doc.Channel(row);
    const bool low = column == grid::kLow;
    std::optional<LimitRange> range = SensorOf(rec.sensorfamily, rec.sensortype).limits;
    // A record whose sensor has no limits is checked as a temperature, with the text forced to "0"
    // after a warning.
    if (!range) {
        t = "0";
        Warn(ctx, ids::kEditNoSensor);
        range = kTemperatureLimits;
    }
    std::int32_t value = 0;
    if (!CVString(t).ToIntInRange(range->lower, range->upper, value)) {
        Warn(ctx, low ? ids::kEditLoOutOfRange : ids::kEditHiOutOfRange, {range->lowerText, range->upperText});
        return EditOutcome::Refused;
    }
    std::string& own = low ? rec.templo : rec.temphi;
    const std::string& other = low ? rec.temphi : rec.templo;
    std::int32_t otherValue = 0;
    const bool otherValid = CVString(other).ToIntInRange(range->lower, range->upper, otherValue);
    const bool inOrder = low ? value <= otherValue : otherValue <= value;
    // A limit that keeps low <= high is stored alone. Otherwise, or when the other limit does not
    // parse, both take the new value: low 30 against high 25 sets both to 30.
    if (otherValid && inOrder) {
        if (t == own)
            return EditOutcome::Unchanged;
        own = t;
    } else {
        // One of four warnings, chosen by which limit was edited and whether the other one parsed.
        const int adjusting = low ? (otherValid ? ids::kEditLoAboveHiAdjustHi : ids::kEditHiOutOfRangeAdjustHi)
                                  : (otherValid ? ids::kEditLoAboveHiAdjustLo : ids::kEditLoOutOfRangeAdjustLo);
        Warn(ctx, adjusting, {range->lowerText, range->upperText});
        // When the typed text already is the edited limit, nothing changes, the other limit
        // included.
        if (t == own)
            return EditOutcome::Unchanged;
        rec.templo = t;
        rec.temphi = t;
    }
    // Temperature sensors keep their limits in their own TH and TL registers when asked to.
    rec.thTlWrite = FamilyOf(rec.sensorfamily).limitsInSensor && ctx.doc.Config().writeThTl == 1 ? 1 : 0;
    return Commit(ctx, rec);
}

EditOutcome FinishOffset(EditContext& ctx, int row, const std::string& typed)
{
    ChannelConfig& rec = ctx.doc.Channel(row);
    const std::string t = Trimmed(typed);
    // The text is trimmed first and must lie within plus or minus the range's limit.
    if (const auto& range = SensorOf(rec.sensorfamily, rec.sensortype).offset) {
        double value = 0;
        if (!CVString(t).ToDoubleInRange(-range->limit, range->limit, value)) {
            if (range->fixedMessage != 0)
                WarnPolish(ctx, range->fixedMessage);
            else
                Warn(ctx, ids::kEditValueOutOfRange, {std::string("-") + range->bound + " " + range->unit,
                                  std::string(range->bound) + " " + range->unit});
            return EditOutcome::Refused;
        }
        // Unchanged is judged on the trimmed text, before any formatting.
        if (t == rec.tempoffset)
            return EditOutcome::Unchanged;
        // A Formatted store keeps the value printed through the range's format, with leading
        // blanks removed; otherwise the trimmed text is kept.
        rec.tempoffset =
            range->store == OffsetStore::Formatted ? WithoutLeadingBlanks(FormatText(range->format, {value})) : t;
        return Commit(ctx, rec);
    }
    // An unrecognised sensor gets no correction.
    const std::string none = "0.00";
    const NoCorrectionWarning warning = FamilyOf(rec.sensorfamily).noCorrection;
    // With UnknownSensorUnlessAlreadyZero, an offset already "0.00" passes silently. Every other
    // case sets "0.00" when needed, then warns.
    if (warning == NoCorrectionWarning::UnknownSensorUnlessAlreadyZero && none == rec.tempoffset)
        return EditOutcome::Unchanged;
    EditOutcome outcome = EditOutcome::Unchanged;
    if (none != rec.tempoffset) {
        rec.tempoffset = none;
        outcome = Commit(ctx, rec);
    }
    if (warning == NoCorrectionWarning::Unrecognised)
        Warn(ctx, ids::kEditNoSensor);
    else
        WarnPolish(ctx, ids::kEditSensorUnrecognised);
    return outcome;
}

// A location the module's code page cannot hold is refused whole: nothing stands in for a letter.
EditOutcome FinishPlace(EditContext& ctx, int row, std::string text)
{
    ChannelConfig& rec = ctx.doc.Channel(row);
    std::string refused;
    // refused receives the characters the code page cannot hold, quoted in the warning with the
    // code page's name.
    if (!EncodeNarrow(text, ctx.doc.codePage, &refused)) {
        Warn(ctx, ids::kEditPlaceNotInCodePage, {refused, CodePageName(ctx.doc.codePage)});
        return EditOutcome::Refused;
    }
    if (text == rec.place)
        return EditOutcome::Unchanged;
    rec.place = std::move(text);
    return Commit(ctx, rec);
}

}  // namespace

EditStart StartEdit(const CQtmUtilDoc& doc, int row, int column)
{
    const bool serialOnly = FamilyOf(doc.Channel(row).sensorfamily).serialOnly;
    switch (column) {
    // Only the serial number column sets the second flag. Limits and offset are closed for
    // serialOnly families, and every other column, check boxes included, opens no editor.
    case grid::kSerialNumber: return {true, true};
    case grid::kPlace: return {true, false};
    case grid::kLow:
    case grid::kHigh:
    case grid::kOffset: return {!serialOnly, false};
    default: return {false, false};
    }
}

bool VerifyKey(IPrompts& prompts, int column, int key)
{
    // Control codes below 0x20 pass in every column, so editing keys such as backspace still work.
    const bool control = key >= 0 && key < 0x20;
    const bool digit = key >= '0' && key <= '9';
    switch (column) {
    case grid::kSerialCheck:
        return false;
    case grid::kLow:
    case grid::kHigh:
        if (control || digit || key == '-')
            return true;
        prompts.PlaySound(SoundKind::Error);
        return false;
    case grid::kOffset:
        if (control || digit || key == '-' || key == '.')
            return true;
        prompts.PlaySound(SoundKind::Error);
        return false;
    default:
        return true;
    }
}

EditOutcome FinishEdit(EditContext& ctx, int row, int column, std::string text)
{
    switch (column) {
    case grid::kSerialNumber: return FinishSerialNumber(ctx, row, text);
    case grid::kPlace: return FinishPlace(ctx, row, std::move(text));
    case grid::kLow:
    case grid::kHigh: return FinishLimit(ctx, row, column, std::move(text));
    case grid::kOffset: return FinishOffset(ctx, row, text);
    case grid::kEnable:
    // Check boxes change through CheckBoxChanged; here they only sound.
    case grid::kAssigned: ctx.prompts.PlaySound(SoundKind::Default); return EditOutcome::Unchanged;
    default: return EditOutcome::Unchanged;
    }
}

EditOutcome CheckBoxChanged(EditContext& ctx, int row, int column, int value)
{
    // The sound plays on every click, also one that changes nothing.
    ctx.prompts.PlaySound(SoundKind::Default);
    ChannelConfig& rec = ctx.doc.Channel(row);
    int& field = column == grid::kEnable ? rec.enable : rec.set;
    if (value == field)
        return EditOutcome::Unchanged;
    rec.index = row;
    field = value;
    return Commit(ctx, rec);
}

EditOutcome UnitPicked(EditContext& ctx, int row, int entry, const std::string& listText)
{
    ctx.prompts.PlaySound(SoundKind::Default);
    // The choice applies only after a yes, and entry becomes the record's sensortype as it is.
    if (!ctx.prompts.AskYesNo({FormatText(ctx.strings.Text(ids::kEditAskChangeUnit), {entry, listText}),
                               ctx.strings.Text(ids::kCaptionInfo), MessageIcon::Question, false}))
        return EditOutcome::Unchanged;
    ChannelConfig& rec = ctx.doc.Channel(row);
    rec.index = row;
    rec.sensortype = entry;
    return Commit(ctx, rec);
}

}  // namespace qtm
