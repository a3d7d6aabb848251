/*
 * Turns the command line into Options and starts the program from them. AnswerAtOnce answers help
 * and version before any application object exists, and ParseCommandLine checks the options
 * against each other. InitInstance then builds the document and main frame and sends trace
 * failures and the diagnose button to that frame. It starts the virtual module or names the
 * session port, and opens the file before it shows the window. The help text and the parse both
 * come from Describe, so they list the same options.
 */
#include "gui/app/qtm_util_app.h"

#include "app/app_settings.h"
#include "app/language.h"
#include "base/string_ids.h"
#include "base/text_format.h"
#include "base/version.h"
#include "gui/app/gui_prompts.h"
#include "gui/app/main_frame.h"
#include "link/file_trace.h"
#include "link/network_port_name.h"
#include "model/qtm_util_doc.h"

#include <QCommandLineParser>
#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QStatusBar>

#include <iostream>

namespace {

// isSet and value look an option up by its names, so a freshly built ParserOptions matches the
// options that Describe registered from another instance.
struct ParserOptions {
    QCommandLineOption simulator{QStringLiteral("simulator"), QStringLiteral("Start a virtual QTM-502K and connect to it.")};
    QCommandLineOption port{QStringLiteral("port"),
                            QStringLiteral("Use this serial device for the session, e.g. /dev/ttyUSB0 or a link in "
                                           "/dev/serial/by-id/, or on the network tcp://HOST:PORT or rfc2217://HOST:PORT (a "
                                           "serial device server) or modbus-tcp://HOST:PORT (a Modbus TCP gateway, "
                                           "Modbus page only); the settings keep their port."),
                            QStringLiteral("device")};
    QCommandLineOption language{QStringLiteral("lang"), QStringLiteral("Language of the texts: en or pl."),
                                QStringLiteral("en|pl")};
};

// The program's command line, described once for the help and the parse.
void Describe(QCommandLineParser& parser, const ParserOptions& options)
{
    parser.setApplicationDescription(QStringLiteral("QTMUtil: configures, tests and monitors QTM-502K modules."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A configuration file (.utl) to open."),
                                 QStringLiteral("[file.utl]"));
    parser.addOption(options.simulator);
    parser.addOption(options.port);
    parser.addOption(options.language);
}

}  // namespace

std::optional<int> CQtmUtilApp::AnswerAtOnce(const QStringList& arguments)
{
    // The first argument is the program itself, so only the rest is searched, and only for exact
    // matches. A version flag anywhere wins over help, and combined short flags fall through to
    // the full parse.
    const QStringList given = arguments.mid(1);
    if (given.contains(QStringLiteral("--version")) || given.contains(QStringLiteral("-v"))) {
        std::cout << "QTMUtil " << qtm::kVersion << '\n';
        return 0;
    }
    if (given.contains(QStringLiteral("--help")) || given.contains(QStringLiteral("-h")) ||
        given.contains(QStringLiteral("-?"))) {
        QCommandLineParser parser;
        const ParserOptions options;
        Describe(parser, options);
        // Without an application object Qt cannot name the program in the usage line.
        std::cout << parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("QTMUtil")).toStdString();
        return 0;
    }
    return std::nullopt;
}

std::optional<CQtmUtilApp::Options> CQtmUtilApp::ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    const ParserOptions described;
    Describe(parser, described);
    // Unknown options and options missing their value fail here, with Qt's own message.
    if (!parser.parse(arguments)) {
        std::cerr << parser.errorText().toStdString() << '\n';
        return std::nullopt;
    }
    Options options;
    options.simulator = parser.isSet(described.simulator);
    options.port = parser.value(described.port);
    // The check uses isSet rather than an empty value, so --simulator is refused next to --port
    // even when the device given is empty.
    if (options.simulator && parser.isSet(described.port)) {
        std::cerr << "--port and --simulator each name the port: give one of them\n";
        return std::nullopt;
    }
    if (parser.isSet(described.language)) {
        options.language = qtm::ParseLanguage(parser.value(described.language).toStdString());
        if (!options.language) {
            std::cerr << "--lang takes en or pl\n";
            return std::nullopt;
        }
    }
    // An empty or plain device path is not a network name and passes. Only a network name that
    // does not parse is refused, with its message in the chosen language or else the user's.
    const std::string port = options.port.toStdString();
    qtm::NetworkNameError badName{};
    if (qtm::IsNetworkPortName(port) && !qtm::ParseNetworkPortName(port, &badName)) {
        const qtm::StringTable& strings = qtm::StringTable::BuiltIn(options.language.value_or(qtm::UserLanguage()));
        std::cerr << qtm::NetworkNameErrorText(strings, port, badName) << '\n';
        return std::nullopt;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::cerr << "one configuration file at most\n";
        return std::nullopt;
    }
    if (!files.isEmpty())
        options.file = files.first();
    return options;
}

