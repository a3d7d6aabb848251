/*
 * Builds a trend panel: a checkable channel list beside a chart, under a row of span, pause and
 * reset-zoom controls. AddReadings appends each cycle's values to history_ and keeps each
 * channel's latest reading; Redraw then decimates each ticked channel's history over the chosen
 * span into its line series and fits the axes. SeriesOf creates a series the first time a channel
 * is ticked, and OnTicked destroys it on untick, with series_ mapping each channel to its series.
 * Until the user ticks or unticks anything, channels that read a value are ticked automatically up
 * to a limit.
 */
#include "gui/pages/modbus/trend_panel.h"

#include "base/control_ids.h"
#include "base/string_ids.h"
#include "base/text_format.h"
#include "gui/widgets/control_id.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QValueAxis>

#include <algorithm>

namespace {

namespace controls = qtm::controls;

// The list item's data role holding its channel number, so OnTicked finds the channel without
// parsing the item text.
constexpr int kChannelRole = Qt::UserRole;
// A floor on the bucket count, so a narrow plot still gets a useful resolution.
constexpr int kMinimumBuckets = 100;
constexpr int kListCharacters = 24;  // "Channel 99  " and a location of nine
// The chart opens with this many of the channels that read a value, so that it shows something.
constexpr int kTickedAtOpening = 8;

// Neighbouring channels far apart on the colour wheel.
QColor ChannelColour(int channel)
{
    // Example: channel 1 gets hue 47, channel 2 gets 94, and channel 8 gets 376 % 360 = 16.
    // Because 47 and 360 share no factor, channels 0 to 359 all get distinct hues.
    return QColor::fromHsv((channel * 47) % 360, 220, 200);
}

// Converts seconds to x values in milliseconds since the epoch, which is what QDateTimeAxis reads.
QList<QPointF> ToPoints(const std::vector<qtm::TrendPoint>& points)
{
    QList<QPointF> drawn;
    drawn.reserve(static_cast<qsizetype>(points.size()));
    for (const qtm::TrendPoint& p : points)
        drawn.append(QPointF(p.time * 1000.0, p.value));  // the time axis counts milliseconds
    return drawn;
}

}  // namespace

TrendPanel::TrendPanel(const qtm::StringTable& strings, QWidget* parent)
    : QWidget(parent),
      strings_(strings),
      channels_(WithId(new QListWidget, controls::kTrendChannelList)),
      window_(WithId(new QComboBox, controls::kTrendSpanCombo)),
      pause_(WithId(new QCheckBox, controls::kTrendPauseCheck)),
      chart_(new QChart),
      view_(WithId(new QChartView(chart_), controls::kTrendChart)),
      low_(new QLineSeries),
      high_(new QLineSeries)
{
    const auto text = [&](int id) { return QString::fromStdString(strings_.Text(id)); };
    // The item order must match kWindowMinutes, which Redraw indexes with the combo's current
    // index.
    for (const int id : {qtm::ids::kTrendOneMinute, qtm::ids::kTrendTenMinutes, qtm::ids::kTrendSixtyMinutes})
        window_->addItem(text(id));
    window_->setAccessibleName(text(qtm::ids::kTrendWindow));
    pause_->setText(text(qtm::ids::kTrendPause));
    auto* resetZoom = WithId(new QPushButton(text(qtm::ids::kTrendResetZoom)), controls::kResetZoomButton);
    channels_->setAccessibleName(text(qtm::ids::kTrendTitle));
    view_->setAccessibleName(text(qtm::ids::kTrendTitle));

    // The axes are shared by every series; the limits are dashed in the selected channel's colour.
    auto* time = new QDateTimeAxis;
    time->setFormat(QStringLiteral("HH:mm:ss"));
    // Both axes are added before any series, so the attach loops here and in SeriesOf find both of
    // them.
    chart_->addAxis(time, Qt::AlignBottom);
    // Redraw reaches this axis as the first vertical axis, and the time axis as the first
    // horizontal one.
    chart_->addAxis(new QValueAxis, Qt::AlignLeft);
    chart_->legend()->setAlignment(Qt::AlignRight);
    // The limit series exist from the start; Redraw only replaces their points and toggles their
    // visibility.
    for (QLineSeries* limit : {low_, high_}) {
        chart_->addSeries(limit);
        for (QAbstractAxis* axis : chart_->axes())
            limit->attachAxis(axis);
    }
    low_->setName(text(qtm::ids::kTrendLow));
    high_->setName(text(qtm::ids::kTrendHigh));
    view_->setRenderHint(QPainter::Antialiasing, false);  // a hundred lines stay fluent
    // A dragged rectangle zooms the chart, after which Redraw stops moving the axes.
    view_->setRubberBand(QChartView::RectangleRubberBand);
    view_->setMinimumSize(300, 200);

    auto* controls = new QHBoxLayout;
    controls->addWidget(window_);
    controls->addWidget(pause_);
    controls->addWidget(resetZoom);
    controls->addStretch();
    auto* splitter = new QSplitter;
    splitter->addWidget(channels_);
    splitter->addWidget(view_);
    splitter->setStretchFactor(1, 1);
    // Example: with an 'x' 7 pixels wide, the list is at least 168 pixels wide.
    channels_->setMinimumWidth(channels_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * kListCharacters);
    splitter->setSizes({channels_->minimumWidth(), width()});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(splitter, 1);

    // itemChanged also fires on text changes, which is why SetChannels and TickChannelsRead block
    // the list's signals; only the user's own ticks reach OnTicked.
    connect(channels_, &QListWidget::itemChanged, this, &TrendPanel::OnTicked);
    // Selecting another channel moves the dashed limits to that channel.
    connect(channels_, &QListWidget::currentItemChanged, this, &TrendPanel::Redraw);
    connect(window_, &QComboBox::currentIndexChanged, this, [this] {
        chart_->zoomReset();
        Redraw();
    });
    connect(pause_, &QCheckBox::toggled, this, &TrendPanel::Redraw);
    connect(resetZoom, &QPushButton::clicked, this, [this] {
        chart_->zoomReset();
        Redraw();
    });
}

