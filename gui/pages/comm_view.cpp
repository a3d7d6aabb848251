/*
 * The connection settings page: port combo, reply timeout, RS-485 mode, two check boxes and a
 * diagnosis button. The constructor builds and connects the widgets; OnInitialUpdate fills their
 * texts and values from the host's strings and settings, and opens the saved port. Each change
 * goes to the host at once. Check boxes and the RS-485 combo pass through on every change. The
 * port goes through SwitchPort, and the timeout only after OnTimeoutEdited has checked its range.
 * pagePort_ holds the port shown and changes only in ShowPort.
 */
#include "gui/pages/comm_view.h"

#include "app/app_settings.h"
#include "base/control_ids.h"
#include "base/string_ids.h"
#include "base/text_format.h"
#include "gui/pages/com_port_combo.h"
#include "gui/pages/page_host.h"
#include "gui/pages/port_diagnosis_dialog.h"
#include "gui/widgets/control_id.h"
#include "gui/widgets/group_title.h"
#include "link/device_paths.h"
#include "link/network_port_name.h"
#include "link/port_names.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace controls = qtm::controls;

CCommView::CCommView(PageHost& host, PortSource ports, QWidget* parent)
    : PageView(parent),
      host_(host),
      group_(WithId(new QGroupBox(this), controls::kConnectionGroup)),
      portLabel_(WithId(new QLabel, controls::kPortLabel)),
      ports_(WithId(new CComPortCombo(std::move(ports)), controls::kPortCombo)),
      timeoutLabel_(WithId(new QLabel, controls::kReplyTimeoutLabel)),
      timeout_(WithId(new QLineEdit, controls::kReplyTimeoutEdit)),
      messageSwitch_(WithId(new QCheckBox, controls::kHideErrorBoxesCheck)),
      fastTransfers_(WithId(new QCheckBox, controls::kFastTransfersCheck)),
      rs485Label_(WithId(new QLabel, controls::kRs485Label)),
      rs485_(WithId(new QComboBox, controls::kRs485Combo)),
      diagnose_(WithId(new QPushButton, controls::kDiagnoseButton))
{
    auto* layout = new QGridLayout(group_);
    layout->addWidget(portLabel_, 0, 0);
    layout->addWidget(ports_, 0, 1);
    layout->addWidget(timeoutLabel_, 1, 0);
    layout->addWidget(timeout_, 1, 1);
    layout->addWidget(rs485Label_, 2, 0);
    layout->addWidget(rs485_, 2, 1, Qt::AlignLeft);
    layout->addWidget(messageSwitch_, 3, 0, 1, 2);
    layout->addWidget(fastTransfers_, 4, 0, 1, 2);
    layout->addWidget(diagnose_, 5, 0, Qt::AlignLeft);
    layout->setColumnStretch(2, 1);
    portLabel_->setBuddy(ports_);
    timeoutLabel_->setBuddy(timeout_);
    rs485Label_->setBuddy(rs485_);
    auto* page = new QVBoxLayout(this);
    page->addWidget(group_);
    page->addStretch();

    ports_->setMinimumContentsLength(40);
    // The validator only caps the edit at the longest timeout; the shortest is enforced in
    // OnTimeoutEdited.
    timeout_->setValidator(new QIntValidator(0, qtm::kLongestReplyTimeout, timeout_));
    timeout_->setMaximumWidth(120);

    // Each drop-down refills the list, keeping the host's current device selected.
    connect(ports_, &CComPortCombo::droppingDown, this, [this] { ports_->Fill(host_.PortDevice()); });
    connect(ports_, &QComboBox::activated, this, &CCommView::OnPortChosen);
    connect(timeout_, &QLineEdit::editingFinished, this, &CCommView::OnTimeoutEdited);
    connect(messageSwitch_, &QCheckBox::toggled, this, [this](bool on) { host_.SetMessageBoxSwitch(on); });
    connect(fastTransfers_, &QCheckBox::toggled, this, [this](bool on) { host_.SetFastTransfers(on); });
    connect(rs485_, &QComboBox::activated, this, [this](int index) {
        // The item data holds the mode's name, which is parsed back; a name that does not parse
        // changes nothing.
        if (const auto mode = qtm::ParseRs485Mode(rs485_->itemData(index).toString().toStdString()))
            host_.SetRs485Mode(*mode);
    });
    connect(diagnose_, &QPushButton::clicked, this, [this] { PortDiagnosisDialog(host_, this).exec(); });
}

