#include "gui/pages/modbus/v502k_mb_view.h"

#include "app/app_settings.h"
#include "base/control_ids.h"
#include "base/string_ids.h"
#include "base/text_format.h"
#include "config/bus_diagnostics.h"
#include "gui/pages/modbus/find_modules_dialog.h"
#include "gui/pages/modbus/log_delegate.h"
#include "gui/pages/modbus/log_model.h"
#include "gui/pages/modbus/monitoring_grid.h"
#include "gui/pages/modbus/monitoring_model.h"
#include "gui/pages/modbus/trend_panel.h"
#include "gui/pages/page_host.h"
#include "gui/pages/record_control.h"
#include "gui/widgets/control_id.h"
#include "gui/widgets/diagnostic_list.h"
#include "gui/widgets/group_title.h"
#include "gui/widgets/quiet_check.h"
#include "gui/widgets/rgb.h"
#include "gui/widgets/v_static.h"
#include "link/line_settings.h"
#include "link/service_link.h"
#include "modbus/monitoring_readings.h"
#include "model/qtm_util_doc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>

namespace {

namespace controls = qtm::controls;

constexpr int kMaxAddress = 247;
constexpr int kMaxTimeout = 999999;
constexpr int kEditWidth = 70;
constexpr int kLampSize = 16;
constexpr int kLogLines = 5;
constexpr int kFirstFunction = 3;
constexpr int kComboCharacters = 10;
constexpr int kDiagnosticLines = 6;  // five lines, one wrapped in Polish

// The lists' items, in the order of the values they stand for.
constexpr int kDataBitsItems[] = {qtm::ids::kModbusFiveBits, qtm::ids::kModbusSixBits, qtm::ids::kModbusSevenBits,
                                  qtm::ids::kModbusEightBits};
constexpr int kParityItems[] = {qtm::ids::kModbusParityNone, qtm::ids::kModbusParityEven, qtm::ids::kModbusParityOdd};
constexpr int kStopBitsItems[] = {qtm::ids::kModbusOneStopBit, qtm::ids::kModbusTwoStopBits};
constexpr int kFunctionItems[] = {qtm::ids::kModbusFunction03, qtm::ids::kModbusFunction04};

QColor LampColour(qtm::Lamp lamp)
{
    switch (lamp) {
    case qtm::Lamp::Red: return ColourOf(qtm::colour::kRed);
    case qtm::Lamp::Green: return ColourOf(qtm::colour::kGreen);
    case qtm::Lamp::Grey: break;
    }
    return {128, 128, 128};
}

// "0-63", "3, 7, 10-12": the channels in alarm, short enough for the status bar.
QString ChannelRanges(const std::vector<int>& channels)
{
    QStringList parts;
    for (std::size_t i = 0; i < channels.size();) {
        std::size_t j = i;
        while (j + 1 < channels.size() && channels[j + 1] == channels[j] + 1)
            ++j;
        parts << (i == j ? QString::number(channels[i])
                         : QStringLiteral("%1-%2").arg(channels[i]).arg(channels[j]));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

// The bus flags D0-D5 travel in the high byte of the first status register.
int BusFlags(const qtm::ModbusImage& image)
{
    return static_cast<std::uint16_t>(image.stateTemp[0]) >> 8;
}

}  // namespace

CV502KMBView::CV502KMBView(PageHost& host, QWidget* parent)
    : PageView(parent),
      host_(host),
      poller_(host.Link(), host.Doc(), log_),
      model_(new MonitoringModel(host.Strings(), this)),
      logModel_(new LogModel(qtm::CommunicationLog::kDefaultCap, this))
{
    logModel_->Follow(log_);

    grid_ = WithId(new CV502KMBUG(*model_, Text(qtm::ids::kMonitorGridChannel)), controls::kMonitoringGrid);
    grid_->setAccessibleName(Text(qtm::ids::kModbusTitle));

    auto* diagnostics =
        WithId(NewGroupBox(Text(qtm::ids::kConfigOneWireDiagnosticGroup)), controls::kModbusDiagnosticGroup);
    diagnostics_ = WithId(new QListWidget, controls::kModbusDiagnosticList);
    diagnostics_->setAccessibleName(diagnostics->title());
    diagnostics_->setSelectionMode(QAbstractItemView::NoSelection);
    diagnostics_->setWordWrap(true);
    diagnostics_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    diagnostics_->setMinimumHeight(kDiagnosticLines * (fontMetrics().height() + 2) + 2 * diagnostics_->frameWidth());
    (new QVBoxLayout(diagnostics))->addWidget(diagnostics_);

    // The chart opens as a window of its own, beside the page or on a second screen, because at
    // 1024 x 768 the page has no room to share; it docks at the foot of the main window too.
    trend_ = new TrendPanel(host.Strings());
    trendDock_ = WithId(new QDockWidget(Text(qtm::ids::kTrendTitle)), controls::kTrendDock);
    trendDock_->setWidget(trend_);
    host_.AddDock(trendDock_);
    trendDock_->setFloating(true);
    trendDock_->resize(kTrendSize);
    trendDock_->hide();
    auto* showTrend = WithId(new QPushButton(Text(qtm::ids::kTrendTitle)), controls::kShowTrendButton);
    showTrend->setCheckable(true);
    connect(showTrend, &QPushButton::toggled, trendDock_, &QDockWidget::setVisible);
    connect(trendDock_, &QDockWidget::visibilityChanged, showTrend, [this, showTrend] {
        showTrend->setChecked(trendDock_->isVisible());
    });

    auto* right = new QVBoxLayout;
    right->addWidget(BuildSettings());
    right->addWidget(diagnostics);
    right->addWidget(showTrend, 0, Qt::AlignLeft);
    right->addStretch();

    // Each cycle of the poller, recorded while this says so; under the grid, which has the height
    // to spare at 1024 x 768.
    record_ = new RecordControl(host_, recorder_);
    auto* left = new QVBoxLayout;
    left->addWidget(grid_, 1);
    left->addWidget(record_);

    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->addWidget(BuildLog(), 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);
    SetScrolledContent(content);

    // The channels in alarm stand on the status bar, beside its messages.
    alarmLabel_ = new QLabel;
    alarmLabel_->setObjectName(QStringLiteral("modbusAlarm"));
    alarmLabel_->setStyleSheet(QStringLiteral("QLabel { color: white; background: red; padding: 0 4px; }"));
    alarmLabel_->hide();
    host_.AddStatusWidget(alarmLabel_);

    connect(&refresh_, &QTimer::timeout, this, &CV502KMBView::OnRefresh);
    connect(&alarm_, &QTimer::timeout, this, &CV502KMBView::OnAlarm);
}

QString CV502KMBView::Text(int id) const
{
    return QString::fromStdString(host_.Strings().Text(id));
}

QLabel* CV502KMBView::Label(int id, int textId)
{
    return WithId(new QLabel(Text(textId)), id);
}

QComboBox* CV502KMBView::Combo(int id, std::span<const int> items)
{
    // As wide as the longest baud rate; longer items show whole in the open list. The grid beside
    // gets the room.
    auto* combo = WithId(new QComboBox, id);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(kComboCharacters);
    for (int item : items)
        combo->addItem(Text(item));
    return combo;
}

QGroupBox* CV502KMBView::BuildSettings()
{
    using namespace qtm::ids;
    auto* settings = WithId(NewGroupBox(Text(kModbusTitle)), controls::kModbusGroup);
    address_ = WithId(new QLineEdit, controls::kModbusAddressEdit);
    timeout_ = WithId(new QLineEdit, controls::kModbusTimeoutEdit);
    for (QLineEdit* edit : {address_, timeout_})
        edit->setMaximumWidth(kEditWidth);
    port_ = Combo(controls::kModbusPortCombo, {});
    baud_ = Combo(controls::kModbusBaudRateCombo, {});
    const std::string baudrate = host_.Strings().Text(kConfigBaudrateItem);
    for (std::uint32_t rate : qtm::BaudRateList())
        baud_->addItem(QString::fromStdString(qtm::FormatText(baudrate, {rate})));
    dataBits_ = Combo(controls::kModbusDataBitsCombo, kDataBitsItems);
    parity_ = Combo(controls::kModbusParityCombo, kParityItems);
    stopBits_ = Combo(controls::kModbusStopBitsCombo, kStopBitsItems);
    function_ = Combo(controls::kModbusFunctionCombo, kFunctionItems);
    soundAlarm_ = WithId(new QCheckBox(Text(kModbusSoundAlarmCheck)), controls::kValueAlarmCheck);
    monitoring_ = WithId(new QCheckBox(Text(kModbusMonitoringButton)), controls::kModbusMonitoringCheck);
    lamp_ = WithId(new CVStatic, controls::kModbusMonitorLamp);
    lamp_->setAccessibleName(Text(kModbusMonitoringButton).remove(QLatin1Char('&')));
    lamp_->setFixedSize(kLampSize, kLampSize);

    auto* grid = new QGridLayout(settings);
    const std::pair<QLabel*, QWidget*> rows[] = {
        {Label(controls::kModbusAddressLabel, kModbusAddressLabel), address_},
        {Label(controls::kModbusPortLabel, kModbusPortLabel), port_},
        {Label(controls::kModbusBaudRateLabel, kModbusBaudrateLabel), baud_},
        {Label(controls::kModbusDataBitsLabel, kModbusDataBitsLabel), dataBits_},
        {Label(controls::kModbusParityLabel, kModbusParityLabel), parity_},
        {Label(controls::kModbusStopBitsLabel, kModbusStopBitsLabel), stopBits_},
        {Label(controls::kModbusTimeoutLabel, kConnectionTimeout), timeout_},
        {Label(controls::kModbusFunctionLabel, kModbusFunctionLabel), function_},
    };
    for (const auto& [label, control] : rows) {
        label->setBuddy(control);  // which also names the control for accessibility
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
    }
    grid->addWidget(soundAlarm_, grid->rowCount(), 0, 1, 2);
    // The bus scan beside the start: it fills the address and line above, and needs no row of its own at 1024 x 768.
    auto* find = WithId(new QPushButton(Text(kScanButton)), controls::kFindModulesButton);
    auto* start = new QHBoxLayout;
    start->addWidget(monitoring_);
    start->addWidget(lamp_);
    start->addStretch();
    start->addWidget(find);
    grid->addLayout(start, grid->rowCount(), 0, 1, 2);

    connect(find, &QPushButton::clicked, this, &CV502KMBView::OnFindModules);
    connect(monitoring_, &QCheckBox::toggled, this, &CV502KMBView::OnMonitoring);
    connect(function_, &QComboBox::currentIndexChanged, this, &CV502KMBView::OnFunctionChange);
    connect(timeout_, &QLineEdit::textChanged, this, &CV502KMBView::OnTimeoutChange);
    connect(soundAlarm_, &QCheckBox::toggled, this, [this] { ReadControls(); });
    return settings;
}

QGroupBox* CV502KMBView::BuildLog()
{
    auto* group = WithId(NewGroupBox(Text(qtm::ids::kModbusLogGroup)), controls::kModbusLogGroup);
    logList_ = WithId(new QListView, controls::kModbusLogList);
    logList_->setAccessibleName(group->title());
    logList_->setModel(logModel_);
    logList_->setUniformItemSizes(true);
    logList_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    logList_->setItemDelegate(new LogDelegate(logList_));
    logList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logList_->setMinimumHeight(kLogLines * LogDelegate::RowHeight(logList_->fontMetrics()) +
                               logList_->horizontalScrollBar()->sizeHint().height() + 2 * logList_->frameWidth());
    logList_->setMaximumHeight(logList_->minimumHeight());
    auto* clear = WithId(new QPushButton(Text(qtm::ids::kModbusDeleteLogButton)), controls::kDeleteModbusLogButton);
    auto* save = WithId(new QPushButton(Text(qtm::ids::kModbusSaveLogButton)), controls::kSaveModbusLogButton);
    auto* times = WithId(new QCheckBox(Text(qtm::ids::kLogTimestamps)), qtm::ids::kLogTimestamps);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(clear);
    buttons->addWidget(save);
    buttons->addWidget(times);
    buttons->addStretch();
    auto* row = new QHBoxLayout(group);
    row->addWidget(logList_, 1);
    row->addLayout(buttons);

    connect(clear, &QPushButton::clicked, this, [this] {
        log_.Clear();
        logModel_->Clear();
    });
    connect(save, &QPushButton::clicked, this, &CV502KMBView::OnSaveLog);
    connect(times, &QCheckBox::toggled, this, [this](bool on) {
        log_.ShowTimes(on);
        logModel_->ShowTimes(on);
    });
    return group;
}

void CV502KMBView::OnInitialUpdate()
{
    model_->SetDocument(&host_.Doc());
    LoadSettings();
    EnableSettings(true);
    ShowSettings();
    OnUpdate();
}

void CV502KMBView::OnUpdate()
{
    // Another document (a new one, or one opened from a file) brings its own address and line
    // settings; a running poller goes on with those it started with until the next start. It
    // may: it writes only the document's Modbus image, under the document's guard, which a new
    // document clears under the same guard.
    LoadSettings();
    ShowSettings();
    model_->Refresh();
    host_.Doc().documentReplaced = false;
    PageView::OnUpdate();
}

void CV502KMBView::LoadSettings()
{
    const int function = settings_.function;
    settings_ = qtm::MonitoringSettings::FromConfig(host_.Doc().Config());
    settings_.function = function;
    // The reply time-out the port has now.
    replyTimeout_ = host_.Link().PortReplyTimeout();
}

void CV502KMBView::ShowSettings()
{
    // Writing into the controls is no change of the user's.
    const std::initializer_list<QWidget*> controls = {address_, timeout_, baud_,     dataBits_,
                                                      parity_,  stopBits_, function_, port_};
    for (QWidget* control : controls)
        control->blockSignals(true);
    address_->setText(QString::number(settings_.slaveAddress));
    timeout_->setText(QString::number(replyTimeout_));
    baud_->setCurrentIndex(settings_.baudIndex);
    dataBits_->setCurrentIndex(settings_.dataBitsIndex);
    parity_->setCurrentIndex(settings_.parityIndex);
    stopBits_->setCurrentIndex(settings_.stopBitsIndex);
    function_->setCurrentIndex(settings_.function - kFirstFunction);
    // The port is the service link's; the page only names it.
    port_->clear();
    port_->addItem(QString::fromStdString(host_.PortDevice()));
    for (QWidget* control : controls)
        control->blockSignals(false);
}

bool CV502KMBView::ReadControls()
{
    struct Field {
        QLineEdit* edit;
        int minimum, maximum;
    };
    int values[2] = {};
    const Field fields[] = {{address_, 1, kMaxAddress}, {timeout_, 0, kMaxTimeout}};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const Field& f = fields[i];
        bool isNumber = false;
        values[i] = f.edit->text().trimmed().toInt(&isNumber);
        if (!isNumber || values[i] < f.minimum || values[i] > f.maximum) {
            const std::string text = host_.Strings().Text(qtm::ids::kRangeMessage);
            host_.Prompts().ShowMessage({qtm::FormatText(text, {f.minimum, f.maximum}),
                                          host_.ApplicationTitle().toStdString(), qtm::MessageIcon::Warning, false});
            f.edit->setFocus();
            f.edit->selectAll();
            return false;
        }
    }
    settings_.slaveAddress = values[0];
    replyTimeout_ = static_cast<std::uint32_t>(values[1]);
    settings_.baudIndex = baud_->currentIndex();
    settings_.dataBitsIndex = dataBits_->currentIndex();
    settings_.parityIndex = parity_->currentIndex();
    settings_.stopBitsIndex = stopBits_->currentIndex();
    settings_.function = function_->currentIndex() + kFirstFunction;
    // A running poller takes the address from its next request.
    poller_.SetSlaveAddress(settings_.slaveAddress);
    return true;
}

void CV502KMBView::EnableSettings(bool flag)
{
    for (QWidget* control : std::initializer_list<QWidget*>{baud_, parity_, stopBits_, timeout_})
        control->setEnabled(flag);
    dataBits_->setEnabled(false);
    port_->setEnabled(false);
    function_->setEnabled(true);
    address_->setEnabled(true);
}

void CV502KMBView::OnMonitoring(bool on)
{
    if (on)
        StartMonitoring();
    else
        StopMonitoring();
}

void CV502KMBView::StartMonitoring()
{
    if (poller_.Running())
        return;
    if (!ReadControls()) {
        SetCheckedQuietly(*monitoring_, false);
        return;
    }
    host_.SetMonitoringRuns(true);
    poller_.SetScanInterval(std::chrono::milliseconds(host_.Settings().scanInterval));
    poller_.Start(
        settings_,
        [lamp = lamp_](qtm::Lamp colour) {
            QMetaObject::invokeMethod(lamp, [lamp, colour] { lamp->SetBkColor(LampColour(colour)); },
                                      Qt::QueuedConnection);
        },
        [this](const std::vector<qtm::PollOutcome>& cycle) {
            qtm::RecordMonitoringCycle(recorder_, host_.Doc(), host_.Strings(), cycle);
        });
    refresh_.start(kRefreshMs);
    alarm_.start(kAlarmMs);
    EnableSettings(false);
}

void CV502KMBView::StopMonitoring()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    refresh_.stop();
    alarm_.stop();
    poller_.RequestStop();
    if (poller_.Running()) {
        // The worker may be waiting for a failure's message box, which this thread shows: the
        // event loop keeps turning until the worker has ended.
        QEventLoop wait;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &wait, [&] {
            if (!poller_.Running())
                wait.quit();
        });
        poll.start(10);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The port goes back to the service link's line, also when nothing ran.
    poller_.Stop();
    // The worker's last log lines may still be on their way: they land before the stop returns,
    // so that deleting the log right after a stop leaves nothing of the run behind.
    QCoreApplication::sendPostedEvents(logModel_, QEvent::MetaCall);
    host_.SetMonitoringRuns(false);
    ShowAlarm({});
    EnableSettings(true);
    QGuiApplication::restoreOverrideCursor();
}

