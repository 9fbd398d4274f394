#pragma once

#include <QString>

namespace host {

// Reads one value from an INI file by the Windows profile rules: section and key matched
// without regard to case, the value trimmed of blanks with one pair of enclosing quotes
// removed, cut to bufferSize - 1 characters. The default (cut the same way) when the file,
// the section or the key is missing; "" for a key that is present with an empty value.
QString privateProfileString(const QString& section, const QString& key,
                             const QString& defaultValue, int bufferSize, const QString& path);

} // namespace host