// Grows or shrinks the list to count items, keeping existing items and their ticks, then renames
// every item. Example: with five items and count 3, items 3 and 4 are deleted. A channel beyond
// the end of places gets an empty location, and trimmed drops the spacing that leaves behind.
void TrendPanel::SetChannels(int count, const std::vector<std::string>& places)
{
    // Without this blocker, setCheckState and setText would reach OnTicked and end the automatic
    // ticking.
    const QSignalBlocker quiet(channels_);
    for (int channel = channels_->count(); channel < count; ++channel) {
        auto* item = new QListWidgetItem(channels_);
        item->setData(kChannelRole, channel);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setForeground(ChannelColour(channel));
    }
    while (channels_->count() > count)
        delete channels_->takeItem(channels_->count() - 1);
    for (int channel = 0; channel < count; ++channel) {
        const std::string place = channel < static_cast<int>(places.size()) ? places[channel] : std::string();
        channels_->item(channel)->setText(
            QString::fromStdString(qtm::FormatText(strings_.Text(qtm::ids::kTrendChannel), {channel, place})).trimmed());
    }
}

void TrendPanel::AddReadings(double time, const std::map<int, qtm::ChannelReading>& readings)
{
    for (const auto& [channel, reading] : readings) {
        // History keeps growing while paused; only the drawing waits.
        history_.Append(channel, time, reading.value);
        latest_[channel] = reading;
    }
    if (!userTicked_)
        TickChannelsRead(readings);
    // newest_ never moves backwards, so a reading with an earlier time cannot pull the window
    // back.
    newest_ = std::max(newest_, time);
    if (!pause_->isChecked())
        Redraw();
}

QList<QPointF> TrendPanel::DrawnPoints(int channel) const
{
    const auto found = series_.find(channel);
    return found == series_.end() ? QList<QPointF>() : found->second->points();
}

void TrendPanel::TickChannelsRead(const std::map<int, qtm::ChannelReading>& readings)
{
    // Channels already ticked count toward the limit. Example: with 3 ticked, up to 5 more are
    // ticked, in ascending channel order, skipping any that are already checked.
    int ticked = static_cast<int>(series_.size());
    const QSignalBlocker quiet(channels_);
    for (auto reading = readings.begin(); reading != readings.end() && ticked < kTickedAtOpening; ++reading) {
        // item returns null for a channel the list does not hold yet.
        QListWidgetItem* item = channels_->item(reading->first);
        if (item == nullptr || item->checkState() == Qt::Checked)
            continue;
        item->setCheckState(Qt::Checked);
        SeriesOf(reading->first)->setName(item->text());
        ++ticked;
    }
}

