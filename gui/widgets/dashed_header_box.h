// A group box whose title is a header line padded with runs of dashes ("Name ---- Version"): the
// runs shrink so that the title fits the box, instead of the box growing to the title.
#pragma once

#include <QGroupBox>

class DashedHeaderBox : public QGroupBox {
    Q_OBJECT

public:
    explicit DashedHeaderBox(const QString& header, QWidget* parent = nullptr);

    // What the contents need; the title adapts.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString header_;
};
