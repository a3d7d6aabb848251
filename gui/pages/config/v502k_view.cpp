/*
 * Holds the module configuration page: a module header, the configuration groups and the
 * diagnostics groups. Every control is created through a helper that records it in controls_ under
 * its control id, so combo filling, enable rules and counter displays can find it by id. Checks,
 * combos and edits are also bound by name to ModuleConfig fields in bindings_: ShowControls copies
 * fields into controls, and StoreControls copies them back with range checks. Every user action
 * goes through Command, which stores the controls first and then runs an operation through
 * host_.Operation(), which mostly ends with OnUpdate. OnInitialUpdate must run before the page is
 * shown so the lists have items to select.
 */
#include "gui/pages/config/v502k_view.h"

#include "base/control_ids.h"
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

namespace controls = qtm::controls;

// Maximum width of numeric edits and counter displays, in pixels.
constexpr int kEditWidth = 70;
// A version edit holds "MMM.mmm" and its frame, in any font.
const QString kVersionShape = QStringLiteral("000.000");
// Extra pixels added to the measured width of kVersionShape to leave room for the edit's frame.
constexpr int kVersionPadding = 16;

// The counter displays and their counters; the restart counters always show their value.
struct CounterDisplay {
    int id;
    // Pointer to the ModuleDiagnostics member that this display shows.
    int qtm::ModuleDiagnostics::*counter;
    // Picks which displays OnReadCounters refreshes and which OnUpdate always refreshes.
    qtm::CounterGroup group;
};

// Read by both OnUpdate and OnReadCounters; each entry is handled on its own, so the order only
// sets the order of refresh.
constexpr CounterDisplay kCounterDisplays[] = {
    {controls::kFrameErrorsDisplay, &qtm::ModuleDiagnostics::rs485FrameErrors, qtm::CounterGroup::Rs485},
    {controls::kParityErrorsDisplay, &qtm::ModuleDiagnostics::rs485ParityErrors, qtm::CounterGroup::Rs485},
    {controls::kWatchdogRestartsDisplay, &qtm::ModuleDiagnostics::wdRestarts, qtm::CounterGroup::Restarts},
    {controls::kPowerOnRestartsDisplay, &qtm::ModuleDiagnostics::poRestarts, qtm::CounterGroup::Restarts},
    {controls::kButtonRestartsDisplay, &qtm::ModuleDiagnostics::buttonRestarts, qtm::CounterGroup::Restarts},
    {controls::kBrownOutRestartsDisplay, &qtm::ModuleDiagnostics::boRestarts, qtm::CounterGroup::Restarts},
    {controls::kSearchErrorsDisplay, &qtm::ModuleDiagnostics::oneWireSearchErrors, qtm::CounterGroup::OneWire},
    {controls::kReadingErrorsDisplay, &qtm::ModuleDiagnostics::oneWireReadErrors, qtm::CounterGroup::OneWire},
};

// The buttons that read a group of counters, and those that reset counters.
constexpr std::pair<int, qtm::CounterGroup> kCounterReads[] = {
    {controls::kReadRs485CountersButton, qtm::CounterGroup::Rs485},
    {controls::kReadRestartCountersButton, qtm::CounterGroup::Restarts},
    {controls::kReadOneWireCountersButton, qtm::CounterGroup::OneWire}};
// Each delete button maps to one reset kind; BuildDiagnostics connects them in a loop.
constexpr std::pair<int, qtm::CounterReset> kCounterResets[] = {
    {controls::kDeleteRs485CountersButton, qtm::CounterReset::Rs485},
    {controls::kDeleteWatchdogCounterButton, qtm::CounterReset::Watchdog},
    {controls::kDeletePowerOnCounterButton, qtm::CounterReset::PowerOn},
    {controls::kDeleteButtonCounterButton, qtm::CounterReset::Button},
    {controls::kDeleteBrownOutCounterButton, qtm::CounterReset::BrownOut},
    {controls::kDeleteOneWireCountersButton, qtm::CounterReset::OneWire}};

