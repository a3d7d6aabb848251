/*
 * The channels page: it shows the channel grid, the transfer and rearrangement buttons with their
 * number edits, the row spin, and the sensor monitor's check box and lamp. Every built widget is
 * also stored in controls_ under its control id, so the enabling code can walk fixed id arrays.
 * Each exchange with the module goes through Command, which refuses while this page's monitor runs
 * or stops, or while the host reports monitoring; otherwise it runs the handler under a wait
 * cursor and then redraws the whole grid. The monitor works on its own thread, and its hooks queue
 * their work back onto this thread. StopMonitor waits for the monitor with events still flowing.
 * Replacing the document, a hide made by the application, and the destructor all end or destroy
 * the monitor first.
 */
#include "gui/pages/channels/v502k_in_view.h"

#include "base/control_ids.h"
#include "base/string_ids.h"
#include "channels/channel_transfers.h"
#include "channels/monitor_readings.h"
#include "gui/pages/channels/channel_table_model.h"
#include "gui/pages/channels/v502k_cfg_ug.h"
#include "gui/pages/page_host.h"
#include "gui/pages/record_control.h"
#include "gui/widgets/control_id.h"
#include "gui/widgets/group_title.h"
#include "gui/widgets/quiet_check.h"
#include "gui/widgets/v_static.h"
#include "model/qtm_util_doc.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimer>

namespace {

namespace controls = qtm::controls;

// Fixed width of every number edit, and the minimum width of the chosen-row label.
constexpr int kNumberEditWidth = 40;
constexpr int kLampSize = 16;
// How long the spin must rest after its last step before OnSpinSettled asks its question.
constexpr std::chrono::milliseconds kSpinSettle{300};
// How often StopMonitor's waiting loop checks whether the worker has ended.
constexpr std::chrono::milliseconds kStopPoll{10};
// How often monitorEnd_ checks for a worker that was still running when StopMonitor returned.
constexpr std::chrono::milliseconds kWorkerEndPoll{100};

// The controls a read enables, and those the monitor holds while it runs.
constexpr int kChannelControls[] = {controls::kChosenRowSpin, controls::kChosenRowText,
                                    controls::kMoveSensorButton, controls::kMoveFromEdit,
                                    controls::kMoveToEdit, controls::kSwapSensorsButton,
                                    controls::kSwapFromEdit, controls::kSwapToEdit,
                                    controls::kSaveChannelsButton, controls::kReadRangeButton,
                                    controls::kRangeFromEdit, controls::kRangeToEdit,
                                    controls::kReadMeasurementsButton, controls::kSensorMonitoringCheck,
                                    controls::kResetBusButton};
// This list differs from the one above in two ways: it holds read-all and leaves out the
// monitoring check box. A running monitor therefore keeps its check box usable, so it can be
// stopped.
constexpr int kMonitorControls[] = {controls::kChosenRowSpin, controls::kChosenRowText,
                                    controls::kMoveSensorButton, controls::kMoveFromEdit,
                                    controls::kMoveToEdit, controls::kSwapSensorsButton,
                                    controls::kSwapFromEdit, controls::kSwapToEdit,
                                    controls::kSaveChannelsButton, controls::kReadChannelsButton,
                                    controls::kReadRangeButton, controls::kRangeFromEdit,
                                    controls::kRangeToEdit, controls::kReadMeasurementsButton,
                                    controls::kResetBusButton};
// The communication diagnostic of the page: never shown.
constexpr int kHiddenControls[] = {controls::kChannelsCommLogGroup, controls::kChannelsCommLogList,
                                   controls::kDeleteChannelsCommLogButton};

// Grey, and any lamp value the switch does not list, falls through to the grey at the end.
QColor ColourOf(qtm::Lamp lamp)
{
    switch (lamp) {
    case qtm::Lamp::Red: return {255, 0, 0};
    case qtm::Lamp::Green: return {0, 255, 0};
    case qtm::Lamp::Grey: break;
    }
    return {128, 128, 128};
}

// The spin beside the grid counts the other way: its up arrow goes to the channel above. Its
// number only follows the arrows.
class ChannelSpinBox : public QSpinBox {
public:
    // The text is read-only, so typing cannot change the number.
    ChannelSpinBox() { lineEdit()->setReadOnly(true); }
    // The step is negated. From row 5, the up arrow's +1 becomes -1 and gives row 4.
    void stepBy(int steps) override { QSpinBox::stepBy(-steps); }
};

}  // namespace

