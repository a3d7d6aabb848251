// The four most recently used configuration files, kept in the user's settings under the
// organisation the program has always used, "Local AppWizard-Generated Applications".
#pragma once

#include <QStringList>

class RecentFileList {
public:
    static constexpr int kSize = 4;

    RecentFileList();
    // Puts the file first (once), drops the oldest beyond four and saves the list.
    void Add(const QString& path);
    void Remove(const QString& path);
    const QStringList& Files() const { return files_; }

private:
    void Save() const;

    QStringList files_;
};