// Resolves a field name through the module config field table to a reference to that int member.
// The name must be one FindModuleConfigField finds.
int& FieldOf(qtm::ModuleConfig& config, const char* field)
{
    return config.*qtm::FindModuleConfigField(field)->member;
}

}  // namespace

// The three sections stack in one column; the final stretch keeps them at the top, and the column
// sits inside the page's scroll area.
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

// Like the other control helpers, this records the widget in controls_ so later code can reach it
// by id.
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

// Counter values are shown in these displays by ShowCounter, which looks them up by id.
QLineEdit* CV502KView::Display(int id)
{
    // A read-only field rather than a label: a screen reader reads its caption as its name and
    // the number as its text, and Tab reaches it.
    auto* display = WithId(new QLineEdit, id);
    display->setReadOnly(true);
    display->setAlignment(Qt::AlignCenter);
    // Drawn on the window's colour, as a display and not as a field to type in.
    QPalette colours = display->palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Window));
    display->setPalette(colours);
    display->setMaximumWidth(kEditWidth);
    controls_.insert(id, display);
    return display;
}

QPushButton* CV502KView::Button(int id, int textId)
{
    auto* button = WithId(new QPushButton(Text(textId)), id);
    controls_.insert(id, button);
    return button;
}

// The check is bound to a config field, and a toggle stores every control before running the
// handler. An empty handler means the toggle only stores.
QCheckBox* CV502KView::Check(int id, int textId, const char* field, std::function<void()> handler)
{
    auto* check = WithId(new QCheckBox(Text(textId)), id);
    controls_.insert(id, check);
    bindings_.push_back({check, field});
    connect(check, &QCheckBox::toggled, this, [this, handler] { Command(handler); });
    return check;
}

// activated fires only on a user choice, not on setCurrentIndex, so ShowControls never triggers a
// store through it.
QComboBox* CV502KView::Combo(int id, const char* field)
{
    auto* combo = WithId(new QComboBox, id);
    controls_.insert(id, combo);
    bindings_.push_back({combo, field});
    connect(combo, &QComboBox::activated, this, [this] { Command({}); });
    return combo;
}

// editingFinished fires on Enter or when the edit loses focus.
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

