/*
 * Shows the way to one folder and its children as indented rows, each carrying its full path as
 * item data. Activating a row feeds that path to setPath(). The path and the rows are renewed
 * before pathChanged() goes out, so a slot sees the new state.
 */
#include "output/folder_list.h"

#include "host/folders.h"

#include <QDir>

namespace output {

namespace {
constexpr int kFolderRole = Qt::UserRole;
constexpr int kIndentBlanks = 2;
} // namespace

FolderList::FolderList(QWidget* parent)
    : QListWidget(parent)
    , path_(QDir::currentPath()) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // folderOf() returns the path by value, so it outlives the item, which list() deletes on the
    // way.
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { setPath(folderOf(item)); });
    list();
}

QString FolderList::folderOf(const QListWidgetItem* item) {
    return item->data(kFolderRole).toString();
}

void FolderList::setPath(const QString& folder) {
    // From /usr/lib, "../share" becomes /usr/share.
    const QString clean = QDir::cleanPath(QDir(path_).absoluteFilePath(folder));
    const bool changed = clean != path_;
    path_ = clean;
    list();
    if (changed) {
        emit pathChanged();
    }
}

void FolderList::list() {
    clear();
    const auto add = [this](const QString& folder, const QString& label, int depth) {
        auto* item = new QListWidgetItem(QString(depth * kIndentBlanks, u' ') + label, this);
        item->setData(kFolderRole, folder);
        return item;
    };
    // The way from the root to the current folder.
    QStringList parts = path_.split(u'/', Qt::SkipEmptyParts);
    QString folder = QStringLiteral("/");
    QListWidgetItem* current = add(folder, folder, 0);
    // For /usr/lib the rows are "/", "usr" after two blanks and "lib" after four; children get
    // six.
    for (int depth = 0; depth < parts.size(); ++depth) {
        folder = QDir(folder).filePath(parts[depth]);
        current = add(folder, parts[depth], depth + 1);
    }
    // A folder whose file system does not answer shows no folders in it.
    const QStringList children =
        host::folderEntries(path_, QDir::Dirs | QDir::NoDotAndDotDot).value_or(QStringList());
    for (const QString& child : children) {
        add(QDir(path_).filePath(child), child, static_cast<int>(parts.size()) + 1);
    }
    // The last folder of the way, not a child, is selected; this activates nothing.
    setCurrentItem(current);
}

} // namespace output
