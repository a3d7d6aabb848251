/*
 * Mirrors the recent-files list in the settings keys File1 to File4: the constructor reads them
 * and skips empty ones, and each Add or Remove rewrites all four keys.
 */
#include "gui/app/recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace {

QSettings Store()
{
    return QSettings(QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("QTMUtil"));
}

QString Key(int index)
{
    // Keys are one-based, so index 0 is File1.
    return QStringLiteral("Recent File List/File%1").arg(index + 1);
}

}  // namespace

RecentFileList::RecentFileList()
{
    const QSettings store = Store();
    for (int i = 0; i < kSize; ++i) {
        const QString path = store.value(Key(i)).toString();
        if (!path.isEmpty())
            files_.append(path);
    }
}

void RecentFileList::Add(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The old entry is removed before the prepend, so a file already listed moves to the front
    // instead of appearing twice.
    files_.removeAll(absolute);
    files_.prepend(absolute);
    while (files_.size() > kSize)
        files_.removeLast();
    Save();
}

void RecentFileList::Remove(const QString& path)
{
    // Matching uses the exact stored text, and Add stores absolute paths, so a relative path given
    // here finds nothing.
    files_.removeAll(path);
    Save();
}

void RecentFileList::Save() const
{
    QSettings store = Store();
    // Keys past the end of the list are removed, so a shorter list leaves no stale entries.
    for (int i = 0; i < kSize; ++i) {
        if (i < files_.size())
            store.setValue(Key(i), files_[i]);
        else
            store.remove(Key(i));
    }
}
