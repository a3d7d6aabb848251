/*
 * A combo box of serial ports. Fill rebuilds entries_ from source_, adds the devices the user
 * typed and the current device when they are usable, then lists them with the other-device item
 * last. That item's index equals entries_.size(), which is what IsOtherDevice checks. DeviceAt and
 * ComPortAt give an empty path or 0 for any index outside entries_.
 */
#include "gui/pages/com_port_combo.h"

#include "link/device_paths.h"
#include "link/network_port_name.h"
#include "link/port_names.h"

#include <QApplication>

#include <algorithm>

CComPortCombo::CComPortCombo(PortSource source, QWidget* parent) : QComboBox(parent), source_(std::move(source)) {}

void CComPortCombo::Fill(const std::string& devicePath)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    entries_ = qtm::BuildPortList(source_());
    // A port on the network is never found by the system's list: it is kept as it was typed.
    auto usable = [](const std::string& name) {
        return qtm::IsTerminalDevice(name) || qtm::ParseNetworkPortName(name).has_value();
    };
    for (const std::string& typed : typed_)
        if (usable(typed))
            qtm::AddDeviceEntry(entries_, typed);
    // The current device is added only when it has no COM port number and is usable.
    if (qtm::ComPortNumberOfDevice(devicePath) == 0 && usable(devicePath))
        qtm::AddDeviceEntry(entries_, devicePath);
    QApplication::restoreOverrideCursor();

    // Signals are blocked, so clearing and reselecting emit no index change.
    const QSignalBlocker quiet(this);
    clear();
    for (const qtm::PortEntry& entry : entries_)
        addItem(QString::fromStdString(entry.text));
    addItem(otherDeviceText_);
    setCurrentIndex(qtm::FindPortEntry(entries_, devicePath));
}

void CComPortCombo::AddTypedDevice(const std::string& devicePath)
{
    // A device that is already remembered is not added twice.
    if (std::find(typed_.begin(), typed_.end(), devicePath) == typed_.end())
        typed_.push_back(devicePath);
}

int CComPortCombo::FindDevice(const std::string& devicePath) const
{
    return qtm::FindPortEntry(entries_, devicePath);
}

std::string CComPortCombo::DeviceAt(int index) const
{
    return index >= 0 && index < static_cast<int>(entries_.size()) ? entries_[index].devicePath : std::string();
}

int CComPortCombo::ComPortAt(int index) const
{
    return index >= 0 && index < static_cast<int>(entries_.size()) ? entries_[index].comPort : 0;
}

bool CComPortCombo::IsOtherDevice(int index) const
{
    return index == static_cast<int>(entries_.size());
}

void CComPortCombo::showPopup()
{
    // Emitted before the popup opens, so a slot that refills the list is done before the list
    // shows.
    emit droppingDown();
    QComboBox::showPopup();
}
