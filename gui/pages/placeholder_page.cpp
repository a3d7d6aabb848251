/*
 * Shows the page's title as a bold heading, half again the label's font size, kept at the top-left
 * corner.
 */
#include "gui/pages/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent) : CPageView(parent)
{
    auto* heading = new QLabel(title, this);
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    font.setBold(true);
    heading->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading, 0, Qt::AlignTop | Qt::AlignLeft);
}
