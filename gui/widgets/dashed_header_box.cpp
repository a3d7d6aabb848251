#include "gui/widgets/dashed_header_box.h"

#include "gui/widgets/group_title.h"

#include <QLayout>
#include <QRegularExpression>

namespace {

// The room the style leaves around a group box title.
constexpr int kTitleMargin = 24;

}  // namespace

DashedHeaderBox::DashedHeaderBox(const QString& header, QWidget* parent) : QGroupBox(parent), header_(header)
{
    SetGroupTitle(*this, header);
}

QSize DashedHeaderBox::minimumSizeHint() const
{
    QSize hint = QGroupBox::minimumSizeHint();
    if (layout() != nullptr) {
        const QMargins margins = contentsMargins();
        hint.setWidth(layout()->minimumSize().width() + margins.left() + margins.right());
    }
    return hint;
}

void DashedHeaderBox::resizeEvent(QResizeEvent* event)
{
    static const QRegularExpression dashes(QStringLiteral("-{2,}"));
    QString title = header_;
    const int room = width() - kTitleMargin;
    // Take one dash at a time from the longest run, which keeps the words apart as they were.
    while (fontMetrics().horizontalAdvance(title) > room) {
        QRegularExpressionMatch longest;
        for (auto it = dashes.globalMatch(title); it.hasNext();) {
            const QRegularExpressionMatch run = it.next();
            if (!longest.hasMatch() || run.capturedLength() > longest.capturedLength())
                longest = run;
        }
        if (!longest.hasMatch())
            break;
        title.remove(longest.capturedStart(), 1);
    }
    SetGroupTitle(*this, title);
    QGroupBox::resizeEvent(event);
}
