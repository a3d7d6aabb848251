/*
 * Builds the main window around the service link to the module and the program settings, and
 * serves as the PageHost through which the pages reach both. The constructor reads the settings
 * and hands them to the link, then creates the menus, the DocumentFiles object and the pages, in
 * that order because each needs what came before. Setters that change the link also update
 * settings_, which closeEvent writes back before asking about unsaved changes. Choices in the tree
 * go through qtm::Navigate to pick the page shown, and document changes refresh the title and
 * every page.
 */
#include "gui/app/main_frame.h"

#include "base/control_ids.h"
#include "base/string_ids.h"
#include "base/text_format.h"
#include "gui/app/about_dialog.h"
#include "gui/app/command_ids.h"
#include "gui/app/document_files.h"
#include "gui/app/left_view.h"
#include "gui/app/main_menu.h"
#include "gui/app/multi_splitter_view.h"
#include "gui/app/painting_wait.h"
#include "gui/app/report_printer.h"
#include "gui/pages/channels/v502k_in_view.h"
#include "gui/pages/comm_view.h"
#include "gui/pages/config/v502k_view.h"
#include "gui/pages/port_diagnosis_dialog.h"
#include "gui/pages/modbus/v502k_mb_view.h"
#include "gui/pages/welcome_view.h"
#include "gui/widgets/control_id.h"
#include "gui/widgets/lock_indicators.h"
#include "link/port_names.h"
#include "model/qtm_util_doc.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWhatsThis>

namespace {

constexpr int kStatusPollMs = 500;

}  // namespace

CMainFrame::CMainFrame(FrameServices services)
    : services_(std::move(services)),
      link_(services_.prompts, services_.strings)
{
    setMinimumSize(1024, 768);
    CreateBars();

    // savedSettings_ keeps the values as read, so closeEvent can restore the port that a
    // session-only device replaced.
    settings_ = savedSettings_ = qtm::ReadAppSettings(services_.applicationData, services_.strings, services_.prompts);
    link_.SetPort(settings_.comPort, settings_.devicePath);
    // A negative timeout is clamped to 0 before the cast, so it cannot wrap to a huge unsigned
    // value.
    link_.SetReplyTimeout(static_cast<std::uint32_t>(std::max(0, settings_.replyTimeout)));
    link_.SetMessageBoxSwitch(settings_.messageBoxSwitch);
    link_.SetFastTransfers(settings_.fastTransfers);
    link_.SetEchoMode(settings_.echoMode);
    link_.SetRs485Mode(settings_.rs485Mode);
    services_.doc.codePage = settings_.codePage;
    // A reply may take seconds to come or to time out; the window keeps painting meanwhile.
    link_.SetWaitHook(KeepPainting);

    // CreateBars must run first, because the recent-files submenu it creates is what DocumentFiles
    // fills.
    files_ = new DocumentFiles(*this, services_.doc, services_.strings, services_.prompts,
                               *commands_.value(cmd::kRecentFiles)->menu());
    connect(files_, &DocumentFiles::changed, this, [this] {
        UpdateTitle();
        UpdateAllViews();
    });
    CreatePages();
    ConnectCommands();
    // Needs files_ for the document's name, so it comes after it.
    UpdateTitle();
}

qtm::OperationContext CMainFrame::Operation()
{
    // Each call builds a fresh context from references to the frame's own link, document, strings,
    // prompts and progress.
    return {link_, services_.doc, services_.strings, services_.prompts, progress_, PaintingPause};
}

CMainFrame::~CMainFrame()
{
    // The pages go while this window is still whole, and hidden: an edit that loses the focus as
    // the widgets go away must neither store into a half-destroyed window nor ask anything.
    hide();
    delete takeCentralWidget();
    // The link shuts down only after the pages that use it are gone.
    link_.Shutdown();
}

