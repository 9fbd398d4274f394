#pragma once

#include <QString>
#include <QStringList>

// The Save As dialog's rules on names and paths, apart from any window.
namespace output {

// The text without the blanks at its ends (other white space stays).
QString trimBlanks(const QString& text);

// The items of the type list, in order; the last three characters of each are its extension.
QStringList fileTypes();

// The file name after choosing the type `typeText` in the type list while the name box holds
// `name`. Whether an OK has built a path yet in this run (a non-blank savedPath) decides what
// happens to a name without a ".".
QString nameForType(const QString& typeText, const QString& name, const QString& savedPath);

// OK's extension test on the name exactly as typed (blanks included): the last "." of the
// file's own name, after any folder part, is followed by exactly three characters.
bool hasThreeCharacterExtension(const QString& name);

// Whether the name holds a control character (a newline, a tab and the like) or a line break,
// which a file name must not carry: it would end up in the file's name and break every line
// that shows it.
bool hasControlCharacters(const QString& name);

// The message that refuses such a name.
QString controlCharacterMessage();

// The name with a leading "~/" standing for the home folder, as a shell reads it.
QString expandHome(const QString& name, const QString& home);

// The full path OK builds: a name that is an absolute path stands for itself, any other name
// (which may hold a relative folder part) is taken inside `folder`. Blanks around the name go.
QString buildSavedPath(const QString& folder, const QString& name);

// The drive (mount point) that holds the folder: the longest one that contains it.
QString driveOfFolder(const QString& folder, const QStringList& drives);

// The text of the message that reports a failed save.
QString saveFailureMessage(const QString& errorText, const QString& savedPath);

} // namespace output
