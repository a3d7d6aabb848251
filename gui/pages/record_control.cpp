/*
 * Starts and stops recording readings into a CSV file through the shared ReadingRecorder, with a
 * button and a one-line progress label. When idle, the button asks for a file and format;
 * otherwise it stops. While recording, a timer calls ShowProgress every kProgressMs. It refreshes
 * the label, or, once the recorder has stopped on its own, stops the control and reports any
 * failure. Each start and stop emits recordingChanged.
 */
#include "gui/pages/record_control.h"

#include "base/string_ids.h"
#include "base/text_format.h"
#include "gui/pages/page_host.h"
#include "gui/widgets/control_id.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

RecordControl::RecordControl(PageHost& host, qtm::ReadingRecorder& recorder, QWidget* parent)
    : QWidget(parent),
      host_(host),
      recorder_(recorder),
      button_(WithId(new QPushButton(Text(qtm::ids::kRecordStart)), qtm::ids::kRecordStart)),
      progress_(WithId(new QLabel, qtm::ids::kRecordProgress))
{
    progress_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path must not widen the page: it is shortened in its middle to the room there is.
    progress_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(button_);
    row->addWidget(progress_, 1);
    connect(button_, &QPushButton::clicked, this, &RecordControl::OnRecordClicked);
    connect(&timer_, &QTimer::timeout, this, &RecordControl::ShowProgress);
    ShowState();
}

QString RecordControl::Text(int id) const
{
    return QString::fromStdString(host_.Strings().Text(id));
}

void RecordControl::OnRecordClicked()
{
    if (recorder_.Recording()) {
        Stop();
        return;
    }
    QStringList filters;
    for (const qtm::NamedCsvFormat& named : qtm::kCsvFormats)
        filters << Text(named.filterTextId);
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("recordDialog"));
    dialog.setNameFilters(filters);
    // Preselects the format chosen last time, kept in formatIndex_ between dialogs.
    dialog.selectNameFilter(filters.at(static_cast<qsizetype>(formatIndex_)));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // indexOf gives -1 when the selected filter is not in the list, and the clamp turns that into
    // the first format.
    formatIndex_ = static_cast<std::size_t>(std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter())));
    Start(dialog.selectedFiles().first(), qtm::kCsvFormats.at(formatIndex_).format);
}

void RecordControl::Start(const QString& path, const qtm::CsvFormat& format)
{
    std::string error;
    // On failure the recorder's error goes into the warning, the timer stays off and the button
    // keeps its start label.
    if (!recorder_.Start(path.toStdString(), host_.Strings(), &error, qtm::OutputStart::Replace, format)) {
        host_.Prompts().ShowMessage({qtm::FormatText(host_.Strings().Text(qtm::ids::kRecordStartFailed), {error}),
                                      host_.ApplicationTitle().toStdString(), qtm::MessageIcon::Warning, false});
        return;
    }
    // The timer runs only between a successful start and Stop.
    timer_.start(kProgressMs);
    ShowState();
    emit recordingChanged(true);
}

void RecordControl::Stop()
{
    recorder_.Stop();
    timer_.stop();
    ShowState();
    emit recordingChanged(false);
}

void RecordControl::ShowProgress()
{
    if (recorder_.Recording()) {
        ShowState();
        return;
    }
    // Read before Stop is called; an empty failure gives no message.
    const std::string failure = recorder_.Failure();
    Stop();
    if (!failure.empty())
        host_.Prompts().ShowMessage({qtm::FormatText(host_.Strings().Text(qtm::ids::kRecordWriteFailed), {failure}),
                                      host_.ApplicationTitle().toStdString(), qtm::MessageIcon::Warning, false});
}

void RecordControl::ShowState()
{
    const bool recording = recorder_.Recording();
    button_->setText(Text(recording ? qtm::ids::kRecordStop : qtm::ids::kRecordStart));
    const auto progress = [&](const std::string& path) {
        return QString::fromStdString(
            qtm::FormatText(host_.Strings().Text(qtm::ids::kRecordProgress), {path, recorder_.Rows()}));
    };
    const QString whole = recording ? progress(recorder_.Path()) : QString();
    progress_->setToolTip(whole);
    // A screen reader reads the whole line, however the screen shortens it.
    progress_->setAccessibleName(recording ? whole : Text(qtm::ids::kRecordStart));
    const QFontMetrics metrics = progress_->fontMetrics();
    // The pixels by which the whole line overflows the label. A 600-pixel line in a 450-pixel
    // label gives 150, and a 400-pixel path is then elided to 250 pixels, with the rest of the
    // line kept.
    const int excess = metrics.horizontalAdvance(whole) - progress_->contentsRect().width();
    // A hidden label, or one with room enough, gets the whole line.
    if (excess <= 0 || !progress_->isVisible()) {
        progress_->setText(whole);
        return;
    }
    const QString path = QString::fromStdString(recorder_.Path());
    progress_->setText(progress(
        metrics.elidedText(path, Qt::ElideMiddle, std::max(0, metrics.horizontalAdvance(path) - excess)).toStdString()));
}
