// DocumentFiles: the Configuration menu's file commands — New, Open, Save, Save As and the recent
// files — and the question whether to keep unsaved changes before the document goes.
#pragma once

#include "gui/app/recent_files.h"

#include <QObject>
#include <QString>

#include <string>

class QMenu;
class QWidget;

namespace qtm {
class CQtmUtilDoc;
class IPrompts;
class StringTable;
}  // namespace qtm

// The fields of the document's string-table entry, which holds them one to a line.
enum class DocumentText { ApplicationTitle = 0, NewName = 2, Filter = 3, Extension = 4 };
QString DocumentString(const qtm::StringTable& strings, DocumentText field);

class DocumentFiles : public QObject {
    Q_OBJECT

public:
    // `window` parents the file dialogs and questions; `recentMenu` lists the recent files.
    DocumentFiles(QWidget& window, qtm::CQtmUtilDoc& doc, const qtm::StringTable& strings, qtm::IPrompts& prompts,
                  QMenu& recentMenu);

    void New();
    // Asks for a file and opens it.
    void Open();
    // Opens a configuration file into the document; false after telling why.
    bool OpenFile(const QString& path);
    bool Save();
    bool SaveAs();
    // Asks to save unsaved changes; false when the user cancels.
    bool SaveModified();
    // The file's name, or the new document's.
    QString Title() const;

signals:
    // The document is about to be replaced: workers that write into it must end first.
    void aboutToBeReplaced();
    // The document was replaced, read or written: the title and the pages follow it.
    void changed();

private:
    bool SaveTo(const QString& path);
    // The document was read from or written to `path`.
    void NowAt(const QString& path);
    void ShowError(int textId, const QString& path, const std::string& reason);
    void UpdateRecentMenu();

    QWidget& window_;
    qtm::CQtmUtilDoc& doc_;
    const qtm::StringTable& strings_;
    qtm::IPrompts& prompts_;
    QMenu& recentMenu_;
    RecentFileList recent_;
    QString path_;
};
