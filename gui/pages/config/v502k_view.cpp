#include "gui/pages/config/v502k_view.h"

#include "base/string_ids.h"
#include "base/text_format.h"
#include "config/bus_diagnostics.h"
#include "config/configuration_page.h"
#include "config/counters.h"
#include "config/firmware_update.h"
#include "config/module_configuration.h"
#include "gui/pages/config/health_dialog.h"
#include "gui/pages/page_host.h"
#include "gui/widgets/control_id.h"
#include "gui/widgets/dashed_header_box.h"
#include "gui/widgets/diagnostic_list.h"
#include "gui/widgets/group_title.h"
#include "health/installation_check.h"
#include "link/line_settings.h"
#include "model/module_config_fields.h"
#include "model/qtm_util_doc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

constexpr int kEditWidth = 70;
constexpr int kCheckInstallationId = 1210;
// A version edit holds "MMM.mmm" and its frame, in any font.
const QString kVersionShape = QStringLiteral("000.000");
constexpr int kVersionPadding = 16;

// The counter displays and their counters; the restart counters always show their value.
struct CounterDisplay {
    int id;
    int qtm::ModuleDiagnostics::*counter;
    qtm::CounterGroup group;
};

constexpr CounterDisplay kCounterDisplays[] = {
    {1076, &qtm::ModuleDiagnostics::rs485FrameErrors, qtm::CounterGroup::Rs485},
    {1077, &qtm::ModuleDiagnostics::rs485ParityErrors, qtm::CounterGroup::Rs485},
    {1086, &qtm::ModuleDiagnostics::wdRestarts, qtm::CounterGroup::Restarts},
    {1088, &qtm::ModuleDiagnostics::poRestarts, qtm::CounterGroup::Restarts},
    {1090, &qtm::ModuleDiagnostics::buttonRestarts, qtm::CounterGroup::Restarts},
    {1092, &qtm::ModuleDiagnostics::boRestarts, qtm::CounterGroup::Restarts},
    {1082, &qtm::ModuleDiagnostics::oneWireSearchErrors, qtm::CounterGroup::OneWire},
    {1084, &qtm::ModuleDiagnostics::oneWireReadErrors, qtm::CounterGroup::OneWire},
};

// The buttons that read a group of counters, and those that reset counters.
constexpr std::pair<int, qtm::CounterGroup> kCounterReads[] = {
    {1046, qtm::CounterGroup::Rs485}, {1074, qtm::CounterGroup::Restarts}, {1066, qtm::CounterGroup::OneWire}};
constexpr std::pair<int, qtm::CounterReset> kCounterResets[] = {
    {1044, qtm::CounterReset::Rs485},  {1053, qtm::CounterReset::Watchdog}, {1055, qtm::CounterReset::PowerOn},
    {1057, qtm::CounterReset::Button}, {1072, qtm::CounterReset::BrownOut}, {1050, qtm::CounterReset::OneWire}};

int& FieldOf(qtm::ModuleConfig& config, const char* field)
{
    return config.*qtm::FindModuleConfigField(field)->member;
}

}  // namespace

CV502KView::CV502KView(PageHost& host, QWidget* parent) : PageView(parent), host_(host)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(BuildTop());
    column->addWidget(BuildConfiguration());
    column->addWidget(BuildDiagnostics());
    column->addStretch();
    SetScrolledContent(content);
}

QString CV502KView::Text(int id) const
{
    return QString::fromStdString(host_.Strings().Text(id));
}

QGroupBox* CV502KView::Group(int id, int textId)
{
    auto* group = WithId(NewGroupBox(Text(textId)), id);
    controls_.insert(id, group);
    return group;
}

QLabel* CV502KView::Label(int id, int textId)
{
    auto* label = WithId(new QLabel(Text(textId)), id);
    controls_.insert(id, label);
    return label;
}

QLabel* CV502KView::Display(int id)
{
    auto* display = WithId(new QLabel, id);
    display->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    display->setMinimumWidth(kEditWidth);
    controls_.insert(id, display);
    return display;
}

QPushButton* CV502KView::Button(int id, int textId)
{
    auto* button = WithId(new QPushButton(Text(textId)), id);
    controls_.insert(id, button);
    return button;
}

