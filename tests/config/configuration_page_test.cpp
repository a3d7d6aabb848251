// The configuration page's rules without a window: module line, group list, enable rule, ranges.
#include "base/control_ids.h"
#include "config/configuration_page.h"
#include "config/module_configuration.h"
#include "module_page_controls.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qtm;

namespace {

const StringTable& English()
{
    return StringTable::BuiltIn(Language::English);
}

struct ModuleLineCase {
    int moduleType;
    const char* line;
};

}  // namespace

TEST(ConfigurationPage, ModuleLineNamesTheTypeFromTheCappedTable)
{
    // Only 101 and 102 get names; 100, 111, 115, 57 and 0 all fall back to Unknown device.
    const ModuleLineCase cases[] = {
        {102, "102 - QTM-502K - Measuring module 1-WIRE to MODBUS-RTU (RS485)."},
        {101, "101 - QTM-202K - Measuring module 1-WIRE to MODBUS-RTU (RS232)."},
        {100, "100 - Unknown device"},
        {111, "111 - Unknown device"},
        {115, "115 - Unknown device"},
        {57, "57 - Unknown device"},
        {0, "0 - Unknown device"},
    };
    for (const ModuleLineCase& c : cases) {
        ModuleConfig config;
        config.moduleType = c.moduleType;
        EXPECT_EQ(ModuleLineText(config, English()), c.line) << c.moduleType;
    }
    // The Polish table is checked only on the number and model prefix, which must match the
    // English text.
    ModuleConfig polish;
    polish.moduleType = 102;
    EXPECT_EQ(ModuleLineText(polish, StringTable::BuiltIn(Language::Polish)).substr(0, 14), "102 - QTM-502K");
}

TEST(ConfigurationPage, GroupLinesShowTheFamilyAndWhetherItIsSupported)
{
    ModuleConfig config;
    config.groupCount = 8;
    // Ten ids are stored but groupCount is 8, so the two trailing 0x28 entries are not listed;
    // each id is printed as two uppercase hex digits, e.g. 0xAB gives "AB".
    config.groups = {0x01, 0x10, 0x22, 0x26, 0x28, 0x29, 0x05, 0xAB, 0x28, 0x28};
    const std::vector<std::string> expected = {
        "01 - Supported group : DS2401",   "10 - Supported group : DS1820, DS18S20",
        "22 - Supported group : DS1822",   "26 - Supported group : DS2438Z",
        "28 - Supported group : DS18B20",  "29 - Supported group : DS2408",
        "05 - UnSupported group",          "AB - UnSupported group",
    };
    EXPECT_EQ(GroupListLines(config, English()), expected);

    config.groupCount = 0;
    EXPECT_TRUE(GroupListLines(config, English()).empty());
    config.groupCount = 200;  // a file may claim more than the module holds
    // With a claimed count of 200, the number of lines is clamped to kMaxGroups.
    EXPECT_EQ(GroupListLines(config, English()).size(), static_cast<std::size_t>(kMaxGroups));
}

TEST(ConfigurationPage, EnableRuleFollowsTheFlag)
{
    struct Case {
        EnableRule rule;
        bool withoutFlag, withFlag;
    };
    // Hidden acts like Never for enabling, and only WithFlag depends on the flag.
    const Case cases[] = {
        {EnableRule::Always, true, true},
        {EnableRule::Never, false, false},
        {EnableRule::Hidden, false, false},
        {EnableRule::WithFlag, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsEnabled(c.rule, false), c.withoutFlag);
        EXPECT_EQ(IsEnabled(c.rule, true), c.withFlag);
    }
}

TEST(ConfigurationPage, EnableTableNamesEachControlOnceWithItsRule)
{
    const auto rules = ConfigurationPageEnables();
    // A missing id fails the check and returns Never, so the comparison that follows still runs
    // and end is never dereferenced.
    const auto ruleOf = [&](int id) {
        const auto it = std::find_if(rules.begin(), rules.end(), [id](const ControlEnable& e) { return e.id == id; });
        EXPECT_NE(it, rules.end()) << id;
        return it == rules.end() ? EnableRule::Never : it->rule;
    };
    for (int id : test::module_page::kAlways)
        EXPECT_EQ(ruleOf(id), EnableRule::Always) << id;
    for (int id : test::module_page::kNever)
        EXPECT_EQ(ruleOf(id), EnableRule::Never) << id;
    for (int id : test::module_page::kHidden)
        EXPECT_EQ(ruleOf(id), EnableRule::Hidden) << id;
    for (int id : test::module_page::kWithRead)
        EXPECT_EQ(ruleOf(id), EnableRule::WithFlag) << id;
    // The total size catches duplicate or extra entries, which the first-match lookups above would
    // miss.
    EXPECT_EQ(rules.size(), 33u);
}

TEST(ConfigurationPage, RangesOfTheEditableValues)
{
    struct Case {
        const char* field;
        int minimum, maximum;
    };
    const Case cases[] = {{"devaddress", 1, 247}, {"frameinterval1", 4, 255}, {"tempreadstep", 1, 255},
                          {"apcmodetemp", 0, 50},  {"baudrate1", 0, 17},       {"parity1", 0, 2},
                          {"stopbits1", 0, 1},     {"writeThTl", 0, 1}};
    for (const Case& c : cases) {
        // Ranges are looked up by the field's name as a string, so these names must match the
        // table exactly.
        const auto range = ConfigurationRangeOf(c.field);
        ASSERT_TRUE(range.has_value()) << c.field;
        EXPECT_EQ(range->minimum, c.minimum) << c.field;
        EXPECT_EQ(range->maximum, c.maximum) << c.field;
    }
    // What only the module sets is sent back as it came.
    EXPECT_FALSE(ConfigurationRangeOf("protocol").has_value());
}
