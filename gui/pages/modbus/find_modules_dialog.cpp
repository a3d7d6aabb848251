/*
 * Builds the scan dialog, turns its controls into bus scan settings and runs the scan on a worker
 * thread. Every change to a setting reruns ShowEstimate, which shows the expected time and enables
 * Start only when there is something to scan. OnStart refuses while the page's monitoring runs or
 * while the port is closed; otherwise it starts the worker. The worker's progress reports, found
 * devices and end reach the GUI thread as queued calls on this dialog. OnEnded then re-enables the
 * settings and emits scanEnded, and OnUse hands the selected device's address and line to the page
 * through deviceChosen.
 */
#include "gui/pages/modbus/find_modules_dialog.h"

#include "base/control_ids.h"
#include "base/string_ids.h"
#include "base/text_format.h"
#include "gui/pages/modbus/scan_results_model.h"
#include "gui/pages/page_host.h"
#include "gui/widgets/control_id.h"
#include "gui/widgets/named_value.h"
#include "link/service_link.h"
#include "modbus/scan_texts.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace {

namespace controls = qtm::controls;
namespace ids = qtm::ids;

// The baud list grows to at most this many rows; beyond them it scrolls.
constexpr int kBaudListRows = 6;
constexpr QSize kDialogSize{640, 600};

}  // namespace

