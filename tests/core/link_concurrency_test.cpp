// Two threads share one link, as the GUI thread and a monitor worker do. Every exchange must
// get its own reply: frames of the two never interleave on the line.
#include "link/block_addresses.h"
#include "link/service_link.h"

#include "pty_pair.h"
#include "recording_prompts.h"
#include "recording_store.h"
#include "recording_trace.h"
#include "scripted_peer.h"
#include "test_frames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace qtm;
using namespace qtm::test;
using namespace std::chrono_literals;

// Two threads each make 25 reads through one link: a worker thread from 0x0200 and the test thread
// from 0x0218. The peer fills each reply with the low byte of its start address, so a reply taken
// by the wrong thread would store 0x18 where 0x00 belongs, or the other way round.
TEST(LinkConcurrency, ExchangesOfTwoThreadsNeverInterleave)
{
    PtyPair pty;
    RecordingPrompts prompts;
    CServiceLink link(prompts, StringTable::BuiltIn(Language::English));
    link.SetPort(1, pty.SlavePath());
    link.SetReplyTimeout(2000);
    link.SetPreReadPause(0ms);
    ASSERT_EQ(link.OpenPort(), 1);
    auto trace = std::make_shared<RecordingTrace>();
    link.SetTrace(trace);

    // Answers every read with its own start address's low byte as the data, so a reply that
    // reached the wrong thread shows in that thread's store.
    ScriptedPeer peer(pty, [](const Bytes& request) {
        // Requests of any length other than 8 bytes get an empty answer. Bytes 2–3 hold the start
        // address and bytes 4–5 the quantity, both big-endian.
        if (request.size() != 8)
            return Bytes{};
        const std::uint16_t start = static_cast<std::uint16_t>((request[2] << 8) | request[3]);
        const std::uint16_t quantity = static_cast<std::uint16_t>((request[4] << 8) | request[5]);
        return ServiceReadReply(request[1], start, quantity, Bytes(quantity, static_cast<std::uint8_t>(start)));
    });

    constexpr int kRounds = 25;
    auto client = [&](std::uint16_t start, RecordingStore& store, int& failures) {
        for (int i = 0; i < kRounds; ++i)
            if (link.Transact(store, {fn::kRead, start, kChannelConfigSize, {}}) != result::kSuccess)
                ++failures;
    };
    RecordingStore first, second;
    int firstFailures = 0, secondFailures = 0;
    // The worker runs while the test thread runs the same client, so both threads contend for the
    // link at once.
    std::thread worker(client, 0x0200, std::ref(first), std::ref(firstFailures));
    client(0x0218, second, secondFailures);
    worker.join();

    EXPECT_EQ(firstFailures, 0);
    EXPECT_EQ(secondFailures, 0);
    EXPECT_TRUE(prompts.Messages().empty());
    // Each store must hold exactly 25 StoreChannelBlock calls, each carrying its own start address
    // and data made of that address's low byte.
    for (const auto& [store, start] : {std::pair{&first, 0x0200}, std::pair{&second, 0x0218}}) {
        const auto calls = store->Calls();
        ASSERT_EQ(calls.size(), static_cast<std::size_t>(kRounds));
        for (const StoreCall& call : calls)
            EXPECT_EQ(call, (StoreCall{"StoreChannelBlock", Bytes(24, static_cast<std::uint8_t>(start)),
                                       static_cast<std::uint16_t>(start)}));
    }
    // There are exactly 50 requests in all, so none was lost or sent twice.
    EXPECT_EQ(peer.Requests().size(), 2u * kRounds);

    // The trace shows each exchange whole: its request, the reply to that request, its result.
    const auto& entries = trace->entries;
    // There are three entries per exchange: request, reply and result. Stepping through the trace
    // by threes only works if no other exchange's entry lands inside one.
    ASSERT_EQ(entries.size(), 3u * 2 * kRounds);
    for (std::size_t i = 0; i < entries.size(); i += 3) {
        const std::string request = entries[i].what, reply = entries[i + 1].what;
        ASSERT_EQ(request.substr(0, 3), "Tx ");
        ASSERT_EQ(reply.substr(0, 3), "Rx ");
        // Comparing the characters after the "Tx " and "Rx " tags pairs each reply with the
        // request just before it.
        EXPECT_EQ(reply.substr(3, 12), request.substr(3, 12)) << i;  // start byte, function, start address
        EXPECT_EQ(entries[i + 2].what, "= 0");
    }
}

// While the test thread runs 40 command exchanges, another thread swaps the trace between set and
// null about every millisecond. No exchange may fail.
TEST(LinkConcurrency, ATraceSetAndClearedByAnotherThreadDisturbsNoExchange)
{
    PtyPair pty;
    RecordingPrompts prompts;
    CServiceLink link(prompts, StringTable::BuiltIn(Language::English));
    link.SetPort(1, pty.SlavePath());
    link.SetReplyTimeout(2000);
    link.SetPreReadPause(0ms);
    ASSERT_EQ(link.OpenPort(), 1);
    ScriptedPeer peer(pty, [](const Bytes&) { return ServiceEcho(5, command::kConversion, 1); });

    auto trace = std::make_shared<RecordingTrace>();
    std::atomic<bool> done = false;
    std::thread toggler([&] {
        // The value of on flips on every pass, until the test thread sets done once its exchanges
        // end.
        for (bool on = true; !done; on = !on) {
            link.SetTrace(on ? trace : nullptr);
            std::this_thread::sleep_for(1ms);
        }
    });
    RecordingStore store;
    int failures = 0;
    for (int i = 0; i < 40; ++i)
        if (link.Transact(store, {fn::kCommand, command::kConversion, 1, {}}) != result::kSuccess)
            ++failures;
    done = true;
    toggler.join();

    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(trace->entries.empty());
    // Timestamps must never go backwards, even though entries are written while the trace is being
    // swapped.
    for (std::size_t i = 1; i < trace->entries.size(); ++i)
        EXPECT_LE(trace->entries[i - 1].at, trace->entries[i].at) << i;
}
