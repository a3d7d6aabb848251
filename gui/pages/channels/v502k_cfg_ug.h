// CV502KCfgUG: the channel grid. 100 channel rows under two heading rows; the sensor columns
// (serial number, its check, location) stay in place while the rest scroll sideways: a second
// view over the same model and selection shows them on top of the scrolling part.
#pragma once

#include "gui/pages/channels/channel_table_view.h"

class CV502KCfgUG : public ChannelTableView {
    Q_OBJECT

public:
    static constexpr int kLockedColumns = 3;

    CV502KCfgUG(ChannelTableModel& model, qtm::IPrompts& prompts, const QString& sideHeading, QWidget* parent = nullptr);

    ChannelTableModel& Channels() const { return model_; }
    ChannelTableView& LockedView() const { return *locked_; }

    // Makes the row current, keeping the column.
    void GotoRow(int row);
    int GetCurrentRow() const;
    void RedrawRow(int row);
    void RedrawAll();

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    int LockedWidth() const;
    void PlaceLockedView();

    ChannelTableModel& model_;
    ChannelTableView* locked_;
    QString sideHeading_;
};
