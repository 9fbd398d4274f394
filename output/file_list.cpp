/*
 * Holds a folder and a pattern and rebuilds the whole list from disk whenever either is set, even
 * to the same value.
 */
#include "output/file_list.h"

#include "host/folders.h"

#include <QDir>

namespace output {

FileList::FileList(QWidget* parent)
    : QListWidget(parent)
    , path_(QDir::currentPath()) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    refresh();
}

void FileList::setPath(const QString& folder) {
    path_ = folder;
    refresh();
}

void FileList::setPattern(const QString& pattern) {
    pattern_ = pattern;
    refresh();
}

void FileList::refresh() {
    // As a wildcard "*.*" needs a dot, so a file named README would be left out.
    const QString filter = pattern_ == QLatin1String("*.*") ? QStringLiteral("*") : pattern_;
    clear();
    // A folder whose file system does not answer shows no files.
    addItems(host::folderEntries(path_, QDir::Files, {filter}).value_or(QStringList()));
}

} // namespace output
