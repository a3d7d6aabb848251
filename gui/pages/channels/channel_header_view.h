// The channel grid's column header: two heading rows, the group headings spanning their columns
// above the column headings.
#pragma once

#include <QHeaderView>

class ChannelTableModel;

class ChannelHeaderView : public QHeaderView {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 25;

    explicit ChannelHeaderView(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The rectangle of a group heading, in the header's coordinates.
    QRect GroupRect(int group) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    const ChannelTableModel* Channels() const;
};
