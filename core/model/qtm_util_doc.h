// CQtmUtilDoc: everything the program knows about one module. The link stores checked replies
// here; pages build their write blocks from here; the configuration file and the report read it.
//
// Channel states and Modbus images are written by worker threads (sensor monitor, Modbus
// poller) while the GUI thread reads them, so they are only handed out as copies taken under
// a lock. Everything else belongs to the GUI thread.
#pragma once

#include "base/code_page.h"
#include "base/prompts.h"
#include "base/string_table.h"
#include "link/reply_store.h"
#include "model/channel_records.h"
#include "model/modbus_image.h"
#include "model/module_config.h"
#include "model/register_blocks.h"

#include <array>
#include <mutex>
#include <string>

namespace qtm {

class CQtmUtilDoc : public IReplyStore {
public:
    // `prompts` (may be null) hears the beep of an assignment change and the file's messages.
    explicit CQtmUtilDoc(IPrompts* prompts = nullptr);

    // Back to the defaults of a new document; documentReplaced is set.
    void DeleteContents();
    void OnNewDocument();
    void OnCloseDocument();
    // Reads a configuration file; false (and the reason in *error) when it cannot be read, the
    // document then unchanged. Invalid channel values are reported one by one, in the texts of
    // `strings`, and skipped.
    bool OnOpenDocument(const std::string& path, const StringTable& strings, std::string* error = nullptr);
    // Writes a configuration file, keeping whatever else the file holds; through a temporary
    // file and a rename, so a failure leaves the old file whole. False and the reason on failure.
    bool OnSaveDocument(const std::string& path, std::string* error = nullptr);

    ModuleConfig& Config() { return config_; }
    const ModuleConfig& Config() const { return config_; }
    ModuleDiagnostics& Diagnostics() { return diagnostics_; }
    const ModuleDiagnostics& Diagnostics() const { return diagnostics_; }
    ChannelConfig& Channel(int index) { return channels_.at(static_cast<std::size_t>(index)); }
    const ChannelConfig& Channel(int index) const { return channels_.at(static_cast<std::size_t>(index)); }

    ChannelState GetChannelState(int index) const;
    void SetValueText(int index, std::string text);
    ModbusImage GetModbusImage() const;

    // Exchanges two channels' records whole, configuration and measurement (index included).
    void SwapChannelRecords(int a, int b);
    // Puts record `from` at `to`, the records between shifting one place toward `from`.
    void MoveChannelRecord(int from, int to);

    // 100 channels for hardware whose minor version is above 1, else 64.
    int ChannelCountOfHardware() const { return config_.hwVersionMinor > 1 ? kMaxChannels : 64; }

    // Store operations of the link: reply data into the model.
    void StoreConfigBlock(std::span<const std::uint8_t> data) override;
    void StoreRs485Counters(std::span<const std::uint8_t> data) override;
    void StoreOneWireCounters(std::span<const std::uint8_t> data) override;
    void StoreRestartCounters(std::span<const std::uint8_t> data) override;
    void StoreChannelBlock(std::span<const std::uint8_t> data, std::uint16_t start) override;
    void StoreBusStatus(std::span<const std::uint8_t> data, std::uint16_t start) override;
    void StoreChannelStatus(std::span<const std::uint8_t> data, std::uint16_t start) override;
    void StoreModbusRegisters(ModbusBlock block, std::span<const std::uint8_t> data, std::uint16_t start) override;

    // Build operations: the model into request blocks.
    void BuildConfigWriteBlock();
    const ConfigWriteBlock& GetConfigWriteBlock() const { return configWriteBlock_; }
    // False, the record and the block unchanged, when its place holds a character the code page
    // has no byte for.
    bool BuildChannelBlock(int channel);
    const ChannelBlock& GetChannelBlock() const { return channelBlock_; }
    std::array<std::uint8_t, kCounterPairLength> GetRs485CounterWord() const { return {0, 0}; }
    std::array<std::uint8_t, kCounterPairLength> GetOneWireCounterWord() const { return {0, 0}; }

    int channelCount = 64;
    // The module's and the configuration file's texts are bytes in this code page; a new
    // document keeps it.
    CodePage codePage = kDefaultCodePage;
    bool configRead = false;
    bool channelsRead = false;
    bool loadedFromFile = false;
    bool documentReplaced = false;
    bool modified = false;  // unsaved edits

private:
    IPrompts* prompts_;
    ModuleConfig config_;
    ModuleDiagnostics diagnostics_;
    std::array<ChannelConfig, kMaxChannels> channels_;
    ConfigReadBlock configReadBlock_{};
    // Zero until the first configuration read: a save before it sends zeros in the bytes that
    // no field covers.
    ConfigWriteBlock configWriteBlock_{};
    ChannelBlock channelBlock_{};  // the block most recently read or built, for any channel

    mutable std::mutex liveMutex_;  // guards states_ and modbus_
    std::array<ChannelState, kMaxChannels> states_;
    ModbusImage modbus_;
};

}  // namespace qtm
