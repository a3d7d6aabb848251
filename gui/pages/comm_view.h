// CCommView: the connection page. The user picks the module's serial port, which is opened at
// once, the reply time-out and whether communication errors show as message boxes.
#pragma once

#include "gui/app/serial_port_source.h"
#include "gui/pages/page_view.h"

#include <string>

class CComPortCombo;
class CMainFrame;
class QCheckBox;
class QLineEdit;

class CCommView : public CPageView {
    Q_OBJECT

public:
    CCommView(CMainFrame& frame, PortSource ports, QWidget* parent = nullptr);

    // Fills the controls from the main window, selects its port and opens it.
    void OnInitialUpdate();
    int PagePort() const { return pagePort_; }

    static constexpr int kMinTimeout = 5000;
    static constexpr int kMaxTimeout = 999999;

private:
    void OnPortChosen(int index);
    void OnTimeoutEdited();
    void Warn(int textId, int port, int code);
    // Makes the port the page's and the main window's.
    void UsePort(int number, const std::string& device);

    CMainFrame& frame_;
    CComPortCombo* ports_;
    QLineEdit* timeout_;
    QCheckBox* messageSwitch_;
    int pagePort_ = 0;
    std::string pageDevice_;
};
