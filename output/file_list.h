#pragma once

#include <QListWidget>

namespace output {

// The files of one folder whose names match a pattern, sorted by name without regard to case.
// "*.*" stands for every file, as it does in the type list.
class FileList : public QListWidget {
    Q_OBJECT

public:
    explicit FileList(QWidget* parent = nullptr);

    QString path() const { return path_; }
    void setPath(const QString& folder);
    QString pattern() const { return pattern_; }
    void setPattern(const QString& pattern);
    // Lists the folder again.
    void refresh();

private:
    QString path_;
    QString pattern_ = QStringLiteral("*.*");
};

} // namespace output
