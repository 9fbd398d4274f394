#pragma once

#include <QListWidget>

namespace output {

// The folder tree around one current folder: the folders that lead to it from "/", each one
// step further in, then the folders it holds. Opening an entry (double-click or Enter) makes
// it the current folder; a single click only selects it.
class FolderList : public QListWidget {
    Q_OBJECT

public:
    explicit FolderList(QWidget* parent = nullptr);

    QString path() const { return path_; }
    // Makes the folder current and lists it; announces pathChanged() when it differs.
    void setPath(const QString& folder);
    // The folder an entry stands for.
    static QString folderOf(const QListWidgetItem* item);

signals:
    void pathChanged();

private:
    void list();

    QString path_;
};

} // namespace output