void CMainFrame::InitialUpdate()
{
    // The tree must be filled before FittingWidth can measure it.
    tree_->OnInitialUpdate();
    // The tree keeps its width when the window grows; the page takes the rest.
    const int treeWidth = tree_->FittingWidth();
    // For example, a 1024-pixel window and a 180-pixel tree give sizes of 180 and 844.
    splitter_->setSizes({treeWidth, width() - treeWidth});
    connection_->OnInitialUpdate();
    module_->OnInitialUpdate();
    channels_->OnInitialUpdate();
    modbus_->OnInitialUpdate();
}

int CMainFrame::SetPort(int number, const std::string& devicePath)
{
    // The stored number is the one the link reports, which may differ from the one asked for.
    settings_.comPort = link_.SetPort(number, devicePath);
    settings_.devicePath = devicePath;
    return settings_.comPort;
}

std::string CMainFrame::PortDevice() const
{
    // With no port there is no device name, whatever the link still holds.
    return settings_.comPort == 0 ? std::string() : link_.DeviceName();
}

void CMainFrame::ApplyReplyTimeout(int milliseconds)
{
    link_.ApplyReplyTimeout(static_cast<std::uint32_t>(milliseconds));
    // Also kept in settings_, so closeEvent writes the value the link uses.
    settings_.replyTimeout = milliseconds;
}

void CMainFrame::SetMessageBoxSwitch(bool on)
{
    link_.SetMessageBoxSwitch(on);
    settings_.messageBoxSwitch = on;
}

void CMainFrame::SetFastTransfers(bool on)
{
    link_.SetFastTransfers(on);
    settings_.fastTransfers = on;
}

void CMainFrame::SetRs485Mode(qtm::Rs485Mode mode)
{
    link_.SetRs485Mode(mode);
    settings_.rs485Mode = mode;
}

void CMainFrame::DiagnosePort()
{
    PortDiagnosisDialog(*this, this).exec();
}

void CMainFrame::UseSessionPort(const std::string& devicePath)
{
    sessionDevice_ = devicePath;
    const int number = qtm::ComPortNumberOfDevice(devicePath);
    // A device path with no COM number gives 0 or less, and number 1 is passed with that path
    // instead.
    SetPort(number > 0 ? number : 1, devicePath);
}

void CMainFrame::UseSessionPort(const qtm::PortDevice& device)
{
    // Replaces any earlier session device, so ListPorts offers at most one extra entry.
    sessionPorts_ = {device};
    UseSessionPort(device.devicePath);
}

std::vector<qtm::PortDevice> CMainFrame::ListPorts() const
{
    // Without a port source only the session devices are listed, and they come after the ones
    // present.
    std::vector<qtm::PortDevice> devices = services_.ports ? services_.ports() : std::vector<qtm::PortDevice>{};
    devices.insert(devices.end(), sessionPorts_.begin(), sessionPorts_.end());
    return devices;
}

void CMainFrame::CreateBars()
{
    commands_ = BuildMainMenu(*menuBar(), services_.language, this);
    AddAcceleratorCommands(commands_, services_.language, *this);

    auto* toolBar = addToolBar(QStringLiteral("QTMUtil"));
    WithId(toolBar, qtm::controls::kMainFrameResource);
    toolBar->setMovable(false);
    FillToolBar(*toolBar, commands_);

    // The message pane shows what the link last reported when message boxes are off.
    auto* poll = new QTimer(this);
    // Polled every half second: the link's status text is copied in, but empty text and text
    // already shown are skipped, so an empty status leaves the last message standing.
    connect(poll, &QTimer::timeout, this, [this] {
        const QString text = QString::fromStdString(link_.StatusText());
        if (!text.isEmpty() && text != statusBar()->currentMessage())
            statusBar()->showMessage(text);
    });
    poll->start(kStatusPollMs);
    WithId(statusBar(), cmd::kViewStatusBar);
    const auto text = [this](int id) { return QString::fromStdString(services_.strings.Text(id)); };
    new LockIndicators(*statusBar(),
                       {text(qtm::ids::kIndicatorCaps), text(qtm::ids::kIndicatorNum),
                        text(qtm::ids::kIndicatorScroll)},
                       {qtm::controls::kCapsLockIndicator, qtm::controls::kNumLockIndicator,
                        qtm::controls::kScrollLockIndicator});

    QAction* toolBarToggle = commands_.value(cmd::kViewToolbar);
    // Both bars start visible, so their toggles start checked; unchecking one hides its bar.
    toolBarToggle->setCheckable(true);
    toolBarToggle->setChecked(true);
    connect(toolBarToggle, &QAction::toggled, toolBar, &QToolBar::setVisible);
    QAction* statusToggle = commands_.value(cmd::kViewStatusBar);
    statusToggle->setCheckable(true);
    statusToggle->setChecked(true);
    connect(statusToggle, &QAction::toggled, statusBar(), &QStatusBar::setVisible);
}

