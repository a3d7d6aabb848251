/*
 * Runs the document's file commands for a window. New, Open, Save and Save As ask to save unsaved
 * changes where needed, call the document's open or save, track the current path and keep the
 * recent-files menu in step. Each document change emits changed, and aboutToBeReplaced comes
 * before a new or opened document. The filter, extension, default name and application title are
 * lines of one template string from the string table.
 */
#include "gui/app/document_files.h"

#include "base/prompts.h"
#include "base/string_ids.h"
#include "base/string_table.h"
#include "base/text_format.h"
#include "model/qtm_util_doc.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

QString DocumentString(const qtm::StringTable& strings, DocumentText field)
{
    // The enum value is the line index, and section picks out that single line of the template
    // string.
    const int line = static_cast<int>(field);
    return QString::fromStdString(strings.Text(qtm::ids::kDocumentTemplate)).section(QLatin1Char('\n'), line, line);
}

DocumentFiles::DocumentFiles(QWidget& window, qtm::CQtmUtilDoc& doc, const qtm::StringTable& strings,
                             qtm::IPrompts& prompts, QMenu& recentMenu)
    : QObject(&window), window_(window), doc_(doc), strings_(strings), prompts_(prompts), recentMenu_(recentMenu)
{
    UpdateRecentMenu();
}

QString DocumentFiles::Title() const
{
    // An unsaved document shows the template's new-document name; a saved one shows only its file
    // name.
    return path_.isEmpty() ? DocumentString(strings_, DocumentText::NewName) : QFileInfo(path_).fileName();
}

void DocumentFiles::New()
{
    // Cancel in the save prompt, or a failed save, leaves the current document untouched.
    if (!SaveModified())
        return;
    emit aboutToBeReplaced();
    doc_.OnNewDocument();
    // Cleared after OnNewDocument, so a fresh document never counts as modified.
    doc_.modified = false;
    path_.clear();
    emit changed();
}

void DocumentFiles::Open()
{
    if (!SaveModified())
        return;
    const QString path =
        QFileDialog::getOpenFileName(&window_, QString(), QString(), DocumentString(strings_, DocumentText::Filter));
    if (!path.isEmpty())
        OpenFile(path);
}

bool DocumentFiles::OpenFile(const QString& path)
{
    std::string reason;
    // Emitted before the open is tried, so listeners hear of it even when the open then fails.
    emit aboutToBeReplaced();
    if (!doc_.OnOpenDocument(path.toStdString(), strings_, &reason)) {
        ShowError(qtm::ids::kDocumentOpenFailed, path, reason);
        return false;
    }
    // Only a successful open changes the path and the recent list.
    NowAt(path);
    return true;
}

bool DocumentFiles::Save()
{
    // An untitled document goes through Save As.
    return path_.isEmpty() ? SaveAs() : SaveTo(path_);
}

bool DocumentFiles::SaveAs()
{
    QString path =
        QFileDialog::getSaveFileName(&window_, QString(), path_, DocumentString(strings_, DocumentText::Filter));
    if (path.isEmpty())
        return false;
    // A name typed without a suffix gets the template's extension; a name with any suffix is kept
    // as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += DocumentString(strings_, DocumentText::Extension);
    return SaveTo(path);
}

bool DocumentFiles::SaveTo(const QString& path)
{
    std::string reason;
    if (!doc_.OnSaveDocument(path.toStdString(), &reason)) {
        ShowError(qtm::ids::kDocumentSaveFailed, path, reason);
        return false;
    }
    NowAt(path);
    return true;
}

bool DocumentFiles::SaveModified()
{
    if (!doc_.modified)
        return true;
    const QString question = QString::fromStdString(
        qtm::FormatText(strings_.Text(qtm::ids::kDocumentAskSaveChanges), {Title().toStdString()}));
    // Yes saves, possibly through Save As; No discards the changes; Cancel or closing the box
    // returns false.
    switch (QMessageBox::question(&window_, DocumentString(strings_, DocumentText::ApplicationTitle), question,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return Save();
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

void DocumentFiles::NowAt(const QString& path)
{
    path_ = path;
    recent_.Add(path);
    UpdateRecentMenu();
    emit changed();
}

void DocumentFiles::ShowError(int textId, const QString& path, const std::string& reason)
{
    // The message is the failure text followed by the reason, or by the path when no reason was
    // given.
    prompts_.ShowMessage({strings_.Text(textId) + "\n" + (reason.empty() ? path.toStdString() : reason),
                          DocumentString(strings_, DocumentText::ApplicationTitle).toStdString(),
                          qtm::MessageIcon::Error, false});
}

void DocumentFiles::UpdateRecentMenu()
{
    recentMenu_.clear();
    const QStringList files = recent_.Files();
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        // Entries are numbered from 1 with an ampersand shortcut, so the first reads "&1" followed
        // by the path.
        QAction* action = recentMenu_.addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path));
        // The path is captured by value because the menu is rebuilt on each change.
        connect(action, &QAction::triggered, this, [this, path] {
            // A recent file that fails to open is dropped from the list; a cancelled save prompt
            // leaves it there.
            if (SaveModified() && !OpenFile(path)) {
                recent_.Remove(path);
                UpdateRecentMenu();
            }
        });
    }
    // An empty list disables the menu.
    recentMenu_.setEnabled(!files.isEmpty());
}
