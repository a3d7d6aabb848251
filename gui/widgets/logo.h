// The program's logo, drawn rather than loaded: a module with its sensors' bus.
#pragma once

#include <QWidget>

class Logo : public QWidget {
    Q_OBJECT

public:
    explicit Logo(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {220, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