void CV502KMBView::OnFunctionChange(int index)
{
    settings_.function = index + kFirstFunction;
    poller_.SetFunction(settings_.function);
}

void CV502KMBView::OnTimeoutChange()
{
    // While the poller runs the port keeps the service link's time-outs. The value is the open
    // port's alone: neither the service link nor the settings take it.
    bool isNumber = false;
    const int value = timeout_->text().trimmed().toInt(&isNumber);
    if (poller_.Running() || !isNumber || value < 0 || value > kMaxTimeout)
        return;
    replyTimeout_ = static_cast<std::uint32_t>(value);
    host_.Link().ApplyPortTimeout(replyTimeout_);
}

void CV502KMBView::OnRefresh()
{
    model_->Refresh();
    RecordTrend();
    // The same flags give the same lines: the list is rebuilt only when they change.
    const int flags = BusFlags(host_.Doc().GetModbusImage());
    if (flags == shownBusFlags_)
        return;
    shownBusFlags_ = flags;
    ShowDiagnosticLines(*diagnostics_, qtm::BusFlagLines(flags, std::nullopt, host_.Strings()));
}

void CV502KMBView::RecordTrend()
{
    const int cycles = poller_.CompletedCycles();
    if (cycles == trendCycles_)
        return;  // nothing new since the last refresh
    trendCycles_ = cycles;
    const qtm::ModbusImage image = host_.Doc().GetModbusImage();
    const int count = host_.Doc().channelCount;
    std::map<int, qtm::ChannelReading> readings;
    std::vector<std::string> places;
    for (int channel = 0; channel < count; ++channel) {
        places.push_back(qtm::ComputeMonitoringCell(image, channel, qtm::monitoring::kPlace, host_.Strings()).text);
        if (const auto reading = qtm::ReadingOf(image, channel))
            readings.emplace(channel, *reading);
    }
    trend_->SetChannels(count, places);
    trend_->AddReadings(QDateTime::currentMSecsSinceEpoch() / 1000.0, readings);
}

