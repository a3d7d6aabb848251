// A reply store that records every call, for checking what a reply stored and where.
#pragma once

#include "link/reply_store.h"

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace qtm::test {

// One recorded call: the operation's name, a copy of the bytes it was given, and its start, which
// is 0 for the stores that take none.
struct StoreCall {
    std::string operation;
    std::vector<std::uint8_t> data;
    std::uint16_t start = 0;

    // Compares all three fields, so an expected call must match the bytes as well as the name and
    // start.
    friend bool operator==(const StoreCall&, const StoreCall&) = default;
    // Prints the size rather than the bytes, so a gtest failure message stays short.
    friend std::ostream& operator<<(std::ostream& os, const StoreCall& c)
    {
        return os << c.operation << "(" << c.data.size() << " bytes, start " << c.start << ")";
    }
};

class RecordingStore : public IReplyStore {
public:
    void StoreConfigBlock(std::span<const std::uint8_t> data) override { Record("StoreConfigBlock", data, 0); }
    void StoreRs485Counters(std::span<const std::uint8_t> data) override { Record("StoreRs485Counters", data, 0); }
    void StoreOneWireCounters(std::span<const std::uint8_t> data) override { Record("StoreOneWireCounters", data, 0); }
    void StoreRestartCounters(std::span<const std::uint8_t> data) override { Record("StoreRestartCounters", data, 0); }
    void StoreChannelBlock(std::span<const std::uint8_t> data, std::uint16_t start) override
    {
        Record("StoreChannelBlock", data, start);
    }
    void StoreBusStatus(std::span<const std::uint8_t> data, std::uint16_t start) override
    {
        Record("StoreBusStatus", data, start);
    }
    void StoreChannelStatus(std::span<const std::uint8_t> data, std::uint16_t start) override
    {
        Record("StoreChannelStatus", data, start);
    }
    void StoreModbusRegisters(ModbusBlock block, std::span<const std::uint8_t> data, std::uint16_t start) override
    {
        // The block's integer value goes into the name, so a block whose value is 2 records as
        // "StoreModbusRegisters/2" and never equals a call for another block.
        Record("StoreModbusRegisters/" + std::to_string(static_cast<int>(block)), data, start);
    }

    // A copy taken under the lock, so a test can check it while the link's thread is still
    // storing.
    std::vector<StoreCall> Calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    void Record(std::string operation, std::span<const std::uint8_t> data, std::uint16_t start)
    {
        std::lock_guard lock(mutex_);
        // The span's bytes are copied here, so the record no longer depends on the caller's buffer
        // once the call returns.
        calls_.push_back({std::move(operation), {data.begin(), data.end()}, start});
    }

    mutable std::mutex mutex_;
    std::vector<StoreCall> calls_;
};

}  // namespace qtm::test
