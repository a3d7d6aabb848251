/*
 * Builds the channel grid from two ChannelTableViews sharing one model and one selection model.
 * This view scrolls over all columns, and a child view showing only the first kLockedColumns
 * columns, the others hidden, is laid over its left edge. Each view is the other's partner, so
 * edits and focus go to the part that shows a column. The vertical scroll bars follow each other,
 * and the child's rowChosen is forwarded. The child is placed again on every resize and geometry
 * update, and scrollTo keeps scrolling columns from ending up under it.
 */
#include "gui/pages/channels/v502k_cfg_ug.h"

#include "channels/cell_rules.h"
#include "gui/pages/channels/channel_header_view.h"
#include "gui/pages/channels/channel_table_model.h"
#include "gui/widgets/row_hint.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>

namespace {

constexpr int kSideHeadingWidth = 50;
// The smallest width of each column, by column number.
constexpr int kColumnWidths[qtm::kGridColumns] = {120, 40, 80, 60, 60, 60, 60, 80, 80,
                                                  50,  60, 60, 60, 60, 60, 50, 50, 40};
// The widths above suit a small dialog font; a larger one widens the columns rather than cut
// serial numbers, values and units short.
constexpr int kCellPadding = 12;
constexpr int kCheckIndicator = 24;

void SetWidths(QTableView& view)
{
    const QFontMetrics metrics = view.fontMetrics();
    const auto& model = static_cast<const ChannelTableModel&>(*view.model());
    for (int column = 0; column < qtm::kGridColumns; ++column) {
        const int heading = metrics.horizontalAdvance(model.headerData(column, Qt::Horizontal).toString());
        int content = metrics.horizontalAdvance(model.WidestContent(column));
        // A check box cell shows its label beside the box.
        if (model.index(0, column).flags() & Qt::ItemIsUserCheckable)
            content += kCheckIndicator;
        // The width is the largest of the table value, heading plus padding and content plus
        // padding. Column 0 has 120 in the table, so a 16-digit serial measuring 130 pixels makes
        // it 142.
        view.setColumnWidth(column, std::max({kColumnWidths[column], heading + kCellPadding, content + kCellPadding}));
    }
}

}  // namespace

CV502KCfgUG::CV502KCfgUG(ChannelTableModel& model, qtm::IPrompts& prompts, const QString& sideHeading,
                         QWidget* parent)
    : ChannelTableView(model, prompts, parent),
      model_(model),
      locked_(new ChannelTableView(model, prompts, this)),
      sideHeading_(sideHeading)
{
    verticalHeader()->setMinimumWidth(std::max(kSideHeadingWidth, fontMetrics().horizontalAdvance(sideHeading) + kCellPadding));
    SetWidths(*this);

    locked_->setObjectName(QStringLiteral("lockedColumns"));
    // Sharing the selection model keeps the current cell and its highlight the same in both parts.
    locked_->setSelectionModel(selectionModel());
    locked_->verticalHeader()->hide();
    locked_->setFrameShape(QFrame::NoFrame);
    locked_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    locked_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetWidths(*locked_);
    // Columns past the locked ones are hidden, and the header's group headings skip any group with
    // no visible section.
    for (int column = kLockedColumns; column < qtm::kGridColumns; ++column)
        locked_->setColumnHidden(column, true);
    SetPartner(locked_, 0, kLockedColumns - 1);
    locked_->SetPartner(this, kLockedColumns, qtm::kGridColumns - 1);
    // The scrolling viewport is stacked below the child so the child's columns are drawn over it.
    viewport()->stackUnder(locked_);
    locked_->show();

    // One vertical position for both parts.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, locked_->verticalScrollBar(), &QScrollBar::setValue);
    connect(locked_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(locked_, &ChannelTableView::rowChosen, this, &ChannelTableView::rowChosen);
    ShowRowHintWhileDragging(*this);

    // The corner above the row numbers carries the side heading.
    if (auto* corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        corner->installEventFilter(this);
}

bool CV502KCfgUG::eventFilter(QObject* object, QEvent* event)
{
    auto* corner = qobject_cast<QAbstractButton*>(object);
    if (corner == nullptr || event->type() != QEvent::Paint)
        return ChannelTableView::eventFilter(object, event);
    QPainter painter(corner);
    QStyleOptionHeader option;
    option.initFrom(corner);
    option.rect = corner->rect();
    option.text = sideHeading_;
    option.textAlignment = Qt::AlignCenter;
    option.position = QStyleOptionHeader::OnlyOneSection;
    style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
    // True stops the button's own painting, which would cover the heading just drawn.
    return true;
}

int CV502KCfgUG::LockedWidth() const
{
    // The right edge of the last locked column minus the left edge of column 0, so horizontal
    // scrolling cancels out: widths 120, 40 and 80 give 240.
    return columnViewportPosition(kLockedColumns - 1) + columnWidth(kLockedColumns - 1) -
           columnViewportPosition(0);
}

void CV502KCfgUG::PlaceLockedView()
{
    // Placed right of the row numbers and inside the frame, and made as tall as header plus
    // viewport, so its own two-row header covers this view's header over the locked columns.
    locked_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), LockedWidth(),
                         viewport()->height() + horizontalHeader()->height());
}

void CV502KCfgUG::resizeEvent(QResizeEvent* event)
{
    ChannelTableView::resizeEvent(event);
    PlaceLockedView();
}

void CV502KCfgUG::updateGeometries()
{
    ChannelTableView::updateGeometries();
    PlaceLockedView();
}

void CV502KCfgUG::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    // A locked column is always in view: only the row needs scrolling to.
    if (index.column() < kLockedColumns) {
        // The column at x = LockedWidth is the first scrolling column visible beside the child;
        // scrolling to it in the wanted row moves only vertically.
        const int visible = columnAt(LockedWidth());
        if (visible >= 0)
            ChannelTableView::scrollTo(model_.index(index.row(), visible), hint);
        return;
    }
    ChannelTableView::scrollTo(index, hint);
    // Nor may a scrolling column hide under the locked ones.
    const int left = visualRect(index).left();
    // A column starting at 200 beside a locked width of 240 moves the scroll value back by 40, so
    // it starts at the child's edge.
    if (left < LockedWidth())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - LockedWidth());
}

void CV502KCfgUG::GotoRow(int row)
{
    // With no current cell the row is entered at column 0.
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex index = model_.index(row, column);
    setCurrentIndex(index);
    scrollTo(index);
}

int CV502KCfgUG::GetCurrentRow() const
{
    // With no current cell this reports row 0, the same as when row 0 is current.
    return currentIndex().isValid() ? currentIndex().row() : 0;
}

void CV502KCfgUG::RedrawRow(int row)
{
    // Only marks the row: its cells are computed again when next read, if their source changed.
    model_.RowChanged(row);
}

void CV502KCfgUG::RedrawAll()
{
    model_.AllChanged();
}
