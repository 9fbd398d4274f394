#pragma once

#include <QString>

namespace host {

// The largest settings file read; a larger one counts as missing. A settings file holds a few
// short lines: the bound keeps start-up quick and small whatever lies at the path.
inline constexpr qint64 kProfileMaxBytes = 256 * 1024;

// An INI file read once, whole, for any number of lookups. A file that is missing, unreadable,
// not a regular file or larger than kProfileMaxBytes reads as an empty one, so reading never
// waits.
class ProfileFile {
public:
    explicit ProfileFile(const QString& path);

    // One value by the Windows profile rules: section and key matched without regard to case,
    // the value trimmed of blanks with one pair of enclosing quotes removed, cut to
    // bufferSize - 1 characters. The default (cut the same way) when the section or the key is
    // missing; "" for a key that is present with an empty value.
    QString value(const QString& section, const QString& key, const QString& defaultValue,
                  int bufferSize) const;

private:
    QString text_;
};

// Reads one value from an INI file by the Windows profile rules: section and key matched
// without regard to case, the value trimmed of blanks with one pair of enclosing quotes
// removed, cut to bufferSize - 1 characters. The default (cut the same way) when the file,
// the section or the key is missing; "" for a key that is present with an empty value. Only a
// regular file of at most kProfileMaxBytes is read: a FIFO, a device or a folder counts as
// missing, so reading never waits.
QString privateProfileString(const QString& section, const QString& key,
                             const QString& defaultValue, int bufferSize, const QString& path);

} // namespace host
