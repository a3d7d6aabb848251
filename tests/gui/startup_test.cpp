// QTMUtil's start: the language of every text, the window, the tree, a configuration file named
// on the command line, and the settings that survive a restart.
#include "app_fixture.h"

#include "base/control_ids.h"
#include "base/string_ids.h"
#include "gui/app/command_ids.h"
#include "gui/app/left_view.h"
#include "gui/app/multi_splitter_view.h"
#include "gui/widgets/control_id.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace controls = qtm::controls;

// Each test function builds its own AppFixture and starts the program through it, so no window,
// document or message carries over from one function, or from one data row, to the next. The data
// functions supply the language-dependent texts, which the checks compare exactly.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs command-line arguments with an LC_ALL value and the four texts expected back.
    // An explicit --lang wins over the locale in both directions. A Polish locale, with or without
    // a region and encoding, selects Polish. A locale with no Polish match, German here, falls
    // back to English.
    void textsComeFromTheChosenLanguage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("firstMenu");
        QTest::addColumn<QString>("channelsItem");
        QTest::addColumn<QString>("welcomeStart");

        // The four texts are in column order: title, first menu, channels item, then the start of
        // the welcome text. The row lambda takes an array of exactly four by reference, so a row
        // with a text missing does not compile.
        const QString english[] = {"Configuration - QTMUtil", "&Configuration", "Measure channels", "QTMUtil 1.7.1.1\nfor"};
        const QString polish[] = {"Konfiguracja - QTMUtil", "&Konfiguracja", QString::fromUtf8("Kanały pomiarowe"),
                                  "QTMUtil 1.7.1.1\ndla"};
        const auto row = [](const char* name, QStringList arguments, QByteArray locale, const QString (&t)[4]) {
            QTest::newRow(name) << arguments << locale << t[0] << t[1] << t[2] << t[3];
        };
        row("--lang en", {"--lang", "en"}, "pl_PL.UTF-8", english);
        row("--lang pl", {"--lang", "pl"}, "C", polish);
        row("Polish locale", {}, "pl_PL.UTF-8", polish);
        row("Polish without region", {}, "pl", polish);
        row("German locale", {}, "de_DE.UTF-8", english);
    }
    void textsComeFromTheChosenLanguage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, locale);
        // LC_ALL is changed only around Start and is restored before QVERIFY. QVERIFY returns from
        // the function on failure, so checking first could leave the locale changed for the rows
        // and tests that follow.
        const QByteArray saved = qgetenv("LC_ALL");
        qputenv("LC_ALL", locale);
        AppFixture fixture;
        const bool started = fixture.Start(arguments);
        qputenv("LC_ALL", saved);
        QVERIFY(started);

        CMainFrame& frame = fixture.Frame();
        QTEST(frame.windowTitle(), "title");
        QTEST(frame.menuBar()->actions().first()->text(), "firstMenu");
        QTEST(frame.Tree().ItemOf(qtm::ids::kNavigationChannels)->text(0), "channelsItem");
        // findChild finds the label by the object name that ControlName gives its id. The welcome
        // text is compared only by its opening, and on a mismatch the whole text goes into the
        // failure message.
        const QString welcome = frame.findChild<QLabel*>(ControlName(controls::kWelcomeDescriptionLabel))->text();
        QFETCH(QString, welcomeStart);
        QVERIFY2(welcome.startsWith(welcomeStart), qPrintable(welcome));
    }

    void opensMaximisedNoSmallerThan1024By768()
    {
        AppFixture fixture;
        QVERIFY(fixture.Start({}));
        CMainFrame& frame = fixture.Frame();
        QVERIFY(frame.isVisible());
        QVERIFY(frame.windowState().testFlag(Qt::WindowMaximized));
        // The minimum is checked as a value here and then by its effect. showNormal has to leave
        // the maximised state before resize can change anything, and the request for 640 x 480
        // must be raised to 1024 x 768.
        QCOMPARE(frame.minimumSize(), QSize(1024, 768));
        frame.showNormal();
        frame.resize(640, 480);
        QVERIFY(frame.width() >= 1024 && frame.height() >= 768);
    }

    void treeHoldsTheFiveItemsWithTheUpperThreeExpanded()
    {
        AppFixture fixture;
        QVERIFY(fixture.Start({"--lang", "en"}));
        CLeftView& tree = fixture.Frame().Tree();
        // The tree has a single root: Configuration, then Communication, then the module with its
        // two pages below it. The welcome page is the one shown after the start.
        QCOMPARE(tree.topLevelItemCount(), 1);
        QTreeWidgetItem* configuration = tree.topLevelItem(0);
        QCOMPARE(configuration->text(0), QStringLiteral("Configuration"));
        QTreeWidgetItem* communication = configuration->child(0);
        QCOMPARE(communication->text(0), QStringLiteral("Communication"));
        QTreeWidgetItem* module = communication->child(0);
        QCOMPARE(module->text(0), QStringLiteral("QTM-502K"));
        QCOMPARE(module->childCount(), 2);
        QCOMPARE(module->child(0)->text(0), QStringLiteral("Measure channels"));
        QCOMPARE(module->child(1)->text(0), QStringLiteral("MODBUS monitoring"));
        QVERIFY(configuration->isExpanded() && communication->isExpanded() && module->isExpanded());
        QCOMPARE(fixture.Frame().Pages().ShownPage(), qtm::PageId::Welcome);
    }

    void treeShowsEveryItemWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("pl") << "pl";
    }
    void treeShowsEveryItemWhole()
    {
        QFETCH(QString, language);
        AppFixture fixture;
        QVERIFY(fixture.Start({"--lang", language}));
        CLeftView& tree = fixture.Frame().Tree();
        // Each item must start and end inside the viewport, judged by its visual rectangle's right
        // edge and by its left edge plus the width its size hint asks for. For example, an item at
        // 40 that needs 200 of a 220 viewport fails, since 240 > 220. The failure text gives these
        // numbers.
        const int viewportWidth = tree.viewport()->width();
        int items = 0;
        // A std::function is used because a lambda cannot name itself. Holding the function lets
        // check recurse into each item's children, depth first, counting each item it visits.
        std::function<void(const QModelIndex&)> check = [&](const QModelIndex& parent) {
            for (int row = 0; row < tree.model()->rowCount(parent); ++row) {
                const QModelIndex index = tree.model()->index(row, 0, parent);
                const QRect shown = tree.visualRect(index);
                const int needed = tree.sizeHintForIndex(index).width();
                const QString what = QStringLiteral("%1 from %2 needs %3 of %4")
                                         .arg(index.data().toString())
                                         .arg(shown.left())
                                         .arg(needed)
                                         .arg(viewportWidth);
                QVERIFY2(shown.right() < viewportWidth && shown.left() + needed <= viewportWidth, qPrintable(what));
                ++items;
                check(index);
            }
        };
        check(QModelIndex());
        // The five are every item at every level: Configuration, Communication, the module and its
        // two pages.
        QCOMPARE(items, 5);
    }

    void toolBarButtonsShowIconsWithTheirTextsAsToolTips_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("toolTips");
        QTest::newRow("en") << "en"
                            << QStringList{"New",   "Open",  "Save",          "Cut", "Copy",
                                           "Paste", "Print", "About QTMUtil", "Help"};
        QTest::newRow("pl") << "pl"
                            << QStringList{"Nowa",  QString::fromUtf8("Otwórz"), "Zapisz", "Wytnij", "Kopiuj",
                                           "Wklej", "Drukuj", "O programie QTMUtil", "Pomoc"};
    }
    void toolBarButtonsShowIconsWithTheirTextsAsToolTips()
    {
        QFETCH(QString, language);
        AppFixture fixture;
        QVERIFY(fixture.Start({"--lang", language}));
        auto* bar = fixture.Frame().findChild<QToolBar*>(ControlName(controls::kMainFrameResource));
        QVERIFY(bar != nullptr);
        QStringList toolTips;
        // Separators are skipped. The other actions' tooltips are gathered in toolbar order, so
        // the comparison checks both the nine texts and their order.
        for (QAction* action : bar->actions()) {
            if (action->isSeparator())
                continue;
            QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
            // widgetForAction gives the button the toolbar made for the action. It must show the
            // icon alone, which leaves its text to the tooltip.
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
            QVERIFY(button != nullptr);
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
            toolTips << action->toolTip();
        }
        QTEST(toolTips, "toolTips");
    }

    void opensTheConfigurationFileOnTheCommandLine()
    {
        AppFixture fixture;
        // QTM_EXAMPLE_UTL expands to a path string. Given as a plain argument after the options,
        // that file is loaded during the start, and its name goes into the title ahead of the
        // program's name.
        QVERIFY(fixture.Start({"--lang", "en", QStringLiteral(QTM_EXAMPLE_UTL)}));
        QVERIFY(fixture.App().Doc().loadedFromFile);
        QCOMPARE(fixture.Frame().windowTitle(), QStringLiteral("plant.utl - QTMUtil"));
        QVERIFY(!fixture.App().Doc().Channel(0).sensorsn.empty());
    }

    void aFileThatCannotBeOpenedEndsTheStart()
    {
        AppFixture fixture;
        // A file that cannot be opened makes Start return false and leaves exactly one message.
        // That message starts with the fixed error line and names the file. rfind from position 0
        // can only match at the start, so it serves as a starts-with test.
        QVERIFY(!fixture.Start({"--lang", "en", "/nonexistent/missing.utl"}));
        const auto texts = fixture.MessageTexts();
        QCOMPARE(texts.size(), std::size_t(1));
        QVERIFY2(texts[0].rfind("Failed to open document.\n", 0) == 0, texts[0].c_str());
        QVERIFY(texts[0].find("missing.utl") != std::string::npos);
    }

    void withoutThePortPresentTheStartWarnsAndOpensNothing()
    {
        AppFixture fixture;
        // Without --simulator the start still succeeds, but it reports the serial port it could
        // not open and leaves the link closed.
        QVERIFY(fixture.Start({"--lang", "en"}));
        const auto texts = fixture.MessageTexts();
        QCOMPARE(texts, std::vector<std::string>{"Unable to open COM port1, error = 2\nTry to select other port."});
        QVERIFY(!fixture.Frame().Link().IsPortOpen());
    }

    void simulatorConnectsToTheVirtualModule()
    {
        AppFixture fixture;
        QVERIFY(fixture.Start({"--lang", "en", "--simulator"}));
        QVERIFY(fixture.Frame().Link().IsPortOpen());
        QVERIFY(fixture.MessageTexts().empty());
        // Stop ends the program so that its settings are written. Only after that does
        // SettingsText hold the saved port.
        fixture.Stop();
        // The virtual module's device lasted one session: the file names the port it named before.
        QVERIFY(fixture.SettingsText().find("comport=1\n") != std::string::npos);
    }

    void recentFilesKeepTheFourLatest()
    {
        AppFixture fixture;
        QVERIFY(fixture.Start({"--lang", "en"}));
        // The recent-files command carries a submenu, which is disabled while the list is empty.
        QMenu* recent = fixture.Frame().Command(cmd::kRecentFiles)->menu();
        QVERIFY(!recent->isEnabled());

        QStringList paths;
        // Copies of one example file, under five distinct names, are opened in turn: one more than
        // the list keeps.
        for (int i = 1; i <= 5; ++i) {
            paths << fixture.ConfigFolder() + QStringLiteral("/module%1.utl").arg(i);
            QVERIFY(QFile::copy(QStringLiteral(QTM_EXAMPLE_UTL), paths.back()));
            QVERIFY(fixture.Frame().OpenDocumentFile(paths.back()));
        }
        QCOMPARE(fixture.Frame().windowTitle(), QStringLiteral("module5.utl - QTMUtil"));
        QVERIFY(recent->isEnabled());
        QCOMPARE(recent->actions().size(), 4);
        // The newest file comes first. With module1 to module5 opened, the menu runs from &1
        // module5 down to &4 module2, and module1 has dropped out.
        QCOMPARE(recent->actions().first()->text(), QStringLiteral("&1 ") + paths[4]);
        QCOMPARE(recent->actions().last()->text(), QStringLiteral("&4 ") + paths[1]);
        fixture.Stop();

        // After the restart the list comes back from the settings. Its second entry is module4,
        // and triggering it opens that file, as the title then shows.
        QVERIFY(fixture.Start({"--lang", "en"}));
        recent = fixture.Frame().Command(cmd::kRecentFiles)->menu();
        QCOMPARE(recent->actions().size(), 4);
        recent->actions().at(1)->trigger();
        QCOMPARE(fixture.Frame().windowTitle(), QStringLiteral("module4.utl - QTMUtil"));
    }

    void aboutBoxShowsTheVersion()
    {
        AppFixture fixture;
        QVERIFY(fixture.Start({"--lang", "en"}));
        QString title;
        QString version;
        bool iconShown = false;
        // The dialog is modal, so trigger does not return until it closes. The zero-delay timer,
        // queued beforehand, runs inside the dialog's own event loop, reads the box and accepts
        // it. If no modal dialog is found, the strings stay empty and the comparisons below fail.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            title = box->windowTitle();
            version = box->findChild<QLabel*>(ControlName(controls::kAboutVersionLabel))->text();
            // The icon label is found by the toolbar resource's id. A null pixmap there means no
            // icon was drawn in the box.
            iconShown = !box->findChild<QLabel*>(ControlName(controls::kMainFrameResource))->pixmap().isNull();
            box->accept();
        });
        fixture.Frame().Command(cmd::kAbout)->trigger();
        QCOMPARE(title, QStringLiteral("About QTMUtil ..."));
        QCOMPARE(version, QStringLiteral("QTMUtil  version 1.7.1.1"));
        // The program's own icon, drawn from its SVG, in the box and on every window.
        QVERIFY(iconShown);
        QVERIFY(!QApplication::windowIcon().pixmap(32, 32).isNull());
    }

    void helpSaysWhereToStart_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << "en"
                            << "Choose \"Communication\" in the tree to pick the module's serial port and the reply "
                               "time-out.\n"
                               "\"QTM-502K\" reads and writes the module's configuration, counters, bus diagnostics "
                               "and firmware;\n"
                               "\"Measure channels\" the channels' sensors and values; \"MODBUS monitoring\" polls the "
                               "module as a Modbus master.\n"
                               "Configurations are kept in .utl files (Configuration menu) and can be printed.";
        QTest::newRow("pl") << "pl"
                            << QString::fromUtf8(
                                   "Wybierz \"Komunikacja\" w drzewie, aby ustawić port szeregowy modułu i czas "
                                   "oczekiwania na odpowiedź.\n"
                                   "\"QTM-502K\" odczytuje i zapisuje konfigurację modułu, liczniki, diagnostykę "
                                   "magistrali i firmware;\n"
                                   "\"Kanały pomiarowe\" czujniki i wartości kanałów; \"Monitorowanie MODBUS\" "
                                   "odpytuje moduł jako master Modbus.\n"
                                   "Konfiguracje zapisuje się w plikach .utl (menu Konfiguracja) i można je "
                                   "wydrukować.");
    }
    void helpSaysWhereToStart()
    {
        QFETCH(QString, language);
        AppFixture fixture;
        QVERIFY(fixture.Start({"--lang", language}));
        QString shown;
        // As in the about box test, the timer reads the message box's text from within the box's
        // event loop and then accepts it. The text is compared whole against the row for the
        // chosen language.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            shown = box->text();
            box->accept();
        });
        QAction* help = fixture.Frame().Command(cmd::kHelpTopics);
        QVERIFY(help != nullptr);
        help->trigger();
        QTEST(shown, "text");
    }

    void settingsSurviveARestart()
    {
        AppFixture fixture;
        // The settings are written before Start so that the program reads them: port 12, a 7000 ms
        // timeout, and com_msg_win=1, which gives a true MessageBoxSwitch.
        fixture.WriteSettings("[serial]\ncomport=12\ntimeout=7000\ncom_msg_win=1\n");
        QVERIFY(fixture.Start({"--lang", "en"}));
        QCOMPARE(fixture.Frame().GetPortNumber(), 12);
        QCOMPARE(fixture.Frame().Link().ReplyTimeout(), 7000u);
        QVERIFY(fixture.Frame().Link().MessageBoxSwitch());
        fixture.Frame().ApplyReplyTimeout(8000);
        fixture.Frame().SetMessageBoxSwitch(false);
        fixture.Stop();

        // On Stop the whole serial section is written back in a fixed key order. The two changed
        // values are included, and the two keys the seed lacked are written as 0.
        QCOMPARE(fixture.SettingsText(),
                 std::string("[serial]\ncomport=12\ntimeout=8000\ncom_msg_win=0\nfast_transfers=0\nscan_interval=0\n"));
        // A second start reads back 8000 and the switched-off messages, so both changes survive
        // the restart.
        QVERIFY(fixture.Start({"--lang", "en"}));
        QCOMPARE(fixture.Frame().Settings().replyTimeout, 8000);
        QVERIFY(!fixture.Frame().Settings().messageBoxSwitch);
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