// Adds a captioned row at the bottom of the grid. A rangeId of 0 puts the control alone in column
// 1. Otherwise the control and its range label share column 1, with a stretch so the control keeps
// its narrow width.
void CV502KView::Row(QGridLayout& grid, int labelId, int labelTextId, QWidget* control, int rangeId, int rangeTextId)
{
    const int row = grid.rowCount();
    // Long captions wrap rather than widen the page beyond a small screen.
    QLabel* label = Label(labelId, labelTextId);
    label->setWordWrap(true);
    // The label names its control for assistive technology.
    label->setBuddy(control);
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

// The module line stretches, while the two version fields keep fixed widths beside it.
QWidget* CV502KView::BuildTop()
{
    using namespace qtm::ids;
    auto* module = WithId(new DashedHeaderBox(Text(kConnectionModuleListHeader)), controls::kModuleHeaderGroup);
    moduleLine_ = WithId(new QLabel, controls::kModuleLineText);
    // The long module names wrap beside the versions rather than widen the page.
    moduleLine_->setWordWrap(true);
    hwVersion_ = WithId(new QLineEdit, controls::kHwVersionEdit);
    fwVersion_ = WithId(new QLineEdit, controls::kFwVersionEdit);
    auto* row = new QHBoxLayout(module);
    row->addWidget(moduleLine_, 1);
    hwVersion_->setAccessibleName(Text(kAccessHardwareVersion));
    fwVersion_->setAccessibleName(Text(kAccessFirmwareVersion));
    for (QLineEdit* version : {hwVersion_, fwVersion_}) {
        version->setReadOnly(true);
        // The width follows the font: if "000.000" measures 49 pixels, the field is 49 + 16 = 65
        // pixels wide.
        version->setFixedWidth(version->fontMetrics().horizontalAdvance(kVersionShape) + kVersionPadding);
        row->addWidget(version);
    }
    QPushButton* firmware = Button(controls::kChangeFirmwareButton, kConfigChangeFirmwareButton);
    // The firmware change also goes through Command, so it is skipped while monitoring runs.
    connect(firmware, &QPushButton::clicked, this, [this] { Command([this] { OnChangeFirmware(); }); });
    row->addWidget(firmware);
    return module;
}

QWidget* CV502KView::BuildConfiguration()
{
    using namespace qtm::ids;
    // The strings passed to Check, Combo and Edit below are the ModuleConfig field names their
    // controls are bound to.
    QGroupBox* configuration = Group(controls::kModuleConfigGroup, kConfigModuleGroup);

    QGroupBox* alarms = Group(controls::kSystemAlarmsGroup, kConfigSystemAlarmsGroup);
    (new QVBoxLayout(alarms))->addWidget(Check(controls::kSystemAlarmCheck, kConfigSoundAlarmCheck, "sysalarmsnd"));

    QGroupBox* rs485 = Group(controls::kRs485Group, kConfigRs485Group);
    auto* rs485Grid = new QGridLayout(rs485);
    Row(*rs485Grid, controls::kProtocolLabel, kConfigProtocolLabel, Combo(controls::kProtocolCombo, "protocol"));
    Row(*rs485Grid, controls::kModuleAddressLabel, kConfigModuleAddressLabel,
        Edit(controls::kModuleAddressEdit, "devaddress"), controls::kModuleAddressRange, kConfigModuleAddressRange);
    Row(*rs485Grid, controls::kRs485BaudRateLabel, kConfigRs485BaudrateLabel,
        Combo(controls::kRs485BaudRateCombo, "baudrate1"));
    Row(*rs485Grid, controls::kDataBitsLabel, kConfigDataBitsLabel, Combo(controls::kDataBitsCombo, "bytesize1"));
    Row(*rs485Grid, controls::kParityLabel, kConfigParityLabel, Combo(controls::kParityCombo, "parity1"));
    Row(*rs485Grid, controls::kStopBitsLabel, kConfigStopBitsLabel, Combo(controls::kStopBitsCombo, "stopbits1"));
    Row(*rs485Grid, controls::kFrameIntervalLabel, kConfigFrameIntervalLabel,
        Edit(controls::kFrameIntervalEdit, "frameinterval1"), controls::kFrameIntervalRange, kConfigFrameIntervalRange);

    QGroupBox* oneWire = Group(controls::kOneWireGroup, kConfigOneWireGroup);
    auto* oneWireGrid = new QGridLayout(oneWire);
    Row(*oneWireGrid, controls::kOneWireBaudRateLabel, kConfigOneWireBaudrateLabel,
        Combo(controls::kOneWireBaudRateCombo, "baudrate2"));
    groupCount_ = Display(controls::kGroupCountText);
    Row(*oneWireGrid, controls::kGroupCountLabel, kConfigSearchGroupsLabel, groupCount_);
    groups_ = WithId(new QListWidget, controls::kGroupList);
    groups_->setAccessibleName(Text(kAccessSearchGroups));
    // The list is capped at six text lines high; longer group lists scroll.
    groups_->setMaximumHeight(groups_->fontMetrics().height() * 6);
    controls_.insert(controls::kGroupList, groups_);
    // The list takes a row of its own across three columns.
    oneWireGrid->addWidget(groups_, oneWireGrid->rowCount(), 0, 1, 3);

    QGroupBox* measurement = Group(controls::kMeasurementGroup, kConfigMeasurementGroup);
    auto* measurementGrid = new QGridLayout(measurement);
    Row(*measurementGrid, controls::kDataFormatLabel, kConfigDataFormatLabel,
        Combo(controls::kDataFormatCombo, "dataformat"));
    Row(*measurementGrid, controls::kReadoutPauseLabel, kConfigReadoutPauseLabel,
        Edit(controls::kReadoutPauseEdit, "tempreadstep"), controls::kReadoutPauseRange, kConfigReadoutPauseRange);
    for (QCheckBox* check : {Check(controls::kSingleReadingCheck, kConfigSingleReadingCheck, "singleRead"),
                             Check(controls::kWriteThTlCheck, kConfigWriteTlThCheck, "writeThTl")})
        measurementGrid->addWidget(check, measurementGrid->rowCount(), 0, 1, 3);

    QGroupBox* assignment = Group(controls::kAutoAssignGroup, kConfigAutoAssignGroup);
    auto* assignmentGrid = new QGridLayout(assignment);
    // Kept in a member so OnAutoAssignClicked can read its state and switch the temperature edit.
    autoAssign_ =
        Check(controls::kAutoAssignCheck, kConfigAutoAssignCheck, "apcmode", [this] { OnAutoAssignClicked(); });
    assignmentGrid->addWidget(autoAssign_, 0, 0, 1, 3);
    autoAssignTemperature_ = Edit(controls::kAutoAssignTemperatureEdit, "apcmodetemp");
    Row(*assignmentGrid, controls::kAutoAssignTemperatureLabel, kConfigAutoAssignTemperatureLabel,
        autoAssignTemperature_, controls::kAutoAssignTemperatureRange, kConfigAutoAssignTemperatureRange);

    QPushButton* read = Button(controls::kReadConfigButton, kConfigReadButton);
    // As the default button, Read is what Enter activates on this page.
    read->setDefault(true);
    QPushButton* save = Button(controls::kSaveConfigButton, kConfigSaveButton);
    connect(read, &QPushButton::clicked, this, [this] { Command([this] { OnReadConfiguration(); }); });
    // Unlike the other buttons, Save passes Sent, so Command runs it only when every field stored
    // within its range.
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
    // Left and right columns sit side by side, and the assignment group and the button row span
    // both.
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
    QGroupBox* diagnostics = Group(controls::kModuleDiagnosticGroup, kConfigDiagnosticGroup);
    // Each counter row pairs a caption with a read-only display.
    const auto counterRow = [this](QGridLayout& grid, int labelId, int textId, int displayId) {
        Row(grid, labelId, textId, Display(displayId));
    };
    // Puts the given buttons in one left-aligned row that spans both grid columns.
    const auto buttonRow = [this](QGridLayout& grid, std::initializer_list<std::pair<int, int>> buttons) {
        auto* row = new QHBoxLayout;
        for (const auto& [id, textId] : buttons)
            row->addWidget(Button(id, textId));
        row->addStretch();
        grid.addLayout(row, grid.rowCount(), 0, 1, 2);
    };

    QGroupBox* rs485 = Group(controls::kRs485CountersGroup, kConfigRs485DiagnosticGroup);
    auto* rs485Grid = new QGridLayout(rs485);
    counterRow(*rs485Grid, controls::kFrameErrorsLabel, kConfigFrameErrorsLabel, controls::kFrameErrorsDisplay);
    counterRow(*rs485Grid, controls::kParityErrorsLabel, kConfigParityErrorsLabel, controls::kParityErrorsDisplay);
    buttonRow(*rs485Grid, {{controls::kReadRs485CountersButton, kConfigRs485ReadCountersButton},
                           {controls::kDeleteRs485CountersButton, kConfigRs485DeleteCountersButton}});
    // A stretching empty row below the last keeps the RS-485 rows at the top when the neighbouring
    // group is taller.
    rs485Grid->setRowStretch(rs485Grid->rowCount(), 1);

    QGroupBox* system = Group(controls::kRestartCountersGroup, kConfigSystemDiagnosticGroup);
    auto* systemGrid = new QGridLayout(system);
    counterRow(*systemGrid, controls::kWatchdogRestartsLabel, kConfigWatchdogRestartsLabel,
               controls::kWatchdogRestartsDisplay);
    counterRow(*systemGrid, controls::kPowerOnRestartsLabel, kConfigPowerOnRestartsLabel,
               controls::kPowerOnRestartsDisplay);
    counterRow(*systemGrid, controls::kButtonRestartsLabel, kConfigButtonRestartsLabel,
               controls::kButtonRestartsDisplay);
    counterRow(*systemGrid, controls::kBrownOutRestartsLabel, kConfigBrownOutRestartsLabel,
               controls::kBrownOutRestartsDisplay);
    buttonRow(*systemGrid, {{controls::kReadRestartCountersButton, kConfigRestartReadCountersButton}});
    buttonRow(*systemGrid, {{controls::kDeleteWatchdogCounterButton, kConfigDeleteWatchdogCounterButton},
                            {controls::kDeletePowerOnCounterButton, kConfigDeletePowerOnCounterButton}});
    buttonRow(*systemGrid, {{controls::kDeleteButtonCounterButton, kConfigDeleteButtonCounterButton},
                            {controls::kDeleteBrownOutCounterButton, kConfigDeleteBrownOutCounterButton}});

    QGroupBox* oneWire = Group(controls::kOneWireDiagnosticGroup, kConfigOneWireDiagnosticGroup);
    auto* oneWireGrid = new QGridLayout(oneWire);
    counterRow(*oneWireGrid, controls::kSearchErrorsLabel, kConfigSearchErrorsLabel, controls::kSearchErrorsDisplay);
    counterRow(*oneWireGrid, controls::kReadingErrorsLabel, kConfigReadingErrorsLabel, controls::kReadingErrorsDisplay);
    buttonRow(*oneWireGrid, {{controls::kReadOneWireCountersButton, kConfigOneWireReadCountersButton},
                             {controls::kDeleteOneWireCountersButton, kConfigOneWireDeleteCountersButton},
                             {controls::kReadBusDiagnosticsButton, kConfigReadDiagnosticsButton}});
    busList_ = WithId(new QListWidget, controls::kBusDiagnosticsList);
    busList_->setAccessibleName(oneWire->title());
    // Minimum height of seven text lines, so several diagnostic lines stay visible.
    busList_->setMinimumHeight(busList_->fontMetrics().height() * 7);
    controls_.insert(controls::kBusDiagnosticsList, busList_);
    oneWireGrid->addWidget(busList_, oneWireGrid->rowCount(), 0, 1, 2);

    // The communication log of the template: built for the enable rule, never shown.
    QGroupBox* communication = Group(controls::kModuleCommLogGroup, kConfigCommDiagnosticGroup);
    auto* log = WithId(new QListWidget, controls::kModuleCommLogList);
    controls_.insert(controls::kModuleCommLogList, log);
    auto* communicationColumn = new QVBoxLayout(communication);
    communicationColumn->addWidget(log);
    communicationColumn->addWidget(Button(controls::kDeleteModuleCommLogButton, kConfigDeleteDiagnosticButton));
    // Clearing the log is connected directly and does not pass through Command.
    connect(qobject_cast<QPushButton*>(controls_.value(controls::kDeleteModuleCommLogButton)), &QPushButton::clicked,
            log, &QListWidget::clear);

    auto* grid = new QGridLayout(diagnostics);
    grid->addWidget(rs485, 0, 0);
    grid->addWidget(system, 1, 0);
    // The 1-Wire group spans both rows of column 0, beside the RS-485 and restart groups.
    grid->addWidget(oneWire, 0, 1, 2, 1);
    grid->addWidget(communication, 2, 0, 1, 2);
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(Button(controls::kCheckInstallationButton, kHealthButton));
    checkRow->addStretch();
    grid->addLayout(checkRow, 3, 0, 1, 2);
    // Equal stretch splits extra width evenly between the two columns.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // Looks up a button by id and routes its click through Command, so the fields are stored first
    // and monitoring blocks the operation.
    const auto onClick = [this](int id, std::function<void()> handler) {
        connect(qobject_cast<QPushButton*>(controls_.value(id)), &QPushButton::clicked, this,
                [this, handler] { Command(handler); });
    };
    for (const auto& [id, group] : kCounterReads)
        onClick(id, [this, group = group] { OnReadCounters(group); });
    for (const auto& [id, which] : kCounterResets)
        onClick(id, [this, which = which] { OnResetCounter(which); });
    onClick(controls::kReadBusDiagnosticsButton, [this] { OnReadBusDiagnostics(); });
    onClick(controls::kCheckInstallationButton, [this] { OnCheckInstallation(); });
    return diagnostics;
}

// Combos are filled before OnUpdate, because ShowControls selects items by index and an empty list
// has none to select. Controls are enabled only if the document came from a file; otherwise
// EnableControls(false) applies until a read succeeds.
void CV502KView::OnInitialUpdate()
{
    const auto fill = [this](int id, std::span<const int> items) {
        auto* combo = qobject_cast<QComboBox*>(controls_.value(id));
        for (int item : items)
            combo->addItem(Text(item));
    };
    for (const qtm::ConfigurationList& list : qtm::ConfigurationLists())
        fill(list.controlId, list.items);
    auto* baudrates = qobject_cast<QComboBox*>(controls_.value(controls::kRs485BaudRateCombo));
    const std::string baudrate = host_.Strings().Text(qtm::ids::kConfigBaudrateItem);
    // The stored field is the combo index, not the rate: a field value of 2 selects the third rate
    // of BaudRateList.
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
        // Restart counters are always redrawn. The other groups are redrawn here only to show the
        // not-read text, so values drawn by OnReadCounters stay on screen.
        if (d.group == qtm::CounterGroup::Restarts || counter == qtm::kNotRead)
            ShowCounter(d.id, counter);
    }
    // Diagnostic lines stay in the list until the document reports the bus flags as not read.
    if (diagnostics.busFlags == qtm::kNotRead)
        busList_->clear();

    // A document loaded from a file turns every control on. Otherwise the enable state is left as
    // it was.
    if (doc.loadedFromFile)
        EnableControls(true);
    ShowControls();
    PageView::OnUpdate();
}

