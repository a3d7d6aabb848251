// DVDlgCtrl is a shared object linked at load time, and its dynamic symbol table holds its four
// classes and nothing else.
#include "dlgctrl/zr_list.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

const QStringList kClasses{"CZrProgressDlg", "CZrMessageDlg", "CZrMaskedEdit", "CZrList"};

// "CZrList" for "CZrList::SetBkColorEx(QColor const&)" or "vtable for CZrList"; empty otherwise.
QString OwningClass(const QString& symbol)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?:vtable for |typeinfo for |typeinfo name for |non-virtual thunk to )?(CZr\\w+)(?:::|$)"));
    const QRegularExpressionMatch match = pattern.match(symbol);
    return match.hasMatch() && kClasses.contains(match.captured(1)) ? match.captured(1) : QString();
}

}  // namespace

class DvDlgCtrlExportsTest : public QObject {
    Q_OBJECT

private slots:
    void exportsExactlyItsClasses()
    {
        QProcess nm;
        nm.start(QStringLiteral(QTM_NM), {"--dynamic", "--defined-only", "--demangle",
                                          QStringLiteral(DVDLGCTRL_PATH)});
        QVERIFY(nm.waitForFinished());
        QCOMPARE(nm.exitCode(), 0);

        QSet<QString> classesWithVtables;
        int symbols = 0;
        const QStringList lines = QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            // "value type name"; a demangled name may hold blanks.
            const QString symbol = line.section(' ', 2);
            QVERIFY2(!OwningClass(symbol).isEmpty(), qPrintable("exported: " + symbol));
            if (symbol.startsWith("vtable for "))
                classesWithVtables.insert(OwningClass(symbol));
            ++symbols;
        }
        QVERIFY(symbols > 0);
        QCOMPARE(classesWithVtables, QSet<QString>(kClasses.begin(), kClasses.end()));
    }

    void linkedAtLoadTime()
    {
        CZrList list;  // a use, so that the linker keeps the dependency
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(maps.readAll().contains("libDVDlgCtrl.so"));
    }
};

QTEST_MAIN(DvDlgCtrlExportsTest)
#include "dvdlgctrl_exports_test.moc"