CV502KInView::CV502KInView(PageHost& host, QWidget* parent)
    : PageView(parent),
      host_(host),
      model_(new ChannelTableModel(host.Doc(), host.Strings(), host.Prompts(), this)),
      grid_(new CV502KCfgUG(*model_, host.Prompts(), Text(qtm::ids::kGridChannel))),
      monitor_(std::make_unique<qtm::SensorMonitor>(host.Link(), host.Doc()))
{
    using namespace qtm::ids;
    WithId(grid_, controls::kChannelGrid);
    // A chosen row updates selectedRow_, the spin and the "from" edits; see OnRowChosen.
    connect(grid_, &ChannelTableView::rowChosen, this, &CV502KInView::OnRowChosen);

    auto* channels = WithId(NewGroupBox(Text(kChannelsTitle)), controls::kChannelsGroup);
    grid_->setAccessibleName(channels->accessibleName());
    auto* column = new QVBoxLayout(channels);
    column->addWidget(grid_, 1);
    // BuildButtons fills controls_, spin_, monitoring_ and lamp_. It must run before the lambdas
    // below and EnableChannelControls touch them.
    column->addWidget(BuildButtons());

    // The communication diagnostic of the page: built, never shown.
    auto* communication = WithId(NewGroupBox(Text(kChannelsCommDiagnosticGroup)), controls::kChannelsCommLogGroup);
    auto* log = WithId(new QListWidget, controls::kChannelsCommLogList);
    // An empty handler means Button makes no connection of its own, so the clear button empties
    // the log directly, outside Command.
    QPushButton* clear = Button(controls::kDeleteChannelsCommLogButton, kChannelsDeleteDiagnosticButton, {});
    connect(clear, &QPushButton::clicked, log, &QListWidget::clear);
    auto* communicationRow = new QHBoxLayout(communication);
    communicationRow->addWidget(log);
    communicationRow->addWidget(clear);
    // Group and list are registered by hand so that every id in kHiddenControls has an entry; the
    // clear button was registered by Button.
    controls_.insert(controls::kChannelsCommLogGroup, communication);
    controls_.insert(controls::kChannelsCommLogList, log);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(channels, 1);
    page->addWidget(communication);

    spinSettle_ = new QTimer(this);
    // Single-shot and restarted at each step, so only the last step of a run of steps leads to
    // OnSpinSettled.
    spinSettle_->setSingleShot(true);
    spinSettle_->setInterval(kSpinSettle);
    connect(spinSettle_, &QTimer::timeout, this, &CV502KInView::OnSpinSettled);
    monitorEnd_ = new QTimer(this);
    monitorEnd_->setInterval(kWorkerEndPoll);
    // Runs only after StopMonitor found the worker still running. Once the worker has ended, it
    // gives back the check box and the monitor-held controls; no after-monitoring read follows on
    // this path.
    connect(monitorEnd_, &QTimer::timeout, this, [this] {
        if (!monitor_->Running()) {
            monitorEnd_->stop();
            monitoring_->setEnabled(true);
            EnableForMonitoring(true);
        }
    });
    // The monitor writes into the document: it ends before another document takes its place.
    host_.BeforeDocumentReplaced(this, [this] {
        if (monitoring_->isChecked()) {
            // Unchecked without a signal, then handled by hand: OnMonitoringClicked sees the box
            // off and the monitor running, and calls StopMonitor.
            SetCheckedQuietly(*monitoring_, false);
            OnMonitoringClicked();
        }
    });
    // Before any read, only read-all is usable; this call also hides the communication diagnostic.
    EnableChannelControls(false);
}

CV502KInView::~CV502KInView()
{
    // The worker reaches this page's widgets until it has ended.
    monitor_.reset();
}

