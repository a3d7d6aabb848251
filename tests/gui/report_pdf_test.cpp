// The configuration report drawn by the print commands, written to a PDF and read back with
// pdftotext: the expected lines on the expected pages.
#include "gui/app/report_printer.h"
#include "model/qtm_util_doc.h"
#include "test_files.h"

#include <QPrinter>
#include <QProcess>
#include <QTest>

namespace {

// The text of one page, or nothing past the last page.
std::optional<QString> PageText(const QString& pdf, int page)
{
    QProcess tool;
    // The first and last page are the same, so only that page is extracted. -layout keeps the
    // columns apart, and "-" sends the text to standard output.
    tool.start(QStringLiteral(QTM_PDFTOTEXT),
               {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    // A failed run or a non-zero exit gives nullopt.
    if (!tool.waitForFinished() || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Reads the page count from pdfinfo's "Pages:" line. For "Pages:          2", mid(6) and trimmed
// leave "2", which gives 2; with no such line the result is -1.
int PageCount(const QString& pdf)
{
    QProcess tool;
    tool.start(QStringLiteral(QTM_PDFINFO), {pdf});
    tool.waitForFinished();
    for (const QString& line : QString::fromUtf8(tool.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

QString Print(const qtm::CQtmUtilDoc& doc, qtm::Language language, const QString& folder)
{
    const QString path = folder + "/report.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // "plant.utl" is passed as the document name, and the first page's check looks for it in the
    // printed header.
    PrintReport(printer, doc, qtm::StringTable::BuiltIn(language), "plant.utl");
    return path;
}

}  // namespace

class ReportPdfTest : public QObject {
    Q_OBJECT

private slots:
    void printsTheGeneralPartThenTheChannels()
    {
        qtm::CQtmUtilDoc doc;
        std::string error;
        // Opening the example file fills error when it fails, and QVERIFY2 prints it.
        QVERIFY2(doc.OnOpenDocument(QTM_EXAMPLE_UTL, qtm::StringTable::BuiltIn(qtm::Language::English), &error),
                 error.c_str());
        const qtm::test::TempFolder folder("qtm-report");
        const QString pdf = Print(doc, qtm::Language::English, QString::fromStdString(folder.Path()));

        // The general part fills page 1 and the channels start on page 2. The next checks also
        // make sure neither part spills onto the other page.
        QCOMPARE(PageCount(pdf), 2);
        const QString first = *PageText(pdf, 1);
        // "Strona" is checked in this English run too, so the page footer uses that word whatever
        // the language.
        for (const char* line : {"< QTMUtil >", "plant.utl", "MODULE SPECIFICATION", "RS485 BUS CONFIGURATION",
                                 "Module address : ", "1-WIRE BUS CONFIGURATION", "DAL-VEN sp.j.", "Strona 1"})
            QVERIFY2(first.contains(QString::fromUtf8(line)), line);
        QVERIFY(!first.contains("CONFIGURATION OF CHANNEL PARAMETERS"));
        QVERIFY(!first.contains(QStringLiteral("e1\n")));

        const QString second = *PageText(pdf, 2);
        for (const char* line : {"< QTMUtil >", "CONFIGURATION OF CHANNEL PARAMETERS", "0. Sensor SN : ",
                                 "Location of install : ", "Channel ENABLE : ", "Strona 2"})
            QVERIFY2(second.contains(QString::fromUtf8(line)), line);
        QVERIFY(!second.contains("MODULE SPECIFICATION"));
    }

    void aDocumentWithoutSensorsPrintsOnlyTheHeadingOnPageTwo()
    {
        // A default-constructed document has no sensors loaded. Page two should then carry the
        // Polish channel heading but no sensor serial-number label.
        qtm::CQtmUtilDoc doc;
        const qtm::test::TempFolder folder("qtm-report");
        const QString pdf = Print(doc, qtm::Language::Polish, QString::fromStdString(folder.Path()));

        QCOMPARE(PageCount(pdf), 2);
        const QString second = *PageText(pdf, 2);
        QVERIFY(second.contains(QString::fromUtf8("KONFIGURACJA PARAMETRÓW KANAŁÓW")));
        QVERIFY(!second.contains(QString::fromUtf8("Nr ser. czujnika")));
        QVERIFY(second.contains("Strona 2"));
    }
};

QTEST_MAIN(ReportPdfTest)
#include "report_pdf_test.moc"
