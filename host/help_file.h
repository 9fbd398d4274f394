#pragma once

#include <QString>

namespace host {

// The application's help file: the file that F1 opens.
class HelpFile {
public:
    void setPath(const QString& path) { path_ = path; }
    QString path() const { return path_; }

private:
    QString path_;
};

} // namespace host