QCheckBox* CV502KView::Check(int id, int textId, const char* field, std::function<void()> handler)
{
    auto* check = WithId(new QCheckBox(Text(textId)), id);
    controls_.insert(id, check);
    bindings_.push_back({check, field});
    connect(check, &QCheckBox::toggled, this, [this, handler] { Command(handler); });
    return check;
}

QComboBox* CV502KView::Combo(int id, const char* field)
{
    auto* combo = WithId(new QComboBox, id);
    controls_.insert(id, combo);
    bindings_.push_back({combo, field});
    connect(combo, &QComboBox::activated, this, [this] { Command({}); });
    return combo;
}

QLineEdit* CV502KView::Edit(int id, const char* field)
{
    auto* edit = WithId(new QLineEdit, id);
    edit->setMaximumWidth(kEditWidth);
    controls_.insert(id, edit);
    bindings_.push_back({edit, field});
    // A hidden page (the window closing) has nothing to store.
    connect(edit, &QLineEdit::editingFinished, this, [this] {
        if (isVisible())
            Command({});
    });
    return edit;
}

void CV502KView::Row(QGridLayout& grid, int labelId, int labelTextId, QWidget* control, int rangeId, int rangeTextId)
{
    const int row = grid.rowCount();
    // Long captions wrap rather than widen the page beyond a small screen.
    QLabel* label = Label(labelId, labelTextId);
    label->setWordWrap(true);
    // The label names its control for assistive technology; a display, which a buddy does not
    // name, is named after it.
    label->setBuddy(control);
    if (qobject_cast<QLabel*>(control) != nullptr)
        control->setAccessibleName(label->text().remove(QLatin1Char('&')));
    grid.addWidget(label, row, 0);
    if (rangeId == 0) {
        grid.addWidget(control, row, 1);
        return;
    }
    auto* cell = new QHBoxLayout;
    cell->addWidget(control);
    cell->addWidget(Label(rangeId, rangeTextId));
    cell->addStretch();
    grid.addLayout(cell, row, 1);
}

QWidget* CV502KView::BuildTop()
{
    using namespace qtm::ids;
    auto* module = WithId(new DashedHeaderBox(Text(kConnectionModuleListHeader)), 1106);
    moduleLine_ = WithId(new QLabel, 1079);
    // The long module names wrap beside the versions rather than widen the page.
    moduleLine_->setWordWrap(true);
    hwVersion_ = WithId(new QLineEdit, 1007);
    fwVersion_ = WithId(new QLineEdit, 1002);
    auto* row = new QHBoxLayout(module);
    row->addWidget(moduleLine_, 1);
    hwVersion_->setAccessibleName(Text(kAccessHardwareVersion));
    fwVersion_->setAccessibleName(Text(kAccessFirmwareVersion));
    for (QLineEdit* version : {hwVersion_, fwVersion_}) {
        version->setReadOnly(true);
        version->setFixedWidth(version->fontMetrics().horizontalAdvance(kVersionShape) + kVersionPadding);
        row->addWidget(version);
    }
    QPushButton* firmware = Button(1030, kConfigChangeFirmwareButton);
    connect(firmware, &QPushButton::clicked, this, [this] { Command([this] { OnChangeFirmware(); }); });
    row->addWidget(firmware);
    return module;
}