void CCommView::OnInitialUpdate()
{
    const qtm::StringTable& strings = host_.Strings();
    const auto text = [&](int id) { return QString::fromStdString(strings.Text(id)); };
    SetGroupTitle(*group_, text(qtm::ids::kConnectionTitle));
    portLabel_->setText(text(qtm::ids::kConnectionSelectPort));
    timeoutLabel_->setText(text(qtm::ids::kConnectionTimeout));
    messageSwitch_->setText(text(qtm::ids::kConnectionHideErrorBoxes));
    ports_->SetOtherDeviceText(text(qtm::ids::kConnectionOtherDevice));
    fastTransfers_->setText(text(qtm::ids::kConnectionFastTransfers));
    diagnose_->setText(text(qtm::ids::kDiagnoseButton));
    rs485Label_->setText(text(qtm::ids::kConnectionRs485));
    // The item data is the mode's name, as the settings file and the command line spell it.
    rs485_->clear();
    // The order of this list is the order of the items in the combo.
    for (const auto& [mode, textId] : {std::pair{qtm::Rs485Mode::Auto, qtm::ids::kRs485Auto},
                                       std::pair{qtm::Rs485Mode::Kernel, qtm::ids::kRs485Kernel},
                                       std::pair{qtm::Rs485Mode::Rts, qtm::ids::kRs485Rts},
                                       std::pair{qtm::Rs485Mode::Off, qtm::ids::kRs485Off}})
        rs485_->addItem(text(textId), QString::fromLatin1(qtm::Rs485ModeName(mode)));

    const qtm::PagePort saved{host_.GetPortNumber(), host_.PortDevice()};
    ports_->Fill(saved.device);
    // The saved port counts as present only when it names a device and Fill listed it (a nonzero
    // index).
    const bool present = !saved.device.empty() && ports_->FindDevice(saved.device) != 0;
    ShowPort(qtm::OpenPortAtStart(host_, host_.Strings(), host_.Prompts(), saved, present));

    timeout_->setText(QString::number(host_.Settings().replyTimeout));
    // Both blockers last to the end of the method, so loading the saved states does not call the
    // host's setters.
    const QSignalBlocker quiet(messageSwitch_);
    messageSwitch_->setChecked(host_.Settings().messageBoxSwitch);
    const QSignalBlocker quietFast(fastTransfers_);
    fastTransfers_->setChecked(host_.Settings().fastTransfers);
    // A name that findData cannot find gives -1, which leaves no item chosen.
    rs485_->setCurrentIndex(rs485_->findData(QString::fromLatin1(qtm::Rs485ModeName(host_.Settings().rs485Mode))));
}

void CCommView::showEvent(QShowEvent* event)
{
    PageView::showEvent(event);
    // What the port waits for a reply now: the Modbus page may have set it for the open port alone.
    timeout_->setText(QString::number(host_.Link().PortReplyTimeout()));
}

void CCommView::OnPortChosen(int index)
{
    qtm::PagePort chosen{ports_->ComPortAt(index), ports_->DeviceAt(index)};
    if (ports_->IsOtherDevice(index)) {
        chosen.device = AskForDevice();
        // An empty answer (cancelled or rejected) puts the combo back on the port shown before.
        if (chosen.device.empty()) {
            ShowPort(pagePort_);
            return;
        }
        // The COM number is derived from the typed path, and the path stays in the list from now
        // on.
        chosen.number = qtm::ComPortNumberOfDevice(chosen.device);
        ports_->AddTypedDevice(chosen.device);
    }
    // SwitchPort gives the port to show, or nothing, in which case this method changes nothing
    // more.
    if (const auto shown = qtm::SwitchPort(host_, host_.Strings(), host_.Prompts(), pagePort_, chosen)) {
        ports_->Fill(shown->device);
        ShowPort(*shown);
    }
}

std::string CCommView::AskForDevice()
{
    const qtm::StringTable& strings = host_.Strings();
    QInputDialog dialog(this);
    WithId(&dialog, qtm::ids::kConnectionDevicePrompt);
    dialog.setWindowTitle(host_.ApplicationTitle());
    dialog.setLabelText(QString::fromStdString(strings.Text(qtm::ids::kConnectionDevicePrompt) + "\n" +
                                               strings.Text(qtm::ids::kConnectionNetworkPrompt)));
    // The prompt is prefilled with the current device, or with "/dev/" when there is none.
    dialog.setTextValue(QString::fromStdString(pagePort_.device.empty() ? std::string("/dev/") : pagePort_.device));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    std::string path = dialog.textValue().trimmed().toStdString();
    // A network name is returned only if it parses; otherwise the parse error is shown and nothing
    // is returned.
    if (qtm::IsNetworkPortName(path)) {
        qtm::NetworkNameError error{};
        if (qtm::ParseNetworkPortName(path, &error))
            return path;
        host_.Prompts().ShowMessage({qtm::NetworkNameErrorText(strings, path, error),
                                      host_.ApplicationTitle().toStdString(), qtm::MessageIcon::Warning, false});
        return {};
    }
    if (!path.empty() && path.find('/') == std::string::npos)
        path.insert(0, "/dev/");  // "ttyUSB0" is meant as the device of that name
    // A local path is accepted only if it is a terminal device; otherwise a warning is shown.
    if (qtm::IsTerminalDevice(path))
        return path;
    host_.Prompts().ShowMessage({qtm::FormatText(strings.Text(qtm::ids::kConnectionNotSerialDevice), {path}),
                                  host_.ApplicationTitle().toStdString(), qtm::MessageIcon::Warning, false});
    return {};
}

void CCommView::ShowPort(const qtm::PagePort& port)
{
    pagePort_ = port;
    // An empty device selects index 0; a device that is not listed also lands on 0 through
    // FindDevice.
    ports_->setCurrentIndex(port.device.empty() ? 0 : ports_->FindDevice(port.device));
}

void CCommView::OnTimeoutEdited()
{
    bool isNumber = false;
    const int value = timeout_->text().toInt(&isNumber);
    // Non-numbers and values outside the shortest–longest range show the range message, and the
    // edit goes back to the settings' timeout.
    if (!isNumber || value < qtm::kShortestReplyTimeout || value > qtm::kLongestReplyTimeout) {
        const std::string range = host_.Strings().Text(qtm::ids::kRangeMessage);
        host_.Prompts().ShowMessage({qtm::FormatText(range, {qtm::kShortestReplyTimeout, qtm::kLongestReplyTimeout}),
                                      host_.ApplicationTitle().toStdString(), qtm::MessageIcon::Warning, false});
        timeout_->setText(QString::number(host_.Settings().replyTimeout));
        return;
    }
    host_.ApplyReplyTimeout(value);
}