// Copies each bound config field into its control: 0 or non-0 for checks, an index for combos and
// a number for edits.
void CV502KView::ShowControls()
{
    qtm::ModuleConfig& config = host_.Doc().Config();
    for (const Binding& b : bindings_) {
        const int value = FieldOf(config, b.field);
        // Blocks the control's signals so a check's toggled does not start Command while fields
        // are only being shown.
        const QSignalBlocker quiet(b.control);
        if (auto* check = qobject_cast<QCheckBox*>(b.control))
            check->setChecked(value != 0);
        else if (auto* combo = qobject_cast<QComboBox*>(b.control))
            combo->setCurrentIndex(value);
        else if (auto* edit = qobject_cast<QLineEdit*>(b.control))
            edit->setText(QString::number(value));
    }
}

// Copies controls back into their fields in binding order and stops at the first edit out of
// range, returning false. Fields earlier in the order stay stored. A number is written even when
// out of range: with a range of 0 to 255, typing 300 stores 300, then warns and returns false.
// Text that is not a number leaves the field unchanged, and warns only when the field has a range.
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
            // A field with no range accepts any number without a message.
            if (range && (!isNumber || typed < range->minimum || typed > range->maximum)) {
                const std::string text = host_.Strings().Text(qtm::ids::kRangeMessage);
                host_.Prompts().ShowMessage({qtm::FormatText(text, {range->minimum, range->maximum}),
                                              host_.ApplicationTitle().toStdString(), qtm::MessageIcon::Warning,
                                              false});
                // Focus and selection go to the bad edit so the user can retype at once.
                edit->setFocus();
                edit->selectAll();
                return false;
            }
        }
    }
    return true;
}

