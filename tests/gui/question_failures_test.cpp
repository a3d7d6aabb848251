// A question that a widget test did not script fails that test, whether the program asks it on
// the GUI thread or a worker asks it: the probe's test functions run one at a time, and QtTest's
// own verdict on each is read from its output.
#include <QProcess>
#include <QTest>

class QuestionFailuresTest : public QObject {
    Q_OBJECT

private slots:
    void eachProbeGetsItsVerdict_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("failure");  // empty: the function passes
        const QString unexpected = QStringLiteral("unexpected question: ");
        QTest::newRow("the program, not scripted")
            << QStringLiteral("theProgramAsksWhatTheTestDidNotScript")
            << unexpected + QStringLiteral("Do you wish to save configuration to the module?");
        QTest::newRow("the program, scripted") << QStringLiteral("theProgramAsksWhatTheTestScripted") << QString();
        QTest::newRow("a worker, told at the end")
            << QStringLiteral("aWorkerAsksWhatTheTestDidNotScript") << unexpected + QStringLiteral("Go on?");
        QTest::newRow("a worker, told while the test waits")
            << QStringLiteral("aWorkerAsksWhileTheTestWaits") << unexpected + QStringLiteral("Go on?");
    }

    void eachProbeGetsItsVerdict()
    {
        QFETCH(QString, function);
        QFETCH(QString, failure);
        QProcess probe;
        probe.start(QStringLiteral(QTM_QUESTION_PROBE), {function});
        QVERIFY(probe.waitForFinished(60000));
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        const QString verdict = QStringLiteral("UnexpectedQuestionProbe::") + function + QStringLiteral("()");
        if (failure.isEmpty()) {
            QCOMPARE(probe.exitCode(), 0);
            QVERIFY2(out.contains(QStringLiteral("PASS   : ") + verdict), qPrintable(out));
        } else {
            QCOMPARE(probe.exitCode(), 1);  // QtTest's count of failed functions
            QVERIFY2(out.contains(QStringLiteral("FAIL!  : ") + verdict + QLatin1Char(' ') + failure), qPrintable(out));
        }
    }
};

QTEST_MAIN(QuestionFailuresTest)
#include "question_failures_test.moc"
