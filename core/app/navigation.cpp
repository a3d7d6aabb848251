/*
 * Maps the text of a chosen navigation-tree item to the page it shows. Navigate finds the item by
 * comparing the text, ignoring case, with each item's text in the current string table. Before the
 * channels or the Modbus page it passes the document to WarnWithoutConfiguration, which may warn
 * and change the document's channel count. Only the communication item asks for every view to be
 * refreshed.
 */
#include "app/navigation.h"

#include "base/string_ids.h"
#include "model/qtm_util_doc.h"

#include <algorithm>
#include <cctype>

namespace qtm {

namespace {

bool SameText(std::string_view a, std::string_view b)
{
    // The four-iterator form of std::equal treats texts of different lengths as unequal, so a
    // prefix such as "Mod" never matches "Modbus". Each byte is cast to unsigned char before
    // tolower, so bytes of 0x80 and above stay in the range tolower accepts.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Without a configuration read the document cannot know its channel count: it takes 64.
void WarnWithoutConfiguration(CQtmUtilDoc& doc, IPrompts& prompts, Message warning)
{
    // Once a configuration has been read, the document keeps the channel count it read and no
    // warning is shown.
    if (doc.configRead)
        return;
    prompts.ShowMessage(warning);
    doc.channelCount = 64;
}

}  // namespace

const NavigationItem kNavigationItems[5] = {
    {ids::kNavigationConfiguration, 1, PageId::Welcome, true},
    {ids::kNavigationCommunication, 2, PageId::Connection, true},
    {ids::kNavigationModule, 3, PageId::Module, true},
    {ids::kNavigationChannels, 4, PageId::Channels, false},
    {ids::kNavigationModbus, 4, PageId::Modbus, false},
};

std::optional<NavigationStep> Navigate(std::string_view itemText, const StringTable& strings, CQtmUtilDoc& doc,
                                       IPrompts& prompts)
{
    // The items are searched in table order, and the first item whose text matches wins.
    const auto item = std::find_if(std::begin(kNavigationItems), std::end(kNavigationItems),
                                   [&](const NavigationItem& i) { return SameText(itemText, strings.Text(i.textId)); });
    if (item == std::end(kNavigationItems))
        return std::nullopt;

    switch (item->page) {
    case PageId::Channels:
        WarnWithoutConfiguration(doc, prompts, {strings.Text(ids::kConfigNotReadAssume64Channels),
                                                strings.Text(ids::kCaptionWarning), MessageIcon::Warning, false});
        break;
    case PageId::Modbus:
        // This warning exists in Polish only, in both languages.
        WarnWithoutConfiguration(doc, prompts, {strings.Text(ids::kModbusPageConfigNotRead),
                                                strings.Text(ids::kCaptionAttention), MessageIcon::Warning, false});
        break;
    default:
        break;
    }
    // For example, the communication item gives {Connection, true}, and the channels item gives
    // {Channels, false}.
    return NavigationStep{item->page, item->page == PageId::Connection};
}

}  // namespace qtm