void CV502KMBView::OnAlarm()
{
    const std::vector<int> channels = soundAlarm_->isChecked() ? qtm::AlarmingChannels(host_.Doc()) : std::vector<int>();
    for (std::size_t i = 0; i < channels.size(); ++i)
        host_.Prompts().PlaySound(qtm::SoundKind::Error);
    // Seen on a machine without a speaker, too.
    ShowAlarm(channels);
    if (!channels.empty()) {
        host_.BringToFront();
    }
}

void CV502KMBView::ShowAlarm(const std::vector<int>& channels)
{
    alarmLabel_->setText(channels.empty() ? QString()
                                           : QString::fromStdString(qtm::FormatText(
                                                 host_.Strings().Text(qtm::ids::kModbusAlarmChannels),
                                                 {ChannelRanges(channels).toStdString()})));
    alarmLabel_->setVisible(!channels.empty());
}

void CV502KMBView::OnSaveLog()
{
    ReadControls();
    QFileDialog dialog(this, QString(), QString(), Text(qtm::ids::kModbusLogFileFilter));
    dialog.setObjectName(QStringLiteral("saveLogDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const auto saved = log_.Save(dialog.selectedFiles().first().toStdString());
    if (saved != qtm::CommunicationLog::SaveResult::Saved)
        host_.Prompts().ShowMessage({qtm::CommunicationLog::SaveMessage(saved, host_.Strings()),
                                      host_.ApplicationTitle().toStdString(), qtm::MessageIcon::None, false});
}

void CV502KMBView::OnFindModules()
{
    auto* dialog = new FindModulesDialog(host_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &FindModulesDialog::deviceChosen, this, &CV502KMBView::UseFoundDevice);
    dialog->open();
}

void CV502KMBView::UseFoundDevice(int address, const qtm::LineSettings& line)
{
    const auto bauds = qtm::BaudRateList();
    const auto baud = std::find(bauds.begin(), bauds.end(), line.baudRate);
    if (baud != bauds.end())
        settings_.baudIndex = static_cast<int>(baud - bauds.begin());
    // The parity list holds none, even and odd in this order.
    settings_.parityIndex = line.parity == qtm::Parity::Even ? 1 : line.parity == qtm::Parity::Odd ? 2 : 0;
    settings_.slaveAddress = address;
    poller_.SetSlaveAddress(address);
    ShowSettings();
}

void CV502KMBView::showEvent(QShowEvent* event)
{
    PageView::showEvent(event);
    // A window restored from the task bar is no new visit.
    if (event->spontaneous() || shown_)
        return;
    shown_ = true;
    host_.Prompts().ShowMessage({host_.Strings().Text(qtm::ids::kModbusMonitoringStartSwitches),
                                  host_.Strings().Text(qtm::ids::kCaptionWarning), qtm::MessageIcon::Warning, false});
    OnUpdate();
}

void CV502KMBView::hideEvent(QHideEvent* event)
{
    PageView::hideEvent(event);
    if (event->spontaneous() || !shown_)
        return;
    shown_ = false;
    SetCheckedQuietly(*monitoring_, false);
    StopMonitoring();
    // Leaving the page says how to set the switches back; the window closing says nothing.
    if (window()->isVisible())
        host_.Prompts().ShowMessage({host_.Strings().Text(qtm::ids::kModbusMonitoringStopSwitches),
                                      host_.Strings().Text(qtm::ids::kCaptionWarning), qtm::MessageIcon::Warning,
                                      false});
}