void CMainFrame::CreatePages()
{
    splitter_ = new QSplitter(this);
    tree_ = new CLeftView(services_.strings, splitter_);
    pages_ = new CMultiSplitterView(splitter_);

    // The connection page lists ports through ListPorts, so it sees session devices too.
    connection_ = new CCommView(*this, [this] { return ListPorts(); });
    pages_->AddView(qtm::PageId::Welcome, new CQtmUtilView(services_.strings), true);
    pages_->AddView(qtm::PageId::Connection, connection_, false);
    module_ = new CV502KView(*this);
    pages_->AddView(qtm::PageId::Module, module_, false);
    channels_ = new CV502KInView(*this);
    pages_->AddView(qtm::PageId::Channels, channels_, false);
    modbus_ = new CV502KMBView(*this);
    pages_->AddView(qtm::PageId::Modbus, modbus_, false);

    splitter_->addWidget(tree_);
    splitter_->addWidget(pages_);
    // Only the page pane stretches, which keeps the tree at the width set in InitialUpdate.
    splitter_->setStretchFactor(1, 1);
    setCentralWidget(splitter_);

    connect(tree_, &CLeftView::itemChosen, this, &CMainFrame::Navigate);
}

void CMainFrame::ConnectCommands()
{
    // commands_ holds every menu and accelerator action by id, so each command is wired here in
    // one place.
    const auto on = [this](int command, auto handler) {
        connect(commands_.value(command), &QAction::triggered, this, handler);
    };
    on(cmd::kFileNew, [this] { files_->New(); });
    on(cmd::kFileOpen, [this] { files_->Open(); });
    on(cmd::kFileSave, [this] { files_->Save(); });
    on(cmd::kFileSaveAs, [this] { files_->SaveAs(); });
    on(cmd::kFilePrint, [this] { OnFilePrint(); });
    on(cmd::kFilePrintPreview, [this] { OnFilePrintPreview(); });
    on(cmd::kFilePrintSetup, [this] { OnFilePrintSetup(); });
    on(cmd::kExit, [this] { close(); });
    on(cmd::kEditUndo, [this] { OnEditCommand("undo"); });
    on(cmd::kEditCut, [this] { OnEditCommand("cut"); });
    on(cmd::kEditCopy, [this] { OnEditCommand("copy"); });
    on(cmd::kEditPaste, [this] { OnEditCommand("paste"); });
    on(cmd::kAbout, [this] { CAboutDlg(services_.strings, this).exec(); });
    on(cmd::kHelpTopics, [this] { OnHelp(); });
    // F1 and Help Topics both show the same help box.
    on(cmd::kHelp, [this] { OnHelp(); });
    on(cmd::kContextHelp, [] { QWhatsThis::enterWhatsThisMode(); });
    // With two panes the next pane is also the previous one.
    const auto otherPane = [this] { (tree_->hasFocus() ? static_cast<QWidget*>(pages_) : tree_)->setFocus(); };
    on(cmd::kNextPane, otherPane);
    on(cmd::kPreviousPane, otherPane);
    // Mailing a file needs a mail client the desktop may not have; the command stays grayed.
    commands_.value(cmd::kFileSend)->setEnabled(false);
}

