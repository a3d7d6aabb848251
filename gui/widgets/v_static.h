// CVStatic: a small control that paints its whole area in one colour, used as an activity lamp.
// Mid grey until a colour is set.
#pragma once

#include <QColor>
#include <QLabel>

class CVStatic : public QLabel {
    Q_OBJECT

public:
    explicit CVStatic(QWidget* parent = nullptr);

    // Paints the control in `colour` from now on; returns it.
    QColor SetBkColor(const QColor& colour);
    QColor BkColor() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_{128, 128, 128};
};