QString CV502KInView::Text(int id) const
{
    // The string table gives std::string; it is taken as UTF-8.
    return QString::fromStdString(host_.Strings().Text(id));
}

QPushButton* CV502KInView::Button(int id, int textId, std::function<void()> handler)
{
    auto* button = WithId(new QPushButton(Text(textId)), id);
    controls_.insert(id, button);
    // The handler only ever runs through Command, so the button does nothing while a monitor holds
    // the link.
    if (handler)
        connect(button, &QPushButton::clicked, this, [this, handler] { Command(handler); });
    return button;
}

QLineEdit* CV502KInView::NumberEdit(int id)
{
    auto* edit = WithId(new QLineEdit(QStringLiteral("0")), id);
    // The pattern allows digits only and also the empty text. NumberOf reports an empty edit as
    // holding no number.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setFixedWidth(kNumberEditWidth);
    edit->setAlignment(Qt::AlignRight);
    controls_.insert(id, edit);
    return edit;
}

QWidget* CV502KInView::Label(int id, int textId)
{
    // Returned as QWidget*, although it is a QLabel; the pair lambda casts it back to set its
    // buddy.
    auto* label = WithId(new QLabel(Text(textId)), id);
    controls_.insert(id, label);
    return label;
}

QWidget* CV502KInView::BuildButtons()
{
    using namespace qtm::ids;
    auto* block = new QWidget;
    auto* grid = new QGridLayout(block);
    grid->setContentsMargins(0, 0, 0, 0);

    // A button with its two channel numbers under it. Their labels ("from", "to") say too little
    // for assistive technology, which reads each number by what it is for.
    const auto pair = [&](int row, int column, QPushButton* button, std::array<std::pair<int, int>, 2> labels,
                          std::array<int, 2> edits, std::array<int, 2> names) {
        // The button goes in (row, column), and its two labelled edits go in the cell below, at
        // (row + 1, column).
        grid->addWidget(button, row, column);
        auto* numbers = new QHBoxLayout;
        for (std::size_t i = 0; i < 2; ++i) {
            QWidget* label = Label(labels[i].first, labels[i].second);
            QLineEdit* edit = NumberEdit(edits[i]);
            // The label's mnemonic moves focus to its edit.
            qobject_cast<QLabel*>(label)->setBuddy(edit);
            edit->setAccessibleName(Text(names[i]));
            numbers->addWidget(label);
            numbers->addWidget(edit);
        }
        numbers->addStretch();
        grid->addLayout(numbers, row + 1, column);
    };
    // The rearrangements one above the other, the range read beside them.
    using qtm::Rearrangement;
    // Move sits at rows 0–1 and swap at rows 2–3 of column 0. Both read the channel numbers from
    // their own pair of edits.
    pair(0, 0,
         Button(controls::kMoveSensorButton, kChannelsMoveSensorLabel,
                [this] { OnRearrange(Rearrangement::Move, controls::kMoveFromEdit, controls::kMoveToEdit); }),
         {{{controls::kMoveFromLabel, kChannelsMoveFrom}, {controls::kMoveToLabel, kChannelsMoveTo}}},
         {controls::kMoveFromEdit, controls::kMoveToEdit}, {kAccessMoveFrom, kAccessMoveTo});
    pair(2, 0,
         Button(controls::kSwapSensorsButton, kChannelsChangeSensorsLabel,
                [this] { OnRearrange(Rearrangement::Swap, controls::kSwapFromEdit, controls::kSwapToEdit); }),
         {{{controls::kSwapFromLabel, kChannelsChangeFrom}, {controls::kSwapToLabel, kChannelsChangeOn}}},
         {controls::kSwapFromEdit, controls::kSwapToEdit}, {kAccessChangeFrom, kAccessChangeOn});
    // The range read occupies rows 0–1 of column 1.
    pair(0, 1, Button(controls::kReadRangeButton, kChannelsReadRangeLabel, [this] { OnReadRange(); }),
         {{{controls::kRangeFromLabel, kChannelsReadRangeFrom}, {controls::kRangeToLabel, kChannelsReadRangeTo}}},
         {controls::kRangeFromEdit, controls::kRangeToEdit}, {kAccessReadRangeFrom, kAccessReadRangeTo});

    // The spin that walks the chosen row up and down.
    spin_ = WithId(new ChannelSpinBox, controls::kChosenRowSpin);
    spin_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // valueChanged fires only when typing ends, not at each keystroke.
    spin_->setKeyboardTracking(false);
    controls_.insert(controls::kChosenRowSpin, spin_);
    spin_->setAccessibleName(Text(kAccessChosenRow));
    auto* buddy = WithId(new QLabel(QStringLiteral("0")), controls::kChosenRowText);
    buddy->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    buddy->setMinimumWidth(kNumberEditWidth);
    buddy->setAlignment(Qt::AlignCenter);
    controls_.insert(controls::kChosenRowText, buddy);
    // The label mirrors every signalled value. Where signals are blocked (SetSpinRange,
    // OnRowChosen), the label must be set by hand.
    connect(spin_, &QSpinBox::valueChanged, buddy, [buddy](int row) { buddy->setNum(row); });
    // Each signalled step moves the grid and restarts the settle timer.
    connect(spin_, &QSpinBox::valueChanged, this, &CV502KInView::OnSpinStep);
    auto* spinRow = new QHBoxLayout;
    spinRow->addWidget(spin_);
    spinRow->addWidget(buddy);
    spinRow->addStretch();
    // Row 3 of column 1, just under the monitor row at row 2.
    grid->addLayout(spinRow, 3, 1);

    // The monitor's check box and its lamp.
    monitoring_ = WithId(new QCheckBox(Text(kChannelsMonitoringButton)), controls::kSensorMonitoringCheck);
    controls_.insert(controls::kSensorMonitoringCheck, monitoring_);
    connect(monitoring_, &QCheckBox::toggled, this, &CV502KInView::OnMonitoringClicked);
    lamp_ = WithId(new CVStatic, controls::kSensorMonitorLamp);
    lamp_->setFixedSize(kLampSize, kLampSize);
    auto* monitorRow = new QHBoxLayout;
    monitorRow->addWidget(monitoring_);
    monitorRow->addWidget(lamp_);
    monitorRow->addStretch();
    grid->addLayout(monitorRow, 2, 1);
    // Made after the spin below it, the box comes before it when tabbing, as on the page.
    QWidget::setTabOrder(monitoring_, spin_);
    // Each cycle of the monitor, recorded while this says so.
    record_ = new RecordControl(host_, recorder_);
    // Spans row 4 across the three button columns.
    grid->addWidget(record_, 4, 0, 1, 3);

    // The transfers of every channel, one above the other.
    QPushButton* readAll = Button(controls::kReadChannelsButton, kChannelsReadButton, [this] { OnReadAll(); });
    readAll->setDefault(true);
    grid->addWidget(readAll, 0, 2);
    grid->addWidget(Button(controls::kSaveChannelsButton, kChannelsSaveButton, [this] { OnSave(); }), 1, 2);
    grid->addWidget(
        Button(controls::kReadMeasurementsButton, kChannelsReadMeasureButton, [this] { OnReadMeasurements(); }), 2, 2);
    grid->addWidget(Button(controls::kResetBusButton, kChannelsResetControllerButton, [this] { OnResetBus(); }), 3, 2);
    // The empty column 3 takes the extra width, so the buttons stay packed to the left.
    grid->setColumnStretch(3, 1);
    return block;
}