// Builds every control and stacks them as settings, estimate, run row, results and choice row. The
// results model is a child of the dialog, so it goes when the dialog does.
FindModulesDialog::FindModulesDialog(PageHost& host, QWidget* parent)
    : QDialog(parent), host_(host), results_(new ScanResultsModel(host.Strings(), this))
{
    setObjectName(QStringLiteral("findModulesDialog"));
    setWindowTitle(Text(ids::kScanTitle));

    firstAddress_ = WithId(new QSpinBox, controls::kScanFirstAddressSpin);
    lastAddress_ = WithId(new QSpinBox, controls::kScanLastAddressSpin);
    // Both ends share the slave address range, and the defaults span all of it, so a first scan
    // covers every address.
    for (QSpinBox* spin : {firstAddress_, lastAddress_})
        spin->setRange(qtm::kFirstSlaveAddress, qtm::kLastSlaveAddress);
    firstAddress_->setValue(qtm::kFirstSlaveAddress);
    lastAddress_->setValue(qtm::kLastSlaveAddress);
    firstAddress_->setAccessibleName(Text(ids::kScanAccessFirstAddress));
    lastAddress_->setAccessibleName(Text(ids::kScanAccessLastAddress));

    bauds_ = WithId(new QListWidget, controls::kScanBaudList);
    bauds_->setAccessibleName(Text(ids::kScanAccessBaudList));
    const std::string baudText = host_.Strings().Text(ids::kConfigBaudrateItem);
    // Each rate becomes a ticked item whose text is the baud item string formatted with the rate.
    // The rate itself sits under Qt::UserRole, where Settings reads it back.
    for (const std::uint32_t baud : qtm::BaudRateList()) {
        auto* item = new QListWidgetItem(QString::fromStdString(qtm::FormatText(baudText, {baud})), bauds_);
        item->setData(Qt::UserRole, baud);
        item->setCheckState(Qt::Checked);
    }
    // The cap is six rows plus the frame above and below.
    bauds_->setMaximumHeight(kBaudListRows * bauds_->sizeHintForRow(0) + 2 * bauds_->frameWidth());

    parityNone_ = WithId(new QCheckBox(Text(ids::kScanParityNone)), controls::kScanParityNoneCheck);
    parityEven_ = WithId(new QCheckBox(Text(ids::kScanParityEven)), controls::kScanParityEvenCheck);
    parityOdd_ = WithId(new QCheckBox(Text(ids::kScanParityOdd)), controls::kScanParityOddCheck);
    // All three parities start ticked, and each box's text doubles as its accessible name.
    for (QCheckBox* box : {parityNone_, parityEven_, parityOdd_}) {
        box->setChecked(true);
        box->setAccessibleName(box->text());
    }

    latency_ = WithId(new QSpinBox, controls::kScanLatencySpin);
    // The spin holds milliseconds, since Settings reads its value back as
    // std::chrono::milliseconds.
    latency_->setRange(0, static_cast<int>(qtm::kLongestModuleLatency.count()));
    latency_->setValue(static_cast<int>(qtm::kDefaultModuleLatency.count()));

    estimate_ = WithId(new QLabel, controls::kScanEstimateLabel);
    estimate_->setWordWrap(true);
    start_ = WithId(new QPushButton(Text(ids::kButtonStart)), controls::kScanStartButton);
    cancel_ = WithId(new QPushButton(Text(ids::kButtonCancel)), controls::kScanCancelButton);
    // Cancel is enabled only while a scan runs; EnableSettings flips it against the other
    // controls.
    cancel_->setEnabled(false);
    progress_ = WithId(new QProgressBar, controls::kScanProgressBar);
    progress_->setAccessibleName(Text(ids::kScanAccessProgress));
    // A 0..1 range at 0 with an empty format shows an empty bar with no text until OnStart sets
    // the real range.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->setTextVisible(true);
    progress_->setFormat(QString());

    table_ = WithId(new QTableView, controls::kScanResultsTable);
    table_->setAccessibleName(Text(ids::kScanAccessResults));
    table_->setModel(results_);
    // Results are read-only and select one whole row at a time, which is the row OnUse takes as
    // the chosen device.
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    use_ = WithId(new QPushButton(Text(ids::kScanUse)), controls::kScanUseButton);
    use_->setEnabled(false);
    auto* close = WithId(new QPushButton(Text(ids::kButtonClose)), controls::kScanCloseButton);
    status_ = WithId(new QLabel, controls::kScanStatusLabel);
    // The status starts as its name with an empty value.
    ShowNamedValue(*status_, Text(ids::kScanAccessStatus), QString());
    status_->setWordWrap(true);

    auto* settings = new QGridLayout;
    auto* addresses = new QHBoxLayout;
    addresses->addWidget(firstAddress_);
    addresses->addWidget(lastAddress_);
    addresses->addStretch();
    // Each label's buddy takes the focus when its mnemonic is used; the parities label points at
    // the first box.
    settings->addWidget(Label(controls::kScanAddressesLabel, ids::kScanAddresses, firstAddress_), 0, 0);
    settings->addLayout(addresses, 0, 1);
    settings->addWidget(Label(controls::kScanBaudsLabel, ids::kScanBauds, bauds_), 1, 0, Qt::AlignTop);
    settings->addWidget(bauds_, 1, 1);
    auto* parities = new QHBoxLayout;
    for (QCheckBox* box : {parityNone_, parityEven_, parityOdd_})
        parities->addWidget(box);
    parities->addStretch();
    settings->addWidget(Label(controls::kScanParitiesLabel, ids::kScanParities, parityNone_), 2, 0);
    settings->addLayout(parities, 2, 1);
    settings->addWidget(Label(controls::kScanLatencyLabel, ids::kScanLatency, latency_), 3, 0);
    settings->addWidget(latency_, 3, 1, Qt::AlignLeft);
    settings->setColumnStretch(1, 1);

    auto* run = new QHBoxLayout;
    run->addWidget(start_);
    run->addWidget(progress_, 1);
    run->addWidget(cancel_);
    auto* choose = new QHBoxLayout;
    choose->addWidget(status_, 1);
    choose->addWidget(use_);
    choose->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(settings);
    layout->addWidget(estimate_);
    layout->addLayout(run);
    layout->addWidget(table_, 1);
    layout->addLayout(choose);
    resize(kDialogSize);

    // Any change to the addresses, the latency, a tick in the baud list or a parity box recomputes
    // the estimate and Start's state.
    connect(firstAddress_, &QSpinBox::valueChanged, this, &FindModulesDialog::ShowEstimate);
    connect(lastAddress_, &QSpinBox::valueChanged, this, &FindModulesDialog::ShowEstimate);
    connect(latency_, &QSpinBox::valueChanged, this, &FindModulesDialog::ShowEstimate);
    connect(bauds_, &QListWidget::itemChanged, this, &FindModulesDialog::ShowEstimate);
    for (QCheckBox* box : {parityNone_, parityEven_, parityOdd_})
        connect(box, &QCheckBox::toggled, this, &FindModulesDialog::ShowEstimate);
    connect(start_, &QPushButton::clicked, this, &FindModulesDialog::OnStart);
    connect(cancel_, &QPushButton::clicked, this, &FindModulesDialog::OnCancel);
    connect(use_, &QPushButton::clicked, this, &FindModulesDialog::OnUse);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click on a row does the same as Use.
    connect(table_, &QTableView::doubleClicked, this, &FindModulesDialog::OnUse);
    // Use needs a selected row and no running scan.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { use_->setEnabled(!Scanning() && table_->selectionModel()->hasSelection()); });
    // Shows the estimate for the default settings and sets Start to match before the dialog is
    // first shown.
    ShowEstimate();
}

