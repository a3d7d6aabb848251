// Fast transfers on the link, against the virtual module: the reply is taken as it comes, and
// only the line's frame gap keeps a reply and the next request apart.
#include "link/service_link.h"

#include "recording_store.h"
#include "recording_trace.h"
#include "virtual_module_link.h"

#include <gtest/gtest.h>

using namespace qtm;
using namespace qtm::test;
using namespace std::chrono_literals;

namespace {

class FastTransfers : public VirtualModuleLink, public ::testing::Test {
protected:
    FastTransfers() : VirtualModuleLink(64) { link.SetTrace(trace); }

    // From the request's send to the end of its reply's read.
    ILinkTrace::Clock::duration ReadConfig()
    {
        trace->entries.clear();
        EXPECT_EQ(link.Transact(store, {fn::kRead, 0x0040, 128, {}}), result::kSuccess);
        EXPECT_EQ(trace->entries.size(), 3u);
        return trace->entries.at(1).at - trace->entries.at(0).at;
    }

    std::shared_ptr<RecordingTrace> trace = std::make_shared<RecordingTrace>();
    RecordingStore store;
};

}  // namespace

TEST_F(FastTransfers, LeaveOutThePreReadPauseWhileTheyAreOn)
{
    link.SetPreReadPause(400ms);
    EXPECT_GE(ReadConfig(), 400ms);
    link.SetFastTransfers(true);
    EXPECT_TRUE(link.FastTransfers());
    EXPECT_LT(ReadConfig(), 400ms);
    // A pause set meanwhile is the one that comes back.
    link.SetPreReadPause(300ms);
    EXPECT_LT(ReadConfig(), 300ms);
    link.SetFastTransfers(false);
    EXPECT_GE(ReadConfig(), 300ms);
}

TEST_F(FastTransfers, KeepTheLinesFrameGapBetweenAReplyAndTheNextRequest)
{
    link.SetFastTransfers(true);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(link.Transact(store, {fn::kRead, 0x0040, 128, {}}), result::kSuccess);
    ASSERT_EQ(trace->entries.size(), 9u);
    for (std::size_t next = 3; next < 9; next += 3) {
        ASSERT_EQ(trace->entries[next].what.substr(0, 3), "Tx ");
        EXPECT_GE(trace->entries[next].at - trace->entries[next - 2].at, FrameGap(9600));
    }
    // The frames are those of the standard pace.
    EXPECT_EQ(Received().size(), 3u);
    EXPECT_TRUE(prompts.Messages().empty());
}