// Applies each control's enable rule for the given flag. Controls with the Hidden rule are also
// hidden, whatever the flag.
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
    // The flag is set around the store, so an editingFinished raised while the warning box takes
    // focus returns at once.
    storing_ = true;
    const bool stored = StoreControls();
    storing_ = false;
    // A read replaces the fields and the other commands take none of them: the range message
    // has been shown, and they run.
    if (handler && (stored || values == PageValues::NotSent))
        handler();
}

// Runs after Command has stored the check, and enables the temperature edit only while automatic
// assignment is on.
void CV502KView::OnAutoAssignClicked()
{
    autoAssignTemperature_->setEnabled(autoAssign_->isChecked());
}

// Returns whether the read succeeded, which UpdateFirmware uses as its read-back callback. All
// views are refreshed whether or not the read worked.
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

// ReadCounters calls show with its result. Displays in the chosen group get their values, or the
// not-read text when the read failed.
void CV502KView::OnReadCounters(qtm::CounterGroup group)
{
    qtm::OperationContext ctx = host_.Operation();
    const auto show = [this, group](const qtm::CounterReadResult& result) {
        const qtm::ModuleDiagnostics& diagnostics = host_.Doc().Diagnostics();
        for (const CounterDisplay& d : kCounterDisplays) {
            if (d.group == group) {
                const int shown = result.ok ? diagnostics.*d.counter : qtm::kNotRead;
                ShowCounter(d.id, shown);
            }
        }
        // The lines of a failed read go on top of what the list shows.
        for (std::size_t i = 0; i < result.diagnosticLines.size(); ++i)
            busList_->insertItem(static_cast<int>(i), QString::fromStdString(result.diagnosticLines[i]));
    };
    // OnUpdate follows only a successful read, and its rule for non-restart counters keeps the
    // values just drawn.
    if (qtm::ReadCounters(ctx, group, show).ok)
        OnUpdate();
}

