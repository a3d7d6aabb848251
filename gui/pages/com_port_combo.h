// CComPortCombo: the drop-down list of serial ports, "<None>" first, refilled each time it drops
// down so that an adapter plugged in meanwhile shows up. Each entry carries its device.
#pragma once

#include "gui/app/serial_port_source.h"

#include <QComboBox>

#include <string>

class CComPortCombo : public QComboBox {
    Q_OBJECT

public:
    explicit CComPortCombo(PortSource source, QWidget* parent = nullptr);

    // Rebuilds the list from the devices present and selects the entry of `devicePath`, or
    // "<None>" when there is none.
    void Fill(const std::string& devicePath);
    // The index of the device's entry; 0 ("<None>") when it is not listed.
    int FindDevice(const std::string& devicePath) const;
    std::string DeviceAt(int index) const;
    int ComPortAt(int index) const;

    void showPopup() override;

signals:
    // About to drop down; a slot may refill the list first.
    void droppingDown();

private:
    PortSource source_;
};
