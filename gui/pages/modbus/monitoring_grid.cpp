/*
 * Shows the monitoring model in a table whose first columns stay in place. A second table view
 * over the same model and selection model shows only the locked columns and sits over the main
 * view's left edge. A label covers the corner above the row headings. The two vertical scroll bars
 * drive each other, and both overlays are placed again whenever the main view resizes or
 * recomputes its geometry.
 */
#include "gui/pages/modbus/monitoring_grid.h"

#include "gui/pages/modbus/bar_delegate.h"
#include "gui/pages/modbus/monitoring_model.h"
#include "gui/widgets/row_hint.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>

namespace {

// The heading row and the row headings at least this large, more in a large font.
constexpr int kHeadingHeight = 25;
constexpr int kRowHeadingWidth = 50;
constexpr int kHeadingPadding = 8;
// The text whose width the row headings must fit, along with the channel heading.
const QString kWidestRowHeading = QStringLiteral("100");

// What both views share: fixed sections, the heading row's height, white cells, no editing.
void SetUp(QTableView& view)
{
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // With a font 20 pixels high this gives max(25, 20 + 8) = 28.
    view.horizontalHeader()->setFixedHeight(std::max(kHeadingHeight, view.fontMetrics().height() + kHeadingPadding));
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, Qt::white);
    view.setPalette(palette);
    // The widths of the layout, or what the heading and, for the serial number, its 16 digits need
    // in this font.
    const QFontMetrics metrics = view.fontMetrics();
    // Room for a space on each side of a heading plus 4 pixels.
    const int padding = 2 * metrics.horizontalAdvance(QLatin1Char(' ')) + 4;
    for (int c = 0; c < view.model()->columnCount(); ++c) {
        int width = std::max(MonitoringModel::ColumnWidth(c),
                             metrics.horizontalAdvance(view.model()->headerData(c, Qt::Horizontal).toString()) + padding);
        if (c == qtm::monitoring::kSerialNumber)
            width = std::max(width, metrics.horizontalAdvance(QStringLiteral("DDDDDDDDDDDDDDDD")) + padding);
        view.setColumnWidth(c, width);
    }
}

}  // namespace

CV502KMBUG::CV502KMBUG(MonitoringModel& model, const QString& channelHeading, QWidget* parent)
    : QTableView(parent), locked_(new QTableView(this)), corner_(new QLabel(channelHeading, this)),
      bars_(new BarDelegate(this))
{
    setModel(&model);
    SetUp(*this);
    setItemDelegateForColumn(qtm::monitoring::kBar, bars_);
    // The row headings hold the channel numbers and, above them, the corner's heading.
    const int widest = std::max(fontMetrics().horizontalAdvance(kWidestRowHeading),
                                fontMetrics().horizontalAdvance(channelHeading));
    // For example, a channel heading 70 pixels wide, wider than "100", gives max(50, 70 + 16) =
    // 86.
    verticalHeader()->setFixedWidth(std::max(kRowHeadingWidth, widest + 2 * kHeadingPadding));
    setCornerButtonEnabled(false);
    corner_->setAlignment(Qt::AlignCenter);
    corner_->setFrameStyle(QFrame::Panel | QFrame::Raised);

    locked_->setObjectName(QStringLiteral("lockedColumns"));
    locked_->setModel(&model);
    SetUp(*locked_);
    // The shared selection model highlights the same row in both views.
    locked_->setSelectionModel(selectionModel());
    // Keeps keyboard focus and navigation in the main view.
    locked_->setFocusPolicy(Qt::NoFocus);
    locked_->verticalHeader()->hide();
    locked_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    locked_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Columns from kLockedColumns on are hidden, so the overlay shows only the locked ones.
    for (int c = kLockedColumns; c < model.columnCount(); ++c)
        locked_->setColumnHidden(c, true);
    // The overlay stacks above the viewport and so paints over the main view's own copies of the
    // locked columns.
    viewport()->stackUnder(locked_);
    // Each scroll bar follows the other. A slider emits valueChanged only when its value actually
    // changes, so the echo stops after one round.
    connect(locked_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, locked_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    ShowRowHintWhileDragging(*this);
    PlaceOverlays();
}

void CV502KMBUG::resizeEvent(QResizeEvent* event)
{
    // The base class lays out the headers and viewport first, so the overlays use the new sizes.
    QTableView::resizeEvent(event);
    PlaceOverlays();
}

void CV502KMBUG::updateGeometries()
{
    QTableView::updateGeometries();
    PlaceOverlays();
}

void CV502KMBUG::PlaceOverlays()
{
    const int frame = frameWidth();
    int lockedWidth = 0;
    for (int c = 0; c < kLockedColumns; ++c)
        lockedWidth += columnWidth(c);
    // The overlay starts right of the row headings and is as wide as the locked columns together;
    // locked columns of 60 and 120 pixels give 180. It runs from the top frame across the heading
    // row and the viewport's height.
    locked_->setGeometry(verticalHeader()->width() + frame, frame, lockedWidth,
                         viewport()->height() + horizontalHeader()->height());
    // The corner label covers the row headings' width at the heading row's height.
    corner_->setGeometry(frame, frame, verticalHeader()->width(), horizontalHeader()->height());
}