FindModulesDialog::~FindModulesDialog()
{
    // At most one probe away; its port goes back to the service line at the body's end.
    worker_.RequestStop();
    // The join waits for the body to return, so no scan code is still running when this dialog's
    // members are destroyed.
    worker_.Join();
}

void FindModulesDialog::done(int result)
{
    // A running scan is first asked to stop. A local event loop then keeps painting and delivering
    // the worker's queued calls, while ignoring user input, until OnEnded emits scanEnded. Only
    // then does the dialog close, so the outcome is shown and the worker is done first.
    if (Scanning()) {
        worker_.RequestStop();
        QEventLoop wait;
        connect(this, &FindModulesDialog::scanEnded, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    QDialog::done(result);
}

QString FindModulesDialog::Text(int id) const
{
    return QString::fromStdString(host_.Strings().Text(id));
}

QLabel* FindModulesDialog::Label(int id, int textId, QWidget* buddy)
{
    auto* label = WithId(new QLabel(Text(textId)), id);
    label->setBuddy(buddy);
    return label;
}

// Reads the controls as they are now: the addresses as bytes, the rate of each ticked baud item in
// list order, the ticked parities in None, Even, Odd order, and the latency.
qtm::BusScanSettings FindModulesDialog::Settings() const
{
    qtm::BusScanSettings settings;
    settings.firstAddress = static_cast<std::uint8_t>(firstAddress_->value());
    settings.lastAddress = static_cast<std::uint8_t>(lastAddress_->value());
    for (int row = 0; row < bauds_->count(); ++row)
        if (bauds_->item(row)->checkState() == Qt::Checked)
            settings.bauds.push_back(bauds_->item(row)->data(Qt::UserRole).toUInt());
    // Clearing the list makes it hold only the ticked boxes, whatever BusScanSettings starts with.
    settings.parities.clear();
    const std::pair<QCheckBox*, qtm::Parity> parities[] = {
        {parityNone_, qtm::Parity::None}, {parityEven_, qtm::Parity::Even}, {parityOdd_, qtm::Parity::Odd}};
    for (const auto& [box, parity] : parities)
        if (box->isChecked())
            settings.parities.push_back(parity);
    settings.moduleLatency = std::chrono::milliseconds(latency_->value());
    return settings;
}

void FindModulesDialog::ShowEstimate()
{
    // Either the estimate or the nothing-chosen text is shown. Start is enabled only when at least
    // one baud, one parity and one address are chosen and no scan runs.
    const qtm::BusScanSettings settings = Settings();
    // No baud ticked would mean every baud to the scan; here it means nothing to scan.
    const bool something = !settings.bauds.empty() && !settings.parities.empty() && qtm::ScanAddressCount(settings) > 0;
    ShowNamedValue(*estimate_, Text(ids::kScanAccessEstimate),
                   something ? QString::fromStdString(qtm::ScanEstimateText(settings, host_.Strings()))
                             : Text(ids::kScanNothingChosen));
    start_->setEnabled(something && !Scanning());
}

void FindModulesDialog::EnableSettings(bool enable)
{
    // Switches between idle and scanning. In idle the settings and Start are enabled and Cancel is
    // not; Use also needs a selected row. While scanning the reverse holds. Start is enabled here
    // even with nothing to scan, so OnEnded calls ShowEstimate afterwards.
    for (QWidget* control : std::initializer_list<QWidget*>{firstAddress_, lastAddress_, bauds_, parityNone_,
                                                            parityEven_, parityOdd_, latency_})
        control->setEnabled(enable);
    start_->setEnabled(enable);
    cancel_->setEnabled(!enable);
    use_->setEnabled(enable && table_->selectionModel()->hasSelection());
}

void FindModulesDialog::OnStart()
{
    // A second Start during a scan does nothing.
    if (Scanning())
        return;
    // The port is the Modbus page's; its poller must not share it.
    const int refusal = host_.MonitoringRuns()         ? ids::kScanRefusedMonitoring
                        : !host_.Link().IsPortOpen() ? ids::kScanPortClosed
                                                     : 0;
    // On refusal the user gets a warning and the dialog stays as it was.
    if (refusal != 0) {
        host_.Prompts().ShowMessage({host_.Strings().Text(refusal), host_.Strings().Text(ids::kCaptionWarning),
                                     qtm::MessageIcon::Warning, false});
        return;
    }
    const qtm::BusScanSettings settings = Settings();
    results_->Clear();
    // The bar counts probes, the number of line settings times the number of addresses: for
    // example, 6 lines and an address count of 10 give a maximum of 60.
    progress_->setRange(0, static_cast<int>(qtm::ScanLines(settings).size()) * qtm::ScanAddressCount(settings));
    progress_->setValue(0);
    // Until the first progress report, the remaining time is the whole estimate.
    progress_->setFormat(QString::fromStdString(qtm::FormatText(
        host_.Strings().Text(ids::kScanRemaining), {qtm::ScanTimeText(qtm::EstimatedScanTime(settings), host_.Strings())})));
    ShowNamedValue(*status_, Text(ids::kScanAccessStatus), QString());
    EnableSettings(false);

    qtm::CServiceLink& link = host_.Link();
    // The outcome is shared. The body fills it and the end callback carries it to OnEnded, so it
    // has to outlive this call.
    auto outcome = std::make_shared<qtm::ScanOutcome>();
    // The body copies the settings and refers to the host's link. Progress and each found device
    // are copied into queued calls on this dialog, so the worker thread never touches a widget or
    // the results model.
    const auto body = [this, &link, settings, outcome](std::stop_token stop) {
        *outcome = qtm::ScanLink(
            link, settings,
            [this](const qtm::ScanProgress& p) {
                QMetaObject::invokeMethod(this, [this, p] { OnProgress(p); }, Qt::QueuedConnection);
            },
            [this](const qtm::FoundDevice& d) {
                QMetaObject::invokeMethod(this, [this, d] { results_->Add(d); }, Qt::QueuedConnection);
            },
            stop);
        // Whatever the scan's outcome, including a stop, the port goes back to the service line
        // settings once ScanLink returns.
        link.ReconfigureLine(qtm::ServiceLineSettings());
    };
    // Told once the worker no longer counts as running.
    const auto ended = [this, outcome] {
        QMetaObject::invokeMethod(this, [this, outcome] { OnEnded(*outcome); }, Qt::QueuedConnection);
    };
    worker_.Start(body, ended);
}

void FindModulesDialog::OnCancel()
{
    // Only asks the worker to stop. The controls change back when OnEnded arrives.
    worker_.RequestStop();
}

void FindModulesDialog::OnProgress(const qtm::ScanProgress& p)
{
    // The reported total replaces the maximum OnStart computed, so the bar follows the worker's
    // own count.
    progress_->setMaximum(p.total);
    progress_->setValue(p.done);
    progress_->setFormat(QString::fromStdString(
        qtm::FormatText(host_.Strings().Text(ids::kScanRemaining), {qtm::ScanTimeText(p.remaining, host_.Strings())})));
    ShowNamedValue(*status_, Text(ids::kScanAccessStatus),
                   QString::fromStdString(
                       qtm::FormatText(host_.Strings().Text(ids::kScanProbing), {qtm::LineSettingsText(p.line)})));
}

void FindModulesDialog::OnEnded(const qtm::ScanOutcome& outcome)
{
    // Port failure takes precedence over cancelling, and cancelling over success, in choosing the
    // summary. The summary is formatted with the number of devices found, and each note follows on
    // its own line.
    const int summary = outcome.portFailed  ? ids::kScanPortFailed
                        : outcome.cancelled ? ids::kScanCancelled
                                            : ids::kScanDone;
    QString text = QString::fromStdString(
        qtm::FormatText(host_.Strings().Text(summary), {static_cast<int>(outcome.found.size())}));
    for (const std::string& note : qtm::ScanNotes(outcome, host_.Strings()))
        text += QLatin1Char('\n') + QString::fromStdString(note);
    ShowNamedValue(*status_, Text(ids::kScanAccessStatus), text);
    // Only a completed scan fills the bar; a cancelled or failed one stays where it stopped.
    if (!outcome.cancelled && !outcome.portFailed)
        progress_->setValue(progress_->maximum());
    EnableSettings(true);
    // Has to follow EnableSettings, so that Start again depends on there being something to scan.
    ShowEstimate();
    // Selecting the first device enables Use through the selection handler.
    if (results_->rowCount() > 0)
        table_->selectRow(0);
    // Ends the wait in done() when the dialog is closing.
    emit scanEnded();
}

void FindModulesDialog::OnUse()
{
    // Ignored during a scan or with nothing selected, which also covers a double-click while
    // scanning.
    if (Scanning() || !table_->selectionModel()->hasSelection())
        return;
    // Selection is single and by whole rows, so the first selected row is the only one.
    const qtm::FoundDevice& device = results_->Device(table_->selectionModel()->selectedRows().first().row());
    emit deviceChosen(device.address, device.line);
    // The page gets the device through the signal before accept closes the dialog.
    accept();
}
