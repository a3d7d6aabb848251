/*
 * Builds the welcome page in a grid: the word-wrapped description with the program's version
 * filled in, the logo to its right at the top, and the notice below across both columns. The first
 * row and column take all spare room.
 */
#include "gui/pages/welcome_view.h"

#include "base/control_ids.h"
#include "base/string_ids.h"
#include "base/text_format.h"
#include "base/version.h"
#include "gui/widgets/control_id.h"
#include "gui/widgets/logo.h"

#include <QGridLayout>
#include <QLabel>

namespace controls = qtm::controls;

// The description and the notice keep 8 pixels from the edges and 16 between them; the logo
// stands 36 from the right.
CQtmUtilView::CQtmUtilView(const qtm::StringTable& strings, QWidget* parent) : PageView(parent)
{
    // The version is the one argument that FormatText fills into the description's text.
    auto* description =
        WithId(new QLabel(QString::fromStdString(
                              qtm::FormatText(strings.Text(qtm::ids::kWelcomeDescription), {qtm::kVersion})),
                          this),
               controls::kWelcomeDescriptionLabel);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* notice = WithId(new QLabel(QString::fromStdString(strings.Text(qtm::ids::kWelcomeCopyright)), this),
                          controls::kWelcomeCopyrightLabel);
    auto* logo = WithId(new Logo(this), controls::kWelcomeLogo);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 36, 8);
    layout->setVerticalSpacing(16);
    layout->addWidget(description, 0, 0);
    layout->addWidget(logo, 0, 1, Qt::AlignTop | Qt::AlignRight);
    // The notice spans both columns, so it runs under the logo as well as under the description.
    layout->addWidget(notice, 1, 0, 1, 2);
    // With all stretch in row 0 and column 0, extra height and width go to the description. The
    // notice stays at the bottom and the logo in the top right corner.
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(0, 1);
}
