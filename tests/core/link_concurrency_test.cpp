// Two threads share one link, as the GUI thread and a monitor worker do. Every exchange must
// get its own reply: frames of the two never interleave on the line.
#include "link/block_addresses.h"
#include "link/service_link.h"

#include "pty_pair.h"
#include "recording_prompts.h"
#include "recording_store.h"
#include "scripted_peer.h"
#include "test_frames.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qtm;
using namespace qtm::test;
using namespace std::chrono_literals;

TEST(LinkConcurrency, ExchangesOfTwoThreadsNeverInterleave)
{
    PtyPair pty;
    RecordingPrompts prompts;
    CServiceLink link(prompts, StringTable::BuiltIn(Language::English));
    link.SetPort(1, pty.SlavePath());
    link.SetReplyTimeout(2000);
    link.SetPreReadPause(0ms);
    ASSERT_EQ(link.OpenPort(), 1);

    // Answers every read with its own start address's low byte as the data, so a reply that
    // reached the wrong thread shows in that thread's store.
    ScriptedPeer peer(pty, [](const Bytes& request) {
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
    std::thread worker(client, 0x0200, std::ref(first), std::ref(firstFailures));
    client(0x0218, second, secondFailures);
    worker.join();

    EXPECT_EQ(firstFailures, 0);
    EXPECT_EQ(secondFailures, 0);
    EXPECT_TRUE(prompts.Messages().empty());
    for (const auto& [store, start] : {std::pair{&first, 0x0200}, std::pair{&second, 0x0218}}) {
        const auto calls = store->Calls();
        ASSERT_EQ(calls.size(), static_cast<std::size_t>(kRounds));
        for (const StoreCall& call : calls)
            EXPECT_EQ(call, (StoreCall{"StoreChannelBlock", Bytes(24, static_cast<std::uint8_t>(start)),
                                       static_cast<std::uint16_t>(start)}));
    }
    EXPECT_EQ(peer.Requests().size(), 2u * kRounds);
}
