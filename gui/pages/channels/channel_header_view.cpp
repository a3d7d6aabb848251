/*
 * Draws the channel grid's column header as two rows. The base header paints each column's own
 * heading in the lower half of its section; after that, a heading for each entry of the model's
 * group table is drawn across the upper half, spanning the visible sections from the group's first
 * to its last column. The size hint doubles one row's height so both rows fit.
 */
#include "gui/pages/channels/channel_header_view.h"

#include "gui/pages/channels/channel_table_model.h"

#include <QPainter>

ChannelHeaderView::ChannelHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

const ChannelTableModel* ChannelHeaderView::Channels() const
{
    return qobject_cast<const ChannelTableModel*>(model());
}

QSize ChannelHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // One row is the larger of kRowHeight and the font height plus 6: with a 16-pixel font that is
    // max(25, 22) = 25, so the header asks for 50.
    size.setHeight(2 * std::max(kRowHeight, fontMetrics().height() + 6));
    return size;
}

QRect ChannelHeaderView::GroupRect(int group) const
{
    const ChannelTableModel::Group& g = ChannelTableModel::kGroups[static_cast<std::size_t>(group)];
    int left = -1;
    int right = -1;
    // Hidden sections are skipped, so a group whose sections are all hidden gets an empty
    // rectangle and paintEvent draws nothing for it.
    for (int section = g.first; section <= g.last; ++section) {
        if (isSectionHidden(section))
            continue;
        const int x = sectionViewportPosition(section);
        if (left < 0)
            left = x;
        right = x + sectionSize(section);
    }
    if (left < 0)
        return {};
    return {left, 0, right - left, height() / 2};
}

void ChannelHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The column heading takes the lower row; the upper one belongs to its group.
    QRect lower = rect;
    lower.setTop(rect.top() + rect.height() / 2);
    QHeaderView::paintSection(painter, lower, logicalIndex);
}

void ChannelHeaderView::paintEvent(QPaintEvent* event)
{
    // The group headings are drawn after the base paint, into the upper halves that paintSection
    // left empty.
    QHeaderView::paintEvent(event);
    const ChannelTableModel* channels = Channels();
    if (channels == nullptr)
        return;
    QPainter painter(viewport());
    for (int group = 0; group < static_cast<int>(ChannelTableModel::kGroups.size()); ++group) {
        const QRect rect = GroupRect(group);
        if (rect.isEmpty())
            continue;
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = group;
        option.text = channels->GroupText(group);
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    }
}
