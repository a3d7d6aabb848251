#include "gui/app/about_dialog.h"

#include "base/control_ids.h"
#include "base/string_ids.h"
#include "base/text_format.h"
#include "base/version.h"
#include "gui/widgets/control_id.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace controls = qtm::controls;

CAboutDlg::CAboutDlg(const qtm::StringTable& strings, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromStdString(strings.Text(qtm::ids::kAboutTitle)));
    auto* version = WithId(
        new QLabel(QString::fromStdString(qtm::FormatText(strings.Text(qtm::ids::kAboutVersion), {qtm::kVersion})), this),
        controls::kAboutVersionLabel);
    auto* notice = WithId(new QLabel(QString::fromStdString(strings.Text(qtm::ids::kAboutCopyright)), this),
                          controls::kAboutCopyrightLabel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The button box creates the OK button itself, so its id can only be set afterwards.
    WithId(buttons->button(QDialogButtonBox::Ok), controls::kOkButton);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* icon = WithId(new QLabel(this), controls::kMainFrameResource);
    icon->setPixmap(QIcon(QStringLiteral(":/qtmutil.svg")).pixmap(64, 64));
    // The icon label shows only a picture, so it is given an accessible name.
    icon->setAccessibleName(QStringLiteral("QTMUtil"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, 2, 1);
    layout->addWidget(version, 0, 1);
    layout->addWidget(notice, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
}
