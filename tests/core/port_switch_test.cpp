// The connection page's port rules against a real service link: ports are pseudo-terminals, and a
// missing device is a port that cannot be opened.
#include "app/port_switch.h"
#include "link/service_link.h"

#include "pty_pair.h"
#include "recording_prompts.h"

#include <gtest/gtest.h>

namespace qtm {
namespace {

// The link's port as the main window offers it to the page.
class LinkPort : public IModulePort {
public:
    // Forwards the three port calls to the link unchanged, so the page code runs against a real
    // CServiceLink.
    explicit LinkPort(CServiceLink& link) : link_(link) {}
    int OpenPort() override { return link_.OpenPort(); }
    int ClosePort() override { return link_.ClosePort(); }
    int SetPort(int number, const std::string& device) override { return link_.SetPort(number, device); }

private:
    // This is only a reference, so the link must outlive the adapter; the fixture declares link_
    // before port_.
    CServiceLink& link_;
};

// A device path assumed not to exist on the test machine.
const std::string kMissing = "/dev/qtm-no-such-port";

class PortSwitchTest : public ::testing::Test {
protected:
    // The link takes prompts_ and strings_, which are declared before it and so are already built
    // when it is constructed.
    PortSwitchTest() : link_(prompts_, strings_), port_(link_) {}

    // Opens `device` as the page's port, as at start.
    void Start(const std::string& device, int number = 3)
    {
        // The link is given the port before the page opens it, as happens at start; a failed
        // ASSERT here ends only this helper.
        link_.SetPort(number, device);
        ASSERT_EQ(OpenPortAtStart(port_, strings_, prompts_, {number, device}, true), (PagePort{number, device}));
        ASSERT_TRUE(link_.IsPortOpen());
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Message& message : prompts_.Messages())
            texts.push_back(message.text);
        return texts;
    }

    const StringTable& strings_ = StringTable::BuiltIn(Language::English);
    test::RecordingPrompts prompts_;
    CServiceLink link_;
    LinkPort port_;
    // The two pseudo-terminal pairs give real devices that can be opened; SlavePath is the device
    // path used as a port.
    test::PtyPair first_;
    test::PtyPair second_;
};

TEST_F(PortSwitchTest, AMissingSavedPortIsNotOpenedAndThePageShowsNone)
{
    // For a missing /dev/ttyS3 chosen as number 4, the message names "COM port4" with error 2 and
    // the retry line, under the warning caption and icon.
    EXPECT_EQ(OpenPortAtStart(port_, strings_, prompts_, {4, "/dev/ttyS3"}, false), PagePort{});
    EXPECT_FALSE(link_.IsPortOpen());
    ASSERT_EQ(prompts_.Messages().size(), 1u);
    EXPECT_EQ(prompts_.Messages()[0].text, "Unable to open COM port4, error = 2\nTry to select other port.");
    EXPECT_EQ(prompts_.Messages()[0].caption, "WARRING !");
    EXPECT_EQ(prompts_.Messages()[0].icon, MessageIcon::Warning);
}

TEST_F(PortSwitchTest, ADeviceThatIsNoComPortIsNamedByItsPath)
{
    // Here the message names the device path given, not "COM port1".
    EXPECT_EQ(OpenPortAtStart(port_, strings_, prompts_, {1, first_.SlavePath()}, false), PagePort{});
    EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to open " + first_.SlavePath() +
                                                ", error = 2\nTry to select other port."});
}

TEST_F(PortSwitchTest, AnotherPresentPortIsOpenedInsteadOfTheOldOne)
{
    Start(first_.SlavePath());
    // The switch ends with the new pair on the page and the link on the new device, without any
    // message.
    EXPECT_EQ(SwitchPort(port_, strings_, prompts_, {3, first_.SlavePath()}, {7, second_.SlavePath()}),
              (PagePort{7, second_.SlavePath()}));
    EXPECT_TRUE(link_.IsPortOpen());
    EXPECT_EQ(link_.DeviceName(), second_.SlavePath());
    EXPECT_TRUE(prompts_.Messages().empty());
}

TEST_F(PortSwitchTest, APortThatCannotBeOpenedFallsBackToTheOldOne)
{
    Start(first_.SlavePath());
    // When the new device cannot be opened, the old one is opened again and the page keeps the old
    // pair; the page's message has error 0 and no retry line.
    EXPECT_EQ(SwitchPort(port_, strings_, prompts_, {3, first_.SlavePath()}, {9, kMissing}),
              (PagePort{3, first_.SlavePath()}));
    EXPECT_TRUE(link_.IsPortOpen());
    EXPECT_EQ(link_.DeviceName(), first_.SlavePath());
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 2u);  // the link's own message, then the page's
    EXPECT_EQ(texts[1], "Unable to open " + kMissing + ", error = 0");
}

TEST_F(PortSwitchTest, WhenTheOldPortIsGoneTooThePageShowsNone)
{
    link_.SetPort(251, "/dev/ttyS250");  // chosen before, never opened: a COM port this machine lacks
    EXPECT_EQ(SwitchPort(port_, strings_, prompts_, {251, "/dev/ttyS250"}, {9, kMissing}), PagePort{});
    EXPECT_FALSE(link_.IsPortOpen());
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 4u);  // each failed open is told by the link, then by the page
    EXPECT_EQ(texts[1], "Unable to open " + kMissing + ", error = 0");
    // The fallback to the old COM number is reported with the COM name and the retry line.
    EXPECT_EQ(texts[3], "Unable to open COM port251, error = 0\nTry to select other port.");
}

TEST_F(PortSwitchTest, PickingNoneLeavesTheOpenPortOpen)
{
    Start(first_.SlavePath());
    // Choosing {0, ""} gives the page no port but leaves the old one open. The single message
    // names the old device with error -1.
    EXPECT_EQ(SwitchPort(port_, strings_, prompts_, {3, first_.SlavePath()}, {0, ""}), PagePort{});
    EXPECT_TRUE(link_.IsPortOpen());
    ASSERT_EQ(prompts_.Messages().size(), 1u);
    EXPECT_EQ(prompts_.Messages()[0].text, "Unable to open " + first_.SlavePath() + ", error = -1\nTry to select other port.");
}

}  // namespace
}  // namespace qtm
