// CComPortCombo: the drop-down list of serial ports, "<None>" first, refilled each time it drops
// down so that an adapter plugged in meanwhile shows up, and "Other device..." last, for a device
// the platform does not list. Each entry carries its device.
#pragma once

#include "gui/pages/serial_port_source.h"

#include <QComboBox>

#include <string>

class CComPortCombo : public QComboBox {
    Q_OBJECT

public:
    explicit CComPortCombo(PortSource source, QWidget* parent = nullptr);

    // Rebuilds the list from the devices present and selects the entry of `devicePath`, or
    // "<None>" when there is none. A terminal the platform does not list is listed under its own
    // path when it is `devicePath` or was typed by the user, as long as it is there. The serial
    // driver's ttyS nodes are the exception unless typed: they exist whether or not a UART is
    // behind them, and the platform lists the ones that have one.
    void Fill(const std::string& devicePath);
    // A device the user typed: listed from now on.
    void AddTypedDevice(const std::string& devicePath);
    // The text of the last entry, which lets the user name a device; takes effect at the next Fill.
    void SetOtherDeviceText(const QString& text) { otherDeviceText_ = text; }
    // The index of the device's entry; 0 ("<None>") when it is not listed.
    int FindDevice(const std::string& devicePath) const;
    std::string DeviceAt(int index) const;
    int ComPortAt(int index) const;
    bool IsOtherDevice(int index) const;

    void showPopup() override;

signals:
    // About to drop down; a slot may refill the list first.
    void droppingDown();

private:
    PortSource source_;
    std::vector<qtm::PortEntry> entries_;
    std::vector<std::string> typed_;
    QString otherDeviceText_;
};