// Any user change, whether a tick or an untick, stops the automatic ticking for good.
void TrendPanel::OnTicked(QListWidgetItem* item)
{
    userTicked_ = true;
    const int channel = item->data(kChannelRole).toInt();
    if (item->checkState() == Qt::Checked) {
        SeriesOf(channel)->setName(item->text());
    } else if (const auto found = series_.find(channel); found != series_.end()) {
        // removeSeries returns ownership to the caller, hence the delete.
        chart_->removeSeries(found->second);
        delete found->second;
        series_.erase(found);
    }
    Redraw();
}

QLineSeries* TrendPanel::SeriesOf(int channel)
{
    // operator[] inserts a null entry for a new channel, and assigning through the reference fills
    // in the map's own slot.
    QLineSeries*& series = series_[channel];
    if (series == nullptr) {
        series = new QLineSeries;
        series->setColor(ChannelColour(channel));
        chart_->addSeries(series);
        for (QAbstractAxis* axis : chart_->axes())
            series->attachAxis(axis);
    }
    return series;
}

void TrendPanel::Redraw()
{
    // The window ends at the newest reading's time rather than the clock, so a stalled or paused
    // feed does not scroll away.
    const double to = newest_;
    // The index is clamped because it is -1 when nothing is selected, which falls back to 1
    // minute. Example: index 1 gives from = to - 600 seconds.
    const double from = to - kWindowMinutes[std::max(window_->currentIndex(), 0)] * 60.0;
    // Two points a bucket, a bucket two pixels wide: no more points than the plot has columns.
    const int buckets = std::max(kMinimumBuckets, static_cast<int>(chart_->plotArea().width() / 2));

    double low = 0, high = 0;
    bool any = false;
    // Accumulates the minimum and maximum of everything drawn; the first value sets both.
    const auto widen = [&](double value) {
        low = any ? std::min(low, value) : value;
        high = any ? std::max(high, value) : value;
        any = true;
    };
    for (const auto& [channel, series] : series_) {
        const std::vector<qtm::TrendPoint> points = history_.Decimate(channel, from, to, buckets);
        for (const qtm::TrendPoint& p : points)
            widen(p.value);
        series->replace(ToPoints(points));
    }

    // The limits of the channel selected in the list, across the window.
    const QListWidgetItem* current = channels_->currentItem();
    // The limits appear only when the selected channel has a kept reading.
    const auto limits = current != nullptr ? latest_.find(current->data(kChannelRole).toInt()) : latest_.end();
    const bool showLimits = limits != latest_.end();
    if (showLimits) {
        const QColor colour = ChannelColour(limits->first);
        // Each limit is drawn as a flat segment across the window, and widen includes it so it
        // stays inside the vertical range.
        for (auto [series, value] : {std::pair{low_, limits->second.low}, std::pair{high_, limits->second.high}}) {
            series->replace({QPointF(from * 1000.0, value), QPointF(to * 1000.0, value)});
            series->setPen(QPen(colour, 1, Qt::DashLine));
            widen(value);
        }
    }
    low_->setVisible(showLimits);
    high_->setVisible(showLimits);

    // While zoomed, the series still receive new points; only the axes hold still.
    if (chart_->isZoomed())
        return;  // the user's rectangle stays until Reset zoom
    chart_->axes(Qt::Horizontal).first()->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(from * 1000.0)),
                                                   QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(to * 1000.0)));
    // Example: values from 10 to 30 give a margin of 1 and an axis from 9 to 31. A flat line at 5
    // gives a margin of 0.5 and an axis from 4.5 to 5.5. With nothing drawn, the axis runs from -1
    // to 1.
    const double margin = any ? std::max((high - low) * 0.05, 0.5) : 1.0;
    chart_->axes(Qt::Vertical).first()->setRange(low - margin, high + margin);
}