QWidget* CV502KView::BuildConfiguration()
{
    using namespace qtm::ids;
    QGroupBox* configuration = Group(1071, kConfigModuleGroup);

    QGroupBox* alarms = Group(1107, kConfigSystemAlarmsGroup);
    (new QVBoxLayout(alarms))->addWidget(Check(1097, kConfigSoundAlarmCheck, "sysalarmsnd"));

    QGroupBox* rs485 = Group(1016, kConfigRs485Group);
    auto* rs485Grid = new QGridLayout(rs485);
    Row(*rs485Grid, 1108, kConfigProtocolLabel, Combo(1003, "protocol"));
    Row(*rs485Grid, 1109, kConfigModuleAddressLabel, Edit(1000, "devaddress"), 1167, kConfigModuleAddressRange);
    Row(*rs485Grid, 1110, kConfigRs485BaudrateLabel, Combo(1004, "baudrate1"));
    Row(*rs485Grid, 1111, kConfigDataBitsLabel, Combo(1018, "bytesize1"));
    Row(*rs485Grid, 1112, kConfigParityLabel, Combo(1021, "parity1"));
    Row(*rs485Grid, 1113, kConfigStopBitsLabel, Combo(1035, "stopbits1"));
    Row(*rs485Grid, 1078, kConfigFrameIntervalLabel, Edit(1025, "frameinterval1"), 1168, kConfigFrameIntervalRange);

    QGroupBox* oneWire = Group(1024, kConfigOneWireGroup);
    auto* oneWireGrid = new QGridLayout(oneWire);
    Row(*oneWireGrid, 1114, kConfigOneWireBaudrateLabel, Combo(1005, "baudrate2"));
    groupCount_ = WithId(new QLabel, 1012);
    Row(*oneWireGrid, 1115, kConfigSearchGroupsLabel, groupCount_);
    groups_ = WithId(new QListWidget, 1010);
    groups_->setAccessibleName(Text(kAccessSearchGroups));
    groups_->setMaximumHeight(groups_->fontMetrics().height() * 6);
    controls_.insert(1010, groups_);
    oneWireGrid->addWidget(groups_, oneWireGrid->rowCount(), 0, 1, 3);

    QGroupBox* measurement = Group(1116, kConfigMeasurementGroup);
    auto* measurementGrid = new QGridLayout(measurement);
    Row(*measurementGrid, 1117, kConfigDataFormatLabel, Combo(1008, "dataformat"));
    Row(*measurementGrid, 1118, kConfigReadoutPauseLabel, Edit(1009, "tempreadstep"), 1169, kConfigReadoutPauseRange);
    for (QCheckBox* check : {Check(1196, kConfigSingleReadingCheck, "singleRead"),
                             Check(1197, kConfigWriteTlThCheck, "writeThTl")})
        measurementGrid->addWidget(check, measurementGrid->rowCount(), 0, 1, 3);

    QGroupBox* assignment = Group(1119, kConfigAutoAssignGroup);
    auto* assignmentGrid = new QGridLayout(assignment);
    autoAssign_ = Check(1095, kConfigAutoAssignCheck, "apcmode", [this] { OnAutoAssignClicked(); });
    assignmentGrid->addWidget(autoAssign_, 0, 0, 1, 3);
    autoAssignTemperature_ = Edit(1096, "apcmodetemp");
    Row(*assignmentGrid, 1121, kConfigAutoAssignTemperatureLabel, autoAssignTemperature_, 1170,
        kConfigAutoAssignTemperatureRange);

    QPushButton* read = Button(1033, kConfigReadButton);
    read->setDefault(true);
    QPushButton* save = Button(1029, kConfigSaveButton);
    connect(read, &QPushButton::clicked, this, [this] { Command([this] { OnReadConfiguration(); }); });
    connect(save, &QPushButton::clicked, this,
            [this] { Command([this] { OnSaveConfiguration(); }, PageValues::Sent); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(read);
    buttons->addWidget(save);

    auto* left = new QVBoxLayout;
    left->addWidget(alarms);
    left->addWidget(rs485);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(oneWire);
    right->addWidget(measurement);
    right->addStretch();
    auto* grid = new QGridLayout(configuration);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->addWidget(assignment, 1, 0, 1, 2);
    grid->addLayout(buttons, 2, 0, 1, 2);
    return configuration;
}

QWidget* CV502KView::BuildDiagnostics()
{
    using namespace qtm::ids;
    QGroupBox* diagnostics = Group(1134, kConfigDiagnosticGroup);
    const auto counterRow = [this](QGridLayout& grid, int labelId, int textId, int displayId) {
        QLabel* display = Display(displayId);
        counterDisplays_.push_back(display);
        Row(grid, labelId, textId, display);
    };
    const auto buttonRow = [this](QGridLayout& grid, std::initializer_list<std::pair<int, int>> buttons) {
        auto* row = new QHBoxLayout;
        for (const auto& [id, textId] : buttons)
            row->addWidget(Button(id, textId));
        row->addStretch();
        grid.addLayout(row, grid.rowCount(), 0, 1, 2);
    };

    QGroupBox* rs485 = Group(1122, kConfigRs485DiagnosticGroup);
    auto* rs485Grid = new QGridLayout(rs485);
    counterRow(*rs485Grid, 1125, kConfigFrameErrorsLabel, 1076);
    counterRow(*rs485Grid, 1126, kConfigParityErrorsLabel, 1077);
    buttonRow(*rs485Grid, {{1046, kConfigRs485ReadCountersButton}, {1044, kConfigRs485DeleteCountersButton}});
    rs485Grid->setRowStretch(rs485Grid->rowCount(), 1);

    QGroupBox* system = Group(1124, kConfigSystemDiagnosticGroup);
    auto* systemGrid = new QGridLayout(system);
    counterRow(*systemGrid, 1129, kConfigWatchdogRestartsLabel, 1086);
    counterRow(*systemGrid, 1130, kConfigPowerOnRestartsLabel, 1088);
    counterRow(*systemGrid, 1131, kConfigButtonRestartsLabel, 1090);
    counterRow(*systemGrid, 1132, kConfigBrownOutRestartsLabel, 1092);
    buttonRow(*systemGrid, {{1074, kConfigRestartReadCountersButton}});
    buttonRow(*systemGrid, {{1053, kConfigDeleteWatchdogCounterButton}, {1055, kConfigDeletePowerOnCounterButton}});
    buttonRow(*systemGrid, {{1057, kConfigDeleteButtonCounterButton}, {1072, kConfigDeleteBrownOutCounterButton}});

    QGroupBox* oneWire = Group(1123, kConfigOneWireDiagnosticGroup);
    auto* oneWireGrid = new QGridLayout(oneWire);
    counterRow(*oneWireGrid, 1127, kConfigSearchErrorsLabel, 1082);
    counterRow(*oneWireGrid, 1128, kConfigReadingErrorsLabel, 1084);
    buttonRow(*oneWireGrid, {{1066, kConfigOneWireReadCountersButton}, {1050, kConfigOneWireDeleteCountersButton},
                             {1028, kConfigReadDiagnosticsButton}});
    busList_ = WithId(new QListWidget, 1060);
    busList_->setAccessibleName(oneWire->title());
    busList_->setMinimumHeight(busList_->fontMetrics().height() * 7);
    controls_.insert(1060, busList_);
    oneWireGrid->addWidget(busList_, oneWireGrid->rowCount(), 0, 1, 2);

    // The communication log of the template: built for the enable rule, never shown.
    QGroupBox* communication = Group(1133, kConfigCommDiagnosticGroup);
    auto* log = WithId(new QListWidget, 1032);
    controls_.insert(1032, log);
    auto* communicationColumn = new QVBoxLayout(communication);
    communicationColumn->addWidget(log);
    communicationColumn->addWidget(Button(1048, kConfigDeleteDiagnosticButton));
    connect(qobject_cast<QPushButton*>(controls_.value(1048)), &QPushButton::clicked, log, &QListWidget::clear);

    auto* grid = new QGridLayout(diagnostics);
    grid->addWidget(rs485, 0, 0);
    grid->addWidget(system, 1, 0);
    grid->addWidget(oneWire, 0, 1, 2, 1);
    grid->addWidget(communication, 2, 0, 1, 2);
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(Button(kCheckInstallationId, kHealthButton));
    checkRow->addStretch();
    grid->addLayout(checkRow, 3, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    const auto onClick = [this](int id, std::function<void()> handler) {
        connect(qobject_cast<QPushButton*>(controls_.value(id)), &QPushButton::clicked, this,
                [this, handler] { Command(handler); });
    };
    for (const auto& [id, group] : kCounterReads)
        onClick(id, [this, group = group] { OnReadCounters(group); });
    for (const auto& [id, which] : kCounterResets)
        onClick(id, [this, which = which] { OnResetCounter(which); });
    onClick(1028, [this] { OnReadBusDiagnostics(); });
    onClick(kCheckInstallationId, [this] { OnCheckInstallation(); });
    return diagnostics;
}

void CV502KView::OnInitialUpdate()
{
    const auto fill = [this](int id, std::span<const int> items) {
        auto* combo = qobject_cast<QComboBox*>(controls_.value(id));
        for (int item : items)
            combo->addItem(Text(item));
    };
    for (const qtm::ConfigurationList& list : qtm::ConfigurationLists())
        fill(list.controlId, list.items);
    auto* baudrates = qobject_cast<QComboBox*>(controls_.value(1004));
    const std::string baudrate = host_.Strings().Text(qtm::ids::kConfigBaudrateItem);
    for (std::uint32_t rate : qtm::BaudRateList())
        baudrates->addItem(QString::fromStdString(qtm::FormatText(baudrate, {rate})));
    // A list shows its longest item whole.
    for (QComboBox* combo : findChildren<QComboBox*>())
        combo->setMinimumWidth(combo->sizeHint().width());
    EnableControls(host_.Doc().loadedFromFile);
    OnUpdate();
}

void CV502KView::OnUpdate()
{
    const qtm::CQtmUtilDoc& doc = host_.Doc();
    const qtm::ModuleConfig& config = doc.Config();
    moduleLine_->setText(QString::fromStdString(qtm::ModuleLineText(config, host_.Strings())));
    hwVersion_->setText(QString::fromStdString(config.hwVersionText));
    fwVersion_->setText(QString::fromStdString(config.fwVersionText));

    groupCount_->setText(QString::number(config.groupCount));
    groups_->clear();
    for (const std::string& line : qtm::GroupListLines(config, host_.Strings()))
        groups_->addItem(QString::fromStdString(line));

    const qtm::ModuleDiagnostics& diagnostics = doc.Diagnostics();
    for (const CounterDisplay& d : kCounterDisplays) {
        const int counter = diagnostics.*d.counter;
        if (d.group == qtm::CounterGroup::Restarts || counter == qtm::kNotRead)
            qobject_cast<QLabel*>(controls_.value(d.id))->setText(QString::fromStdString(qtm::CounterText(counter)));
    }
    if (diagnostics.busFlags == qtm::kNotRead)
        busList_->clear();

    if (doc.loadedFromFile)
        EnableControls(true);
    ShowControls();
    PageView::OnUpdate();
}

void CV502KView::ShowControls()
{
    qtm::ModuleConfig& config = host_.Doc().Config();
    for (const Binding& b : bindings_) {
        const int value = FieldOf(config, b.field);
        const QSignalBlocker quiet(b.control);
        if (auto* check = qobject_cast<QCheckBox*>(b.control))
            check->setChecked(value != 0);
        else if (auto* combo = qobject_cast<QComboBox*>(b.control))
            combo->setCurrentIndex(value);
        else if (auto* edit = qobject_cast<QLineEdit*>(b.control))
            edit->setText(QString::number(value));
    }
}

bool CV502KView::StoreControls()
{
    qtm::ModuleConfig& config = host_.Doc().Config();
    for (const Binding& b : bindings_) {
        int& value = FieldOf(config, b.field);
        if (auto* check = qobject_cast<QCheckBox*>(b.control)) {
            value = check->isChecked() ? 1 : 0;
        } else if (auto* combo = qobject_cast<QComboBox*>(b.control)) {
            // A value the list does not hold shows as no item; it stays as the module gave it.
            if (combo->currentIndex() >= 0)
                value = combo->currentIndex();
        } else if (auto* edit = qobject_cast<QLineEdit*>(b.control)) {
            bool isNumber = false;
            const int typed = edit->text().trimmed().toInt(&isNumber);
            const auto range = qtm::ConfigurationRangeOf(b.field);
            if (isNumber)
                value = typed;
            if (range && (!isNumber || typed < range->minimum || typed > range->maximum)) {
                const std::string text = host_.Strings().Text(qtm::ids::kRangeMessage);
                host_.Prompts().ShowMessage({qtm::FormatText(text, {range->minimum, range->maximum}),
                                              host_.ApplicationTitle().toStdString(), qtm::MessageIcon::Warning,
                                              false});
                edit->setFocus();
                edit->selectAll();
                return false;
            }
        }
    }
    return true;
}

void CV502KView::EnableControls(bool flag)
{
    for (const qtm::ControlEnable& c : qtm::ConfigurationPageEnables()) {
        QWidget* control = controls_.value(c.id);
        control->setEnabled(qtm::IsEnabled(c.rule, flag));
        if (c.rule == qtm::EnableRule::Hidden)
            control->hide();
    }
}

void CV502KView::Command(const std::function<void()>& handler, PageValues values)
{
    // The range message takes the focus from an edit, which would start another copy. While the
    // Modbus page polls, the port belongs to it: no service transaction starts.
    if (storing_ || (handler && host_.MonitoringRuns()))
        return;
    storing_ = true;
    const bool stored = StoreControls();
    storing_ = false;
    // A read replaces the fields and the other commands take none of them: the range message
    // has been shown, and they run.
    if (handler && (stored || values == PageValues::NotSent))
        handler();
}

void CV502KView::OnAutoAssignClicked()
{
    autoAssignTemperature_->setEnabled(autoAssign_->isChecked());
}

bool CV502KView::OnReadConfiguration()
{
    qtm::OperationContext ctx = host_.Operation();
    const bool read = qtm::ReadConfiguration(ctx);
    if (read) {
        EnableControls(true);
        OnUpdate();
    }
    host_.UpdateAllViews();
    return read;
}

void CV502KView::OnSaveConfiguration()
{
    qtm::OperationContext ctx = host_.Operation();
    if (qtm::SaveConfiguration(ctx))
        OnUpdate();
}

void CV502KView::OnReadCounters(qtm::CounterGroup group)
{
    qtm::OperationContext ctx = host_.Operation();
    const qtm::CounterReadResult result = qtm::ReadCounters(ctx, group);
    const qtm::ModuleDiagnostics& diagnostics = host_.Doc().Diagnostics();
    for (const CounterDisplay& d : kCounterDisplays) {
        if (d.group == group) {
            const int shown = result.ok ? diagnostics.*d.counter : qtm::kNotRead;
            qobject_cast<QLabel*>(controls_.value(d.id))->setText(QString::fromStdString(qtm::CounterText(shown)));
        }
    }
    // The lines of a failed read go on top of what the list shows.
    for (std::size_t i = 0; i < result.diagnosticLines.size(); ++i)
        busList_->insertItem(static_cast<int>(i), QString::fromStdString(result.diagnosticLines[i]));
    if (result.ok)
        OnUpdate();
}

void CV502KView::OnResetCounter(qtm::CounterReset which)
{
    qtm::OperationContext ctx = host_.Operation();
    if (qtm::ResetCounter(ctx, which))
        OnUpdate();
}

void CV502KView::OnReadBusDiagnostics()
{
    qtm::OperationContext ctx = host_.Operation();
    const qtm::BusDiagnosticsResult result = qtm::ReadBusDiagnostics(ctx);
    ShowDiagnosticLines(*busList_, result.lines);
    if (result.ok)
        OnUpdate();
}

void CV502KView::OnCheckInstallation()
{
    qtm::OperationContext ctx = host_.Operation();
    qtm::InstallationCheckOptions options;
    options.interval = checkInterval_;
    const qtm::HealthReport report = qtm::CheckInstallation(ctx, options);
    HealthDialog dialog(report, host_.Strings(), this);
    dialog.exec();
}

void CV502KView::OnChangeFirmware()
{
    QFileDialog dialog(this, QString(), QFileInfo(firmwarePath_).path(), Text(qtm::ids::kFirmwareFileFilter));
    dialog.setObjectName(QStringLiteral("firmwareDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("bin"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    firmwarePath_ = dialog.selectedFiles().first();

    qtm::OperationContext ctx = host_.Operation();
    // The module's version comes from the page's own read command, which shows what it read.
    const qtm::FirmwareUpdateResult result =
        qtm::UpdateFirmware(ctx, firmwarePath_.toStdString(), [this] { return OnReadConfiguration(); });
    if (result == qtm::FirmwareUpdateResult::Done)
        OnUpdate();
}
