// CCommView: the connection page. The user picks the module's serial port (from the list or by
// typing a device's path), which is opened at once, the reply time-out, whether communication
// errors show as message boxes, whether transfers run fast and who switches an RS-485 driver.
#pragma once

#include "app/port_switch.h"
#include "gui/pages/page_view.h"
#include "gui/pages/serial_port_source.h"

#include <string>

class CComPortCombo;
class PageHost;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CCommView : public PageView {
    Q_OBJECT

public:
    CCommView(PageHost& host, PortSource ports, QWidget* parent = nullptr);

    // Fills the controls from the main window, selects its port and opens it.
    void OnInitialUpdate();
    int PagePort() const { return pagePort_.number; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnPortChosen(int index);
    // A device path the user types, checked to be a terminal; empty when cancelled or refused.
    std::string AskForDevice();
    void OnTimeoutEdited();
    // Makes the port the page's and selects it in the list.
    void ShowPort(const qtm::PagePort& port);

    PageHost& host_;
    QGroupBox* group_;
    QLabel* portLabel_;
    CComPortCombo* ports_;
    QLabel* timeoutLabel_;
    QLineEdit* timeout_;
    QCheckBox* messageSwitch_;
    QCheckBox* fastTransfers_;
    QLabel* rs485Label_;
    QComboBox* rs485_;
    QPushButton* diagnose_;
    qtm::PagePort pagePort_;
};
