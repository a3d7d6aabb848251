/*
 * Holds one module's configuration, diagnostics, channel records and live readings, filling them
 * from link replies and building write blocks from them. Store methods copy reply bytes into raw
 * blocks and decode them into fields. Build methods encode fields back into the blocks the link
 * sends. Channel states and the Modbus image are touched only under liveMutex_ and handed out as
 * copies.
 */
#include "model/qtm_util_doc.h"

#include "link/block_addresses.h"
#include "model/utl_file.h"

#include <algorithm>

namespace qtm {

namespace {

// The channel a block address names, or -1 outside the 100 channels.
int ChannelAt(std::uint16_t start, std::uint16_t base, std::size_t size)
{
    if (start < base)
        return -1;
    // Example: with base 400 and a size of 8, start 416 gives channel 2; a start past channel 99
    // gives -1.
    const std::size_t channel = (start - base) / size;
    return channel < static_cast<std::size_t>(kMaxChannels) ? static_cast<int>(channel) : -1;
}

// A channel number, or -1 outside the 100 records.
int ChannelAt(int channel)
{
    return channel >= 0 && channel < kMaxChannels ? channel : -1;
}

}  // namespace

CQtmUtilDoc::CQtmUtilDoc(IPrompts* prompts) : prompts_(prompts)
{
    // Each record's index starts equal to its slot; swaps and moves carry indexes with the
    // records.
    for (int i = 0; i < kMaxChannels; ++i)
        channels_[static_cast<std::size_t>(i)].index = i;
}

void CQtmUtilDoc::DeleteContents()
{
    ClearModuleConfig(config_);
    ClearModuleDiagnostics(diagnostics_);
    for (int i = 0; i < kMaxChannels; ++i)
        ClearChannelConfig(channels_[static_cast<std::size_t>(i)], i);
    {
        // Only states_ and modbus_ need the lock; the rest is cleared without it.
        std::lock_guard lock(liveMutex_);
        for (ChannelState& s : states_)
            ClearChannelState(s);
        modbus_ = ModbusImage{};
    }
    configRead = false;
    channelsRead = false;
    documentReplaced = true;
    modified = false;
}

void CQtmUtilDoc::OnNewDocument()
{
    DeleteContents();
    loadedFromFile = false;
}

void CQtmUtilDoc::OnCloseDocument()
{
    loadedFromFile = false;
}

bool CQtmUtilDoc::OnOpenDocument(const std::string& path, const StringTable& strings, std::string* error)
{
    return ReadConfigurationFile(*this, path, prompts_, strings, error);
}

bool CQtmUtilDoc::OnSaveDocument(const std::string& path, std::string* error)
{
    return WriteConfigurationFile(*this, path, error);
}

ChannelState CQtmUtilDoc::GetChannelState(int index) const
{
    std::lock_guard lock(liveMutex_);
    // at throws for an index outside 0-99 rather than reading past the array.
    return states_.at(static_cast<std::size_t>(index));
}

void CQtmUtilDoc::SetValueText(int index, std::string text)
{
    std::lock_guard lock(liveMutex_);
    states_.at(static_cast<std::size_t>(index)).valueText = std::move(text);
}

ModbusImage CQtmUtilDoc::GetModbusImage() const
{
    ModbusImage image;
    {
        std::lock_guard lock(liveMutex_);
        image = modbus_;
    }
    // The code page on the copy comes from the document's current one, not from the stored image.
    image.placeCodePage = codePage;
    return image;
}

void CQtmUtilDoc::SwapChannelRecords(int a, int b)
{
    if (ChannelAt(a) < 0 || ChannelAt(b) < 0)
        return;
    // channels_ is swapped before the lock is taken; states_ is swapped under it.
    std::swap(channels_.at(static_cast<std::size_t>(a)), channels_.at(static_cast<std::size_t>(b)));
    std::lock_guard lock(liveMutex_);
    std::swap(states_.at(static_cast<std::size_t>(a)), states_.at(static_cast<std::size_t>(b)));
}

void CQtmUtilDoc::MoveChannelRecord(int from, int to)
{
    const auto f = static_cast<std::ptrdiff_t>(from);
    const auto t = static_cast<std::ptrdiff_t>(to);
    // Example: from 2 to 5 puts record 2 in slot 5 and slots 3-5 in 2-4; from 5 to 2 puts record 5
    // in slot 2 and slots 2-4 in 3-5.
    auto rotate = [&](auto& records) {
        if (t > f)
            std::rotate(records.begin() + f, records.begin() + f + 1, records.begin() + t + 1);
        else if (t < f)
            std::rotate(records.begin() + t, records.begin() + f, records.begin() + f + 1);
    };
    if (ChannelAt(from) < 0 || ChannelAt(to) < 0)
        return;
    rotate(channels_);
    std::lock_guard lock(liveMutex_);
    rotate(states_);
}

void CQtmUtilDoc::StoreConfigBlock(std::span<const std::uint8_t> data)
{
    // A short reply is ignored. The write block is refreshed from the read block at
    // kConfigWriteOffset, so bytes no field covers keep the module's values in the next write.
    if (data.size() < kConfigReadLength)
        return;
    std::copy_n(data.begin(), kConfigReadLength, configReadBlock_.begin());
    std::copy_n(configReadBlock_.begin() + kConfigWriteOffset, kConfigWriteLength, configWriteBlock_.begin());
    DecodeConfigBlock(configReadBlock_, config_);
}

void CQtmUtilDoc::StoreRs485Counters(std::span<const std::uint8_t> data)
{
    if (data.size() < kCounterPairLength)
        return;
    diagnostics_.rs485FrameErrors = data[0];
    diagnostics_.rs485ParityErrors = data[1];
}

void CQtmUtilDoc::StoreOneWireCounters(std::span<const std::uint8_t> data)
{
    if (data.size() < kCounterPairLength)
        return;
    diagnostics_.oneWireSearchErrors = data[0];
    diagnostics_.oneWireReadErrors = data[1];
}

void CQtmUtilDoc::StoreRestartCounters(std::span<const std::uint8_t> data)
{
    if (data.size() < kRestartCountersLength)
        return;
    diagnostics_.wdRestarts = data[0];
    diagnostics_.poRestarts = data[1];
    diagnostics_.buttonRestarts = data[2];
    diagnostics_.boRestarts = data[3];
}

void CQtmUtilDoc::StoreChannelBlock(std::span<const std::uint8_t> data, std::uint16_t start)
{
    const int channel = ChannelAt(start, kBlockAddresses.channelConfigBase, kChannelBlockLength);
    // The channel comes from the reply's start address, not from the data; a start outside the 100
    // channel blocks, or a short reply, is dropped.
    if (channel < 0 || data.size() < kChannelBlockLength)
        return;
    std::copy_n(data.begin(), kChannelBlockLength, channelBlock_.begin());
    DecodeChannelBlock(channelBlock_, channel, channels_[static_cast<std::size_t>(channel)], codePage);
}

void CQtmUtilDoc::StoreBusStatus(std::span<const std::uint8_t> data, std::uint16_t)
{
    if (data.size() < kBusStatusLength)
        return;
    diagnostics_.foundSensors = data[0];
    diagnostics_.busFlags = data[1];
    config_.busStatusByte6 = data[6];
}

void CQtmUtilDoc::StoreChannelStatus(std::span<const std::uint8_t> data, std::uint16_t start)
{
    const int channel = ChannelAt(start, kBlockAddresses.channelStatusBase, kChannelStatusLength);
    // Three bytes are needed: status, then the value's high and low bytes.
    if (channel < 0 || data.size() < 3)
        return;
    bool beep = false;
    {
        std::lock_guard lock(liveMutex_);
        ChannelState& s = states_[static_cast<std::size_t>(channel)];
        s.status = data[0];
        s.statusLetters = StatusLetters(s.status);
        // With automatic assignment on, a sensor that became (un)assigned is worth a beep.
        if (config_.apcmode == 1 && ((s.status ^ s.previousStatus) & 0x20) != 0) {
            beep = true;
            s.previousStatus = s.status;
        }
        s.value = static_cast<std::int16_t>((data[1] << 8) | data[2]);
    }
    // The sound plays after the lock is released.
    if (beep && prompts_ != nullptr)
        prompts_->PlaySound(SoundKind::Default);
}

void CQtmUtilDoc::StoreModbusRegisters(ModbusBlock block, std::span<const std::uint8_t> data, std::uint16_t start)
{
    std::lock_guard lock(liveMutex_);
    modbus_.Store(block, data, start);
}

void CQtmUtilDoc::BuildConfigWriteBlock()
{
    EncodeConfigWriteBlock(config_, configWriteBlock_);
}

bool CQtmUtilDoc::BuildChannelBlock(int channel)
{
    ChannelConfig& c = channels_.at(static_cast<std::size_t>(channel));
    // The record's modified flag is cleared only when the encoding succeeds.
    if (!EncodeChannelBlock(c, channelBlock_, codePage))
        return false;
    c.modified = 0;
    return true;
}

}  // namespace qtm
