/*
 * Builds the navigation tree from qtm::kNavigationItems and reports the text of the item the user
 * moves to. Each item keeps its string id under kTextIdRole, which ItemOf searches; FittingWidth
 * measures the filled tree for the main window.
 */
#include "gui/app/left_view.h"

#include "app/navigation.h"

#include <QScrollBar>

namespace {
constexpr int kTextIdRole = Qt::UserRole;
}

CLeftView::CLeftView(const qtm::StringTable& strings, QWidget* parent) : QTreeWidget(parent), strings_(strings)
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // Clearing the tree makes the current item null, and that change announces nothing.
        if (current != nullptr)
            emit itemChosen(current->text(0));
    });
}

void CLeftView::OnInitialUpdate()
{
    // Blocked so that clearing and inserting emit no itemChosen.
    const QSignalBlocker quiet(this);
    clear();
    QTreeWidgetItem* parents[5] = {};
    for (const qtm::NavigationItem& entry : qtm::kNavigationItems) {
        const QStringList text{QString::fromStdString(strings_.Text(entry.textId))};
        auto* item = entry.level == 1 ? new QTreeWidgetItem(this, text) : new QTreeWidgetItem(parents[entry.level - 1], text);
        item->setData(0, kTextIdRole, entry.textId);
        // A level-n entry hangs under the last entry seen at level n-1. Levels 1, 2, 3 make a
        // chain, and a following 2 goes under the same 1. Levels must stay within 1 to 4.
        parents[entry.level] = item;
    }
    for (const qtm::NavigationItem& entry : qtm::kNavigationItems)
        if (entry.expanded)
            ItemOf(entry.textId)->setExpanded(true);
}

QTreeWidgetItem* CLeftView::ItemOf(int textId) const
{
    for (QTreeWidgetItemIterator it(const_cast<CLeftView*>(this)); *it != nullptr; ++it)
        if ((*it)->data(0, kTextIdRole).toInt() == textId)
            return *it;
    return nullptr;
}

int CLeftView::FittingWidth() const
{
    int widest = 0;
    for (QTreeWidgetItemIterator it(const_cast<CLeftView*>(this)); *it != nullptr; ++it) {
        const QModelIndex index = indexFromItem(*it);
        // Each ancestor adds one indentation, and a decorated root adds one more, so a third-level
        // item is indented by 3 × indentation().
        int depth = rootIsDecorated() ? 1 : 0;
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            ++depth;
        widest = std::max(widest, depth * indentation() + sizeHintForIndex(index).width());
    }
    return widest + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}