std::optional<int> CV502KInView::NumberOf(int id) const
{
    bool ok = false;
    // The id must name a registered QLineEdit. Empty, non-digit and too-large text all make toInt
    // fail. For example, "12" gives 12, while "" gives nothing.
    const int value = qobject_cast<QLineEdit*>(controls_.value(id))->text().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

bool CV502KInView::ChannelsAvailable() const
{
    const qtm::CQtmUtilDoc& doc = host_.Doc();
    // Channels can be worked on once the document came from a file or its channels were read from
    // the module.
    return doc.loadedFromFile || doc.channelsRead;
}

bool CV502KInView::EnableChannelControls(bool enable)
{
    for (int id : kChannelControls)
        controls_.value(id)->setEnabled(enable);
    // Read-all is enabled again after the loop, even when enable is false, so a first read is
    // always possible.
    controls_.value(controls::kReadChannelsButton)->setEnabled(true);
    // Each call disables and hides the diagnostic again, whatever enable is. The return value is
    // just the argument.
    for (int id : kHiddenControls) {
        controls_.value(id)->setEnabled(false);
        controls_.value(id)->hide();
    }
    return enable;
}

bool CV502KInView::EnableForMonitoring(bool enable)
{
    // The monitoring check box is not in this list, so its state is left alone. Read-all is
    // switched with the rest.
    for (int id : kMonitorControls)
        controls_.value(id)->setEnabled(enable);
    for (int id : kHiddenControls) {
        controls_.value(id)->setEnabled(false);
        controls_.value(id)->hide();
    }
    return enable;
}

void CV502KInView::SetSpinRange()
{
    const QSignalBlocker quiet(spin_);
    // With 16 channels, the range is 0..15. With no channels, max keeps it at 0..0 rather than
    // 0..-1. Signals are blocked, so a value clamped by the new range neither moves the grid nor
    // starts the settle question.
    spin_->setRange(0, std::max(0, host_.Doc().channelCount - 1));
}

void CV502KInView::OnInitialUpdate()
{
    SetSpinRange();
    spin_->setValue(0);
    // The grid goes to the last chosen row, independent of the spin's reset to 0.
    grid_->GotoRow(selectedRow_);
    EnableChannelControls(ChannelsAvailable());
    grid_->RedrawAll();
}

void CV502KInView::OnUpdate()
{
    qtm::CQtmUtilDoc& doc = host_.Doc();
    SetSpinRange();
    // While the monitor runs, its own disabled state is kept instead of following the document.
    if (!monitor_->Running())
        EnableChannelControls(ChannelsAvailable());
    // The documentReplaced flag is consumed here: the monitor is stopped, then the flag is
    // cleared.
    if (doc.documentReplaced) {
        if (monitoring_->isChecked()) {
            SetCheckedQuietly(*monitoring_, false);
            OnMonitoringClicked();
        }
        doc.documentReplaced = false;
    }
    grid_->RedrawAll();
    PageView::OnUpdate();
}

void CV502KInView::showEvent(QShowEvent* event)
{
    PageView::showEvent(event);
    // The controls are re-evaluated whenever the page appears, unless the monitor holds them.
    if (!monitor_->Running())
        EnableChannelControls(ChannelsAvailable());
}

void CV502KInView::hideEvent(QHideEvent* event)
{
    PageView::hideEvent(event);
    // Another page, or the window going away: the monitor must not outlive the page's view.
    if (!event->spontaneous() && monitoring_->isChecked()) {
        SetCheckedQuietly(*monitoring_, false);
        OnMonitoringClicked();
    }
}

qtm::ChannelPageHooks CV502KInView::Hooks()
{
    // The channel operations redraw single rows through this callback as they progress.
    return {[this](int row) { grid_->RedrawRow(row); }};
}

void CV502KInView::Command(const std::function<void()>& handler)
{
    // One exchange at a time: not while this page's monitor runs or ends, nor while the Modbus
    // page polls.
    if (monitor_->Running() || stopping_ || host_.MonitoringRuns())
        return;
    // The refusal above is silent. Otherwise the cursor stays a wait cursor until the handler and
    // the full redraw are done.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    handler();
    grid_->RedrawAll();
    QApplication::restoreOverrideCursor();
}

void CV502KInView::OnReadAll()
{
    qtm::OperationContext ctx = host_.Operation();
    const qtm::TransferResult result = qtm::ReadAllChannels(ctx, Hooks());
    // The read decides the controls only when its result carries a value; otherwise they stay as
    // they were.
    if (result.enableControls)
        EnableChannelControls(*result.enableControls);
}

void CV502KInView::OnReadRange()
{
    qtm::OperationContext ctx = host_.Operation();
    const std::optional<int> from = NumberOf(controls::kRangeFromEdit);
    const std::optional<int> to = NumberOf(controls::kRangeToEdit);
    // If either edit holds no number, the message is shown and nothing is read; the order of the
    // two numbers is left to ReadChannelRange.
    if (!from || !to) {
        ctx.Show(qtm::ids::kChannelsRangeReversed, qtm::ids::kCaptionError, qtm::MessageIcon::Error);
        return;
    }
    const qtm::TransferResult result = qtm::ReadChannelRange(ctx, *from, *to, Hooks());
    if (result.enableControls)
        EnableChannelControls(*result.enableControls);
}

void CV502KInView::OnSave()
{
    qtm::OperationContext ctx = host_.Operation();
    qtm::SaveChangedChannels(ctx);
}

void CV502KInView::OnRearrange(qtm::Rearrangement kind, int fromId, int toId)
{
    qtm::OperationContext ctx = host_.Operation();
    const std::optional<int> from = NumberOf(fromId);
    const std::optional<int> to = NumberOf(toId);
    // If either edit holds no number, the error is shown and no channel is touched.
    if (!from || !to) {
        ctx.Show(qtm::ids::kChannelsVerifyFailed, qtm::ids::kCaptionError, qtm::MessageIcon::Error);
        return;
    }
    // A failed rearrangement returns without redrawing or offering to save.
    if (!qtm::RearrangeChannels(ctx, kind, *from, *to))
        return;
    grid_->RedrawAll();
    qtm::OfferToSave(ctx);
}

void CV502KInView::OnReadMeasurements()
{
    qtm::OperationContext ctx = host_.Operation();
    qtm::ReadMeasurements(ctx, Hooks());
}

void CV502KInView::OnResetBus()
{
    qtm::OperationContext ctx = host_.Operation();
    qtm::ResetBusController(ctx);
}

void CV502KInView::OnRowChosen(int row, bool onCell)
{
    selectedRow_ = row;
    // The spin's next confirmation question starts from the row chosen here.
    moveStartRow_ = row;
    {
        // Signals are blocked so that choosing a row in the grid neither moves the grid back nor
        // starts the settle question.
        const QSignalBlocker quiet(spin_);
        spin_->setValue(row);
    }
    // The spin's value is used rather than row, because the spin clamps it. Row 20 with a 0..15
    // range shows 15.
    qobject_cast<QLabel*>(controls_.value(controls::kChosenRowText))->setNum(spin_->value());
    qobject_cast<QLineEdit*>(controls_.value(controls::kMoveFromEdit))->setText(QString::number(row));
    // The move's "from" always follows the chosen row; the swap's "from" only does so for a click
    // on a cell.
    if (onCell)
        qobject_cast<QLineEdit*>(controls_.value(controls::kSwapFromEdit))->setText(QString::number(row));
}

void CV502KInView::OnSpinStep(int row)
{
    grid_->GotoRow(row);
    // The question waits until the user has stopped stepping.
    spinSettle_->start();
}

void CV502KInView::OnSpinSettled()
{
    // Asked at every end of stepping, also when the spin came back to the row it started from.
    selectedRow_ = grid_->GetCurrentRow();
    Command([this] {
        qtm::OperationContext ctx = host_.Operation();
        qtm::ConfirmSpinMove(ctx, moveStartRow_, selectedRow_, Hooks());
    });
    // Updated even when Command refused the question, so the next run of steps starts from where
    // the spin stopped.
    moveStartRow_ = selectedRow_;
}

void CV502KInView::ShowLamp(qtm::Lamp lamp)
{
    lamp_->SetBkColor(ColourOf(lamp));
}

void CV502KInView::OnMonitoringClicked()
{
    const bool on = monitoring_->isChecked();
    // This starts only from idle. Unchecking while not running, or any click while stopping_ is
    // set, does nothing.
    if (on && !monitor_->Running() && !stopping_) {
        // The monitor's exchanges are the page's too.
        Command([this] { StartMonitor(); });
        // If Command refused, or Start failed, the box goes back off without a signal, so this
        // method is not entered again.
        if (!monitor_->Running())
            SetCheckedQuietly(*monitoring_, false);
    } else if (!on && monitor_->Running() && !stopping_) {
        StopMonitor();
    }
}

void CV502KInView::StartMonitor()
{
    // The worker's calls reach the widgets on this thread, queued; redraws that pile up while the
    // grid paints are one redraw.
    qtm::MonitorHooks hooks;
    hooks.lamp = [this](qtm::Lamp lamp) {
        // Queued through lamp_, so ShowLamp runs on the widgets' thread, not the worker's.
        QMetaObject::invokeMethod(lamp_, [this, lamp] { ShowLamp(lamp); }, Qt::QueuedConnection);
    };
    hooks.redrawGrid = [this] {
        // exchange returns the previous flag, so only the first request since the last redraw
        // queues one. Three requests before the event loop runs give a single StatesChanged. The
        // flag is cleared before StatesChanged, so a request made during the redraw can queue
        // again.
        if (!redrawPending_.exchange(true))
            QMetaObject::invokeMethod(
                model_,
                [this] {
                    redrawPending_ = false;
                    model_->StatesChanged();
                },
                Qt::QueuedConnection);
    };
    // The grid's editors stay open while the monitor runs: the records are read on their thread.
    hooks.cycleRead = [this](const std::vector<qtm::TransactionResult>& reads) {
        // reads is captured by value, so the worker's vector is not needed once the call is
        // queued.
        QMetaObject::invokeMethod(
            this, [this, reads] { qtm::RecordChannelCycle(recorder_, host_.Doc(), host_.Strings(), reads); },
            Qt::QueuedConnection);
    };
    // A monitor that ended by itself (the device went away) is stopped as the check box would.
    hooks.ended = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Nothing happens if the user already unchecked the box or a stop is under way, so
                // a stop is never run twice.
                if (monitoring_->isChecked() && !stopping_) {
                    SetCheckedQuietly(*monitoring_, false);
                    StopMonitor();
                }
            },
            Qt::QueuedConnection);
    };
    // The transfer controls go off only when the monitor actually started.
    if (monitor_->Start(std::move(hooks)))
        EnableForMonitoring(false);
}

