// What the software costs around one exchange, and the firmware image check.
#include "link/checksums.h"
#include "link/service_link.h"

#include "pty_pair.h"
#include "recording_prompts.h"
#include "recording_store.h"
#include "test_frames.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

using namespace qtm;
using namespace qtm::test;

namespace {

// One configuration read over a pseudo-terminal with no pre-read pause: what remains is the
// link's own work, the tty layers and the peer's turn-around, not the line.
void BM_ServiceTransaction(benchmark::State& state)
{
    PtyPair pty;
    RecordingPrompts prompts;
    RecordingStore store;
    CServiceLink link(prompts, StringTable::BuiltIn(Language::English));
    link.SetPort(1, pty.SlavePath());
    link.SetReplyTimeout(2000);
    link.SetPreReadPause(std::chrono::milliseconds(0));
    if (link.OpenPort() != 1) {
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }
    const Bytes reply = ServiceReadReply(3, 0x0040, 128, Pattern(128));

    // The peer answers as soon as the 8 request bytes are in, without waiting for a gap.
    std::atomic<bool> stop = false;
    std::thread peer([&] {
        while (!stop) {
            if (pty.Receive(8, std::chrono::milliseconds(50)).size() == 8)
                pty.Send(reply);
        }
    });
    for (auto _ : state) {
        const TransactionResult r = link.Transact(store, {fn::kRead, 0x0040, 128, {}});
        if (r != result::kSuccess) {
            state.SkipWithError("transaction failed");
            break;
        }
    }
    stop = true;
    peer.join();
}
BENCHMARK(BM_ServiceTransaction)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A full firmware buffer of 133120 bytes. The CRC's length is 16 bits wide, so the buffer
// goes through in pieces; the time is what one pass over every byte costs.
void BM_ServiceCrc16FirmwareImage(benchmark::State& state)
{
    const Bytes image = Pattern(133120, 0x5A);
    for (auto _ : state) {
        for (std::size_t off = 0; off < image.size(); off += 0xFFFF) {
            const std::size_t n = std::min<std::size_t>(0xFFFF, image.size() - off);
            benchmark::DoNotOptimize(ServiceCrc16(image.data() + off, static_cast<std::uint16_t>(n)));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(image.size()));
}
BENCHMARK(BM_ServiceCrc16FirmwareImage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
