/*
 * Runs the port diagnosis from a dialog. The plan is fixed at construction from the document's
 * configured address and the link's device name, and it is shown before anything is sent. Start
 * hands DiagnoseLinkPort to worker_, whose signals reach the slots through queued connections, so
 * the widgets are only touched on the dialog's thread. Finishing joins the worker. reject closes
 * only when no worker is left to join, and otherwise asks it to stop.
 */
#include "gui/pages/port_diagnosis_dialog.h"

#include "base/control_ids.h"
#include "base/string_ids.h"
#include "base/text_format.h"
#include "gui/pages/page_host.h"
#include "gui/widgets/control_id.h"
#include "link/service_link.h"
#include "model/qtm_util_doc.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace controls = qtm::controls;

namespace {

// Multiplied by the font's average character width: at 7 pixels a character, the dialog is at
// least 504 pixels wide.
constexpr int kSentenceWidthInCharacters = 72;

// The address the module was last read with; a module never read is at the usual 1.
std::uint8_t ConfiguredAddress(const qtm::CQtmUtilDoc& doc)
{
    const int address = doc.Config().devaddress;
    // A configuration that was read but holds an address outside Modbus's 1 to 247, such as 0 or
    // 300, also falls back to 1.
    return doc.configRead && address >= 1 && address <= 247 ? static_cast<std::uint8_t>(address) : 1;
}

}  // namespace

PortDiagnosisDialog::PortDiagnosisDialog(PageHost& host, QWidget* parent)
    : QDialog(parent),
      host_(host),
      plan_(qtm::DefaultDiagnosisPlan(ConfiguredAddress(host.Doc()), host.Link().DeviceName())),
      planLabel_(WithId(new QLabel, controls::kDiagnosisPlanLabel)),
      progress_(WithId(new QProgressBar, controls::kDiagnosisProgressBar)),
      step_(WithId(new QLabel, controls::kDiagnosisStepLabel)),
      result_(WithId(new QLabel, controls::kDiagnosisResultLabel)),
      start_(WithId(new QPushButton(Text(qtm::ids::kButtonStart)), controls::kDiagnosisStartButton)),
      cancel_(WithId(new QPushButton(Text(qtm::ids::kButtonClose)), controls::kDiagnosisCancelButton))
{
    setObjectName(QStringLiteral("portDiagnosisDialog"));
    setWindowTitle(Text(qtm::ids::kDiagnosisCaption));

    planLabel_->setText(QString::fromStdString(qtm::DiagnosisPlanText(plan_, host_.Strings())));
    for (QLabel* label : {planLabel_, step_, result_}) {
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    planLabel_->setAccessibleName(planLabel_->text());
    progress_->setAccessibleName(Text(qtm::ids::kDiagnosisCaption));
    // An empty bar of range 0 to 1 until the first probe reports the real total.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    // The port then belongs to the poller's worker, so Start stays disabled and the result line
    // says why.
    if (host_.MonitoringRuns()) {
        result_->setText(Text(qtm::ids::kDiagnosisBusy));
        start_->setEnabled(false);
    }
    result_->setAccessibleName(result_->text());

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(start_, QDialogButtonBox::ActionRole);
    buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
    start_->setDefault(true);
    connect(start_, &QPushButton::clicked, this, &PortDiagnosisDialog::Start);
    connect(buttons, &QDialogButtonBox::rejected, this, &PortDiagnosisDialog::reject);
    connect(this, &PortDiagnosisDialog::probeStarted, this, &PortDiagnosisDialog::OnProbeStarted, Qt::QueuedConnection);
    connect(this, &PortDiagnosisDialog::diagnosisFinished, this, &PortDiagnosisDialog::OnDiagnosisFinished,
            Qt::QueuedConnection);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(planLabel_);
    layout->addWidget(progress_);
    layout->addWidget(step_);
    layout->addWidget(result_, 1);
    layout->addWidget(buttons);
    // Wide enough for a sentence of advice to take a few lines, not a column of words.
    setMinimumWidth(fontMetrics().averageCharWidth() * kSentenceWidthInCharacters);
}

QString PortDiagnosisDialog::Text(int id) const
{
    return QString::fromStdString(host_.Strings().Text(id));
}

void PortDiagnosisDialog::Start()
{
    // Start is public, so a second start, or one after monitoring began, is ignored here.
    if (worker_.Running() || host_.MonitoringRuns())
        return;
    start_->setEnabled(false);
    cancel_->setText(Text(qtm::ids::kButtonCancel));
    result_->clear();
    result_->setAccessibleName(QString());
    step_->setText(QString::fromStdString(
        qtm::FormatText(host_.Strings().Text(qtm::ids::kDiagnosisRunning), {host_.Link().DeviceName()})));
    worker_.Start([this](std::stop_token stop) {
        const auto progress = [this](int done, int total, const qtm::LineSettings& line) {
            emit probeStarted(done, total, QString::fromStdString(qtm::LineSettingsText(line)));
        };
        // An empty result is shown with the same busy text as when monitoring holds the port.
        const std::optional<qtm::PortDiagnosis> found = qtm::DiagnoseLinkPort(host_.Link(), plan_, stop, progress);
        emit diagnosisFinished(found ? QString::fromStdString(qtm::DiagnosisText(*found, host_.Strings()))
                                     : Text(qtm::ids::kDiagnosisBusy));
    });
}

void PortDiagnosisDialog::OnProbeStarted(int done, int total, const QString& line)
{
    // The total comes only with a probe, so the range is set again each time.
    progress_->setRange(0, total);
    progress_->setValue(done);
    step_->setText(QString::fromStdString(qtm::FormatText(host_.Strings().Text(qtm::ids::kDiagnosisProgress),
                                                     {line.toStdString()})));
}

void PortDiagnosisDialog::OnDiagnosisFinished(const QString& text)
{
    // The finished signal is the worker's last act, so this join is short and leaves nothing for
    // reject to wait on.
    worker_.Join();
    progress_->setValue(progress_->maximum());
    step_->clear();
    result_->setText(text);
    result_->setAccessibleName(text);
    resize(size().expandedTo(sizeHint()));
    cancel_->setText(Text(qtm::ids::kButtonClose));
    cancel_->setEnabled(true);
    // Monitoring may have started while the diagnosis ran.
    start_->setEnabled(!host_.MonitoringRuns());
}

void PortDiagnosisDialog::reject()
{
    // Closes only when no worker runs and none is left to join. While one runs, or has ended with
    // its finished signal still queued, Cancel is disabled until OnDiagnosisFinished enables it
    // again.
    if (!worker_.Running() && !worker_.Joinable()) {
        QDialog::reject();
        return;
    }
    cancel_->setEnabled(false);
    worker_.RequestStop();
}
