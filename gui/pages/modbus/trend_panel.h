// TrendPanel: the monitored values over time. It opens with the first eight channels that read a
// value ticked, until the user ticks or unticks one; the ticked channels' values
// are drawn over the last 1, 10 or 60 minutes, each in its own colour, with the low and high
// limits of the channel selected in the list as dashed lines. Pause holds the picture while
// readings go on being kept; a rectangle dragged over the chart zooms into it.
#pragma once

#include "base/string_table.h"
#include "modbus/monitoring_cells.h"
#include "modbus/trend_history.h"

#include <QWidget>

#include <map>
#include <vector>

class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QLineSeries;
class QListWidget;
class QListWidgetItem;

class TrendPanel : public QWidget {
    Q_OBJECT

public:
    explicit TrendPanel(const qtm::StringTable& strings, QWidget* parent = nullptr);

    // The channels offered for ticking: 0 to count - 1, named by their location where they have one.
    void SetChannels(int count, const std::vector<std::string>& places);
    // One cycle's readings, at `time` seconds; channels without a reading are left out.
    void AddReadings(double time, const std::map<int, qtm::ChannelReading>& readings);

    // What the chart shows, for tests: the drawn points of a ticked channel.
    QList<QPointF> DrawnPoints(int channel) const;
    QChart* Chart() const { return chart_; }

    static constexpr int kWindowMinutes[] = {1, 10, 60};

private:
    void Redraw();
    void OnTicked(QListWidgetItem* item);
    void TickChannelsRead(const std::map<int, qtm::ChannelReading>& readings);
    QLineSeries* SeriesOf(int channel);

    const qtm::StringTable& strings_;
    qtm::TrendHistory history_{kWindowMinutes[2] * 60.0};
    std::map<int, qtm::ChannelReading> latest_;
    std::map<int, QLineSeries*> series_;
    double newest_ = 0;
    bool userTicked_ = false;
    QListWidget* channels_;
    QComboBox* window_;
    QCheckBox* pause_;
    QChart* chart_;
    QChartView* view_;
    QLineSeries* low_;
    QLineSeries* high_;
};