void CV502KInView::StopMonitor()
{
    // stopping_ makes Command and OnMonitoringClicked refuse during the wait below, and the
    // disabled box keeps the user from toggling it again.
    stopping_ = true;
    monitoring_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The worker may be waiting for a message box of this thread: wait with the events flowing.
    // A worker that has ended already (the device went) tells how at once.
    qtm::MonitorStop stop = monitor_->Stop(std::chrono::milliseconds(0));
    if (stop == qtm::MonitorStop::TimedOut) {
        QElapsedTimer waited;
        waited.start();
        QEventLoop loop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            // The loop ends as soon as the worker ends, or after kStopWait at most, checked every
            // kStopPoll.
            if (!monitor_->Running() || waited.elapsed() >= qtm::SensorMonitor::kStopWait.count())
                loop.quit();
        });
        poll.start(kStopPoll);
        // Clicks and keys are held back, while queued hooks and painting still run.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // A second zero-wait Stop gives the outcome that is final for the status text.
        stop = monitor_->Stop(std::chrono::milliseconds(0));
    }
    // The status text and the grey lamp are set whether the worker has ended or not.
    host_.ShowStatus(Text(qtm::MonitorStopTextId(stop)));
    ShowLamp(qtm::Lamp::Grey);
    // Cleared before the after-monitoring read below, which Command would otherwise refuse.
    stopping_ = false;
    if (monitor_->Running()) {
        // Its last exchange still holds the link: the controls, the check box too, wait for it
        // to end.
        monitorEnd_->start();
    } else {
        monitoring_->setEnabled(true);
        EnableForMonitoring(true);
        // Not while the window goes away.
        if (window()->isVisible()) {
            Command([this] {
                qtm::OperationContext ctx = host_.Operation();
                // After monitoring, the page reads back; as with the other reads, the result may
                // decide the transfer controls.
                const qtm::TransferResult read = qtm::AfterMonitoring(ctx, Hooks());
                if (read.enableControls)
                    EnableChannelControls(*read.enableControls);
            });
        }
    }
    QApplication::restoreOverrideCursor();
}