// CounterText turns a count, or kNotRead, into the text shown.
void CV502KView::ShowCounter(int displayId, int counter)
{
    const QString text = QString::fromStdString(qtm::CounterText(counter));
    qobject_cast<QLineEdit*>(controls_.value(displayId))->setText(text);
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
    const auto show = [this](const std::vector<qtm::DiagnosticLine>& lines) {
        // The callback fills the bus list with the read lines.
        ShowDiagnosticLines(*busList_, lines);
    };
    if (qtm::ReadBusDiagnostics(ctx, show).ok)
        OnUpdate();
}

void CV502KView::OnCheckInstallation()
{
    qtm::OperationContext ctx = host_.Operation();
    qtm::InstallationCheckOptions options;
    // The check uses the page's interval setting; the rest of the options keep their defaults.
    options.interval = checkInterval_;
    const qtm::HealthReport report = qtm::CheckInstallation(ctx, options);
    HealthDialog dialog(report, host_.Strings(), this);
    // exec blocks until the user closes the report.
    dialog.exec();
}

void CV502KView::OnChangeFirmware()
{
    // The dialog opens in the folder of the last firmware file chosen on this page.
    QFileDialog dialog(this, QString(), QFileInfo(firmwarePath_).path(), Text(qtm::ids::kFirmwareFileFilter));
    dialog.setObjectName(QStringLiteral("firmwareDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("bin"));
    // A cancel, or a result with no file, leaves firmwarePath_ unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    firmwarePath_ = dialog.selectedFiles().first();

    qtm::OperationContext ctx = host_.Operation();
    // The module's version comes from the page's own read command, which shows what it read.
    const qtm::FirmwareUpdateResult result =
        qtm::UpdateFirmware(ctx, firmwarePath_.toStdString(), [this] { return OnReadConfiguration(); });
    // Only a completed update refreshes the page; any other result leaves it as it is.
    if (result == qtm::FirmwareUpdateResult::Done)
        OnUpdate();
}