void CMainFrame::Navigate(const QString& itemText)
{
    const auto step = qtm::Navigate(itemText.toStdString(), services_.strings, services_.doc, services_.prompts);
    // An item that leads nowhere leaves the page and the views as they are.
    if (!step)
        return;
    pages_->ShowView(step->page);
    if (step->updateAllViews)
        UpdateAllViews();
}

void CMainFrame::UpdateAllViews()
{
    // Every page refreshes from the document before allViewsUpdated tells the rest.
    for (PageView* page : pages_->Views())
        page->OnUpdate();
    emit allViewsUpdated();
}

QString CMainFrame::ApplicationTitle() const
{
    return DocumentString(services_.strings, DocumentText::ApplicationTitle);
}

void CMainFrame::UpdateTitle()
{
    // The document's name comes first, then the application title, joined by a spaced dash.
    setWindowTitle(files_->Title() + QStringLiteral(" - ") + ApplicationTitle());
}

bool CMainFrame::OpenDocumentFile(const QString& path)
{
    return files_->OpenFile(path);
}

void CMainFrame::BeforeDocumentReplaced(QObject* receiver, std::function<void()> action)
{
    // The receiver is the connection's context: when it is destroyed, Qt drops the connection, so
    // the action never runs on a destroyed page.
    connect(files_, &DocumentFiles::aboutToBeReplaced, receiver, std::move(action));
}

void CMainFrame::ShowStatus(const QString& text)
{
    // With no timeout the text stays until replaced, which the status poll does when the link
    // reports something new.
    statusBar()->showMessage(text);
}

void CMainFrame::AddStatusWidget(QWidget* widget)
{
    statusBar()->addPermanentWidget(widget);
}

void CMainFrame::AddDock(QDockWidget* dock)
{
    addDockWidget(Qt::BottomDockWidgetArea, dock);
}

void CMainFrame::BringToFront()
{
    raise();
    activateWindow();
}

void CMainFrame::OnFilePrint()
{
    QPrintDialog dialog(&printer_, this);
    // printer_ outlives the dialog, so choices made in Print Setup carry over to printing and
    // preview.
    if (dialog.exec() == QDialog::Accepted)
        PrintReport(printer_, services_.doc, services_.strings, files_->Title().toStdString());
}

void CMainFrame::OnFilePrintPreview()
{
    QPrintPreviewDialog preview(&printer_, this);
    // Qt may request the pages again, for example after a page setup change inside the preview,
    // and each request redraws the whole report.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
        PrintReport(*printer, services_.doc, services_.strings, files_->Title().toStdString());
    });
    preview.exec();
}

void CMainFrame::OnFilePrintSetup()
{
    QPageSetupDialog(&printer_, this).exec();
}

// The edit commands act on the edit control that has the focus.
void CMainFrame::OnEditCommand(const char* slot)
{
    QWidget* focus = QApplication::focusWidget();
    // Only a widget with a slot of that name and no arguments is called. "copy" looks for copy(),
    // which a line edit has; any other focus widget ignores the command.
    if (focus != nullptr && focus->metaObject()->indexOfMethod(QByteArray(slot) + "()") >= 0)
        QMetaObject::invokeMethod(focus, slot);
}

void CMainFrame::OnHelp()
{
    QMessageBox::information(this, ApplicationTitle(),
                             QString::fromStdString(services_.strings.Text(qtm::ids::kHelpText)));
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The virtual module's device lasts one session: the file keeps the port it named.
    qtm::AppSettings settings = settings_;
    // This applies only while the session device is still the port in use; a port the user has
    // chosen since is written as it is.
    if (!sessionDevice_.empty() && settings.devicePath == sessionDevice_) {
        settings.comPort = savedSettings_.comPort;
        settings.devicePath = savedSettings_.devicePath;
    }
    // Settings are written before the document question, so they are saved even when the user then
    // cancels the close.
    qtm::WriteAppSettings(services_.applicationData, settings, services_.strings, services_.prompts);
    if (!files_->SaveModified()) {
        // Cancelling keeps the window open and the document unchanged.
        event->ignore();
        return;
    }
    event->accept();
}
