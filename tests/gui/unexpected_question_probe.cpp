// Not a test by itself: widget tests in which a question comes that nobody scripted, run one at a
// time by question_failures_test, which checks that QtTest counts each as failed.
#include "app_fixture.h"
#include "control_lookup.h"

#include "base/control_ids.h"
#include "base/string_ids.h"
#include "gui/app/left_view.h"
#include "gui/app/multi_splitter_view.h"
#include "gui/pages/page_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <thread>

namespace controls = qtm::controls;

class UnexpectedQuestionProbe : public QObject {
    Q_OBJECT

private:
    // The program's own question: saving the configuration asks first.
    static void SaveTheConfiguration(AppFixture& fixture)
    {
        CMainFrame& frame = fixture.Frame();
        frame.Link().SetPreReadPause(std::chrono::milliseconds(0));
        frame.Tree().setCurrentItem(frame.Tree().ItemOf(qtm::ids::kNavigationModule));
        QApplication::processEvents();
        QWidget& page = *frame.Pages().View(qtm::PageId::Module);
        FindControl<QAbstractButton>(page, controls::kReadConfigButton)->click();
        FindControl<QAbstractButton>(page, controls::kSaveConfigButton)->click();
    }

    static qtm::Message Question() { return {"Go on?", "Probe", qtm::MessageIcon::Question, false}; }

private slots:
    void theProgramAsksWhatTheTestDidNotScript()
    {
        AppFixture fixture;
        QVERIFY(fixture.StartWithModule({"--lang", "en"}));
        SaveTheConfiguration(fixture);
    }

    void theProgramAsksWhatTheTestScripted()
    {
        AppFixture fixture;
        QVERIFY(fixture.StartWithModule({"--lang", "en"}));
        fixture.Prompts().AnswerNext(true);
        SaveTheConfiguration(fixture);
    }

    // Told when the fixture ends, the GUI thread having handled no event since.
    void aWorkerAsksWhatTheTestDidNotScript()
    {
        AppFixture fixture;
        std::thread worker([&] { fixture.Prompts().AskYesNo(Question()); });
        worker.join();
    }

    // Told as soon as the GUI thread handles events, in the test function that is running.
    void aWorkerAsksWhileTheTestWaits()
    {
        AppFixture fixture;
        std::thread worker([&] { fixture.Prompts().AskYesNo(Question()); });
        worker.join();
        QTest::qWait(10);
        if (!QTest::currentTestFailed())
            QFAIL("the question had not failed the test by the end of the wait");
    }
};

QTEST_MAIN(UnexpectedQuestionProbe)
#include "unexpected_question_probe.moc"
