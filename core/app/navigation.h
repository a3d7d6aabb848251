// What choosing an item of the navigation tree does: which page it shows, the warning it may
// give first, and the channel count it may force.
#pragma once

#include "base/prompts.h"
#include "base/string_table.h"

#include <optional>
#include <string_view>

namespace qtm {

class CQtmUtilDoc;

enum class PageId { Welcome = 31, Connection = 32, Module = 33, Channels = 34, Modbus = 35 };

// The tree's items, in the order they are inserted: string id, level (1 = root), page.
struct NavigationItem {
    int textId;
    int level;
    PageId page;
    bool expanded;
};
extern const NavigationItem kNavigationItems[5];

struct NavigationStep {
    PageId page;
    bool updateAllViews;  // "Communication" refreshes every view, whether or not the page changes
};

// The step for the item whose text is `itemText` (compared without regard to case with the
// texts of `strings`); none for a text that is no item. Choosing the channels or the Modbus page
// before the module configuration was read warns first and sets the document to 64 channels.
std::optional<NavigationStep> Navigate(std::string_view itemText, const StringTable& strings, CQtmUtilDoc& doc,
                                       IPrompts& prompts);

}  // namespace qtm
