#include "gui/pages/comm_view.h"

#include "base/string_ids.h"
#include "base/text_format.h"
#include "gui/app/main_frame.h"
#include "gui/pages/com_port_combo.h"
#include "gui/widgets/control_id.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kGroupText = 32777;
constexpr int kSwitchText = 32778;
constexpr int kPortLabel = 32779;
constexpr int kTimeoutLabel = 32781;
constexpr int kCannotOpen = 33000;           // port, result
constexpr int kCannotOpenTryOther = 33001;   // port, result
constexpr int kAnyPortMissing = 2;           // the result shown when the port is not present
constexpr int kNoPortChosen = -1;

}  // namespace

CCommView::CCommView(CMainFrame& frame, PortSource ports, QWidget* parent)
    : CPageView(parent),
      frame_(frame),
      ports_(WithId(new CComPortCombo(std::move(ports)), 1001)),
      timeout_(WithId(new QLineEdit, 1172)),
      messageSwitch_(WithId(new QCheckBox, 1091))
{
    auto* group = WithId(new QGroupBox(this), 1104);
    auto* layout = new QGridLayout(group);
    layout->addWidget(WithId(new QLabel, 1105), 0, 0);
    layout->addWidget(ports_, 0, 1);
    layout->addWidget(WithId(new QLabel, 1173), 1, 0);
    layout->addWidget(timeout_, 1, 1);
    layout->addWidget(messageSwitch_, 2, 0, 1, 2);
    layout->setColumnStretch(2, 1);
    auto* page = new QVBoxLayout(this);
    page->addWidget(group);
    page->addStretch();

    ports_->setMinimumContentsLength(40);
    timeout_->setValidator(new QIntValidator(0, kMaxTimeout, timeout_));
    timeout_->setMaximumWidth(120);

    connect(ports_, &CComPortCombo::droppingDown, this, [this] { ports_->Fill(frame_.PortDevice()); });
    connect(ports_, &QComboBox::activated, this, &CCommView::OnPortChosen);
    connect(timeout_, &QLineEdit::editingFinished, this, &CCommView::OnTimeoutEdited);
    connect(messageSwitch_, &QCheckBox::toggled, this, [this](bool on) { frame_.SetMessageBoxSwitch(on); });
}

void CCommView::OnInitialUpdate()
{
    const qtm::StringTable& strings = frame_.Strings();
    const auto text = [&](int id) { return QString::fromStdString(strings.Text(id)); };
    findChild<QGroupBox*>(QStringLiteral("id1104"))->setTitle(text(kGroupText));
    findChild<QLabel*>(QStringLiteral("id1105"))->setText(text(kPortLabel));
    findChild<QLabel*>(QStringLiteral("id1173"))->setText(text(kTimeoutLabel));
    messageSwitch_->setText(text(kSwitchText));

    pagePort_ = frame_.GetPortNumber();
    pageDevice_ = frame_.PortDevice();
    ports_->Fill(pageDevice_);
    if (pageDevice_.empty() || ports_->FindDevice(pageDevice_) == 0) {
        Warn(kCannotOpenTryOther, pagePort_, kAnyPortMissing);
        ports_->setCurrentIndex(0);
        pagePort_ = 0;
        pageDevice_.clear();
    } else {
        frame_.OpenPort();
    }

    timeout_->setText(QString::number(frame_.Settings().replyTimeout));
    const QSignalBlocker quiet(messageSwitch_);
    messageSwitch_->setChecked(frame_.Settings().messageBoxSwitch);
}

void CCommView::OnPortChosen(int index)
{
    const int previousPort = pagePort_;
    const std::string previousDevice = pageDevice_;
    const std::string device = ports_->DeviceAt(index);

    if (device.empty()) {
        // The port that was open stays open.
        Warn(kCannotOpenTryOther, previousPort, kNoPortChosen);
        pagePort_ = 0;
        pageDevice_.clear();
        frame_.SetPort(0);
        ports_->setCurrentIndex(0);
        return;
    }
    if (frame_.ClosePort() != 1)
        return;  // the main window has told why

    UsePort(ports_->ComPortAt(index), device);
    if (frame_.OpenPort() == 1)
        return;

    Warn(kCannotOpen, pagePort_, 0);
    UsePort(previousPort, previousDevice);
    if (frame_.OpenPort() == 1) {
        ports_->setCurrentIndex(ports_->FindDevice(previousDevice));
        return;
    }
    Warn(kCannotOpenTryOther, previousPort, 0);
    pagePort_ = 0;
    pageDevice_.clear();
    frame_.SetPort(0);
    ports_->setCurrentIndex(0);
}

void CCommView::UsePort(int number, const std::string& device)
{
    pagePort_ = frame_.SetPort(number, device);
    pageDevice_ = device;
}

void CCommView::OnTimeoutEdited()
{
    bool isNumber = false;
    const int value = timeout_->text().toInt(&isNumber);
    if (!isNumber || value < kMinTimeout || value > kMaxTimeout) {
        const std::string range = frame_.Strings().Text(qtm::ids::kRangeMessage);
        frame_.Prompts().ShowMessage({qtm::FormatText(range, {kMinTimeout, kMaxTimeout}),
                                      frame_.ApplicationTitle().toStdString(), qtm::MessageIcon::Warning, false});
        timeout_->setText(QString::number(frame_.Settings().replyTimeout));
        return;
    }
    frame_.ApplyReplyTimeout(value);
}

void CCommView::Warn(int textId, int port, int code)
{
    const qtm::StringTable& strings = frame_.Strings();
    frame_.Prompts().ShowMessage({qtm::FormatText(strings.Text(textId), {port, code}),
                                  strings.Text(qtm::ids::kCaptionWarning), qtm::MessageIcon::Warning, false});
}