// ownPrompts_ is declared first and so initialised first, which lets prompts_ point at the owned
// message boxes when no prompts are passed in.
CQtmUtilApp::CQtmUtilApp(SessionModuleStarter startSimulator, qtm::IPrompts* prompts, PortSource ports)
    : ownPrompts_(prompts == nullptr ? std::make_unique<GuiPrompts>() : nullptr),
      prompts_(prompts == nullptr ? ownPrompts_.get() : prompts),
      ports_(std::move(ports)),
      startSimulator_(std::move(startSimulator))
{
}

CQtmUtilApp::~CQtmUtilApp() = default;

// Windows' start also initialised sockets and ActiveX hosting; nothing here needs either.
bool CQtmUtilApp::InitInstance(const Options& options)
{
    // A --lang choice overrides the user's language for the whole session.
    language_ = options.language.value_or(qtm::UserLanguage());
    const qtm::StringTable& strings = qtm::StringTable::BuiltIn(language_);

    QApplication::setWindowIcon(QIcon(QStringLiteral(":/qtmutil.svg")));
    doc_ = std::make_unique<qtm::CQtmUtilDoc>(prompts_);
    frame_ = std::make_unique<CMainFrame>(
        FrameServices{strings, language_, *doc_, *prompts_, qtm::ApplicationDataFolder(), ports_});
    CMainFrame* frame = frame_.get();
    // The diagnose button is offered only with the app's own message boxes, never with prompts
    // passed in.
    if (ownPrompts_)
        ownPrompts_->OfferDiagnosis(QString::fromStdString(strings.Text(qtm::ids::kDiagnoseButton)),
                                    [frame] { frame->DiagnosePort(); });
    const std::string caption = strings.Text(qtm::ids::kCaptionProgram);
    // The trace is written on the thread of each exchange: its failure reaches the window queued.
    auto traceFailed = [frame](const std::string& text) {
        // The queued call runs the status bar update on the frame's thread, whatever thread the
        // failing exchange ran on.
        QMetaObject::invokeMethod(
            frame, [frame, message = QString::fromStdString(text)] { frame->statusBar()->showMessage(message); },
            Qt::QueuedConnection);
    };
    // A trace that cannot start is reported, but the start goes on.
    if (const std::string error = qtm::TraceFromEnvironment(frame_->Link(), strings, traceFailed); !error.empty())
        prompts_->ShowMessage({error, caption, qtm::MessageIcon::Error, false});

    if (options.simulator) {
        // The error starts as the not-built-in text, so the message still has a reason when there
        // is no starter at all.
        std::string error = strings.Text(qtm::ids::kVirtualModuleNotBuiltIn);
        if (startSimulator_)
            simulator_ = startSimulator_(&error);
        if (!simulator_) {
            prompts_->ShowMessage({qtm::FormatText(strings.Text(qtm::ids::kVirtualModuleCannotStart), {error}), caption,
                                   qtm::MessageIcon::Error, false});
            // Returning false makes main end the program with status 1.
            return false;
        }
        // The virtual module is offered under a fixed name and description, with the device path
        // the module reports.
        frame_->UseSessionPort({"ttyQTM-502K", "Virtual QTM-502K", simulator_->DevicePath()});
    } else if (!options.port.isEmpty()) {
        frame_->UseSessionPort(options.port.toStdString());
    }

    // A file that fails to open ends the start before the window is ever shown.
    if (!options.file.isEmpty() && !frame_->OpenDocumentFile(options.file))
        return false;
    // The window is shown maximised and repainted at once, without waiting for the event loop.
    frame_->InitialUpdate();
    frame_->showMaximized();
    frame_->repaint();
    return true;
}
