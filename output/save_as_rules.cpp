/*
 * Turns what the user typed or picked into file names and paths by string work alone. A type pick
 * reshapes the name through nameForType; for OK the raw name is tested first, then trimmed,
 * expanded and joined to the folder. expandHome has to come after trimming and before the join,
 * because " ~/a.gif" does not start with "~/" and "~/a.gif" is not an absolute path.
 */
#include "output/save_as_rules.h"

#include <QDir>

#include <algorithm>

namespace output {

namespace {

const QString kAllFiles = QStringLiteral("*.*");

} // namespace

QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ') {
        ++begin;
    }
    while (end > begin && text[end - 1] == u' ') {
        --end;
    }
    return text.mid(begin, end - begin);
}

QStringList fileTypes() {
    return {QStringLiteral("*.bmp"), QStringLiteral("*.gif"),
            QStringLiteral("*.jpg"), QStringLiteral("*.tif"),
            QStringLiteral("*.pcx"), QStringLiteral("*.dcx"),
            QStringLiteral("*.png"), kAllFiles};
}

QString nameForType(const QString& typeText, const QString& name, const QString& savedPath) {
    const QString extension = typeText.right(3);
    const qsizetype dot = name.indexOf(u'.'); // -1 when there is none
    if (dot >= 0) {
        // The cut is at the first dot: "shot.old.bmp" with "*.gif" gives "shot.gif".
        return name.left(dot + 1) + (typeText == kAllFiles ? QStringLiteral("*") : extension);
    }
    // Before any path is built, a name without a dot gives way to the whole type, such as "*.png";
    // later it is kept and gets the extension.
    if (trimBlanks(savedPath).isEmpty()) {
        return typeText;
    }
    return name + u'.' + extension;
}

bool hasThreeCharacterExtension(const QString& name) {
    // The file's own name: a dot in a folder ("my.shots/a") is no extension.
    const qsizetype ownName = name.lastIndexOf(u'/') + 1;
    const qsizetype dot = name.lastIndexOf(u'.');
    // In "shot.gif" the dot is at 4, and 8 - 4 is 4. For a dotless "gif" both sides of the
    // equality are -1, so only the first test refuses it.
    return dot >= ownName && dot == name.size() - 4;
}

bool hasControlCharacters(const QString& name) {
    return std::any_of(name.begin(), name.end(), [](QChar c) {
        // U+2028 and U+2029 are not in the control category, so the two separator categories are
        // tested as well.
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line ||
               category == QChar::Separator_Paragraph;
    });
}

QString controlCharacterMessage() {
    return QStringLiteral("The file name holds a line break, a tab or another control "
                          "character. Please type the name without it.");
}

QString expandHome(const QString& name, const QString& home) {
    if (!name.startsWith(QStringLiteral("~/"))) {
        return name;
    }
    return (home.endsWith(u'/') ? home.chopped(1) : home) + name.mid(1);
}

QString buildSavedPath(const QString& folder, const QString& name) {
    const QString trimmed = trimBlanks(name);
    if (QDir::isAbsolutePath(trimmed)) {
        return trimmed;
    }
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return prefix + trimmed;
}

QString driveOfFolder(const QString& folder, const QStringList& drives) {
    QString best = QStringLiteral("/");
    for (const QString& drive : drives) {
        // The closing slash keeps "/mnt/usb2" from counting as a folder on "/mnt/usb".
        const QString prefix = drive.endsWith(u'/') ? drive : drive + u'/';
        if ((folder == drive || folder.startsWith(prefix)) && drive.size() > best.size()) {
            best = drive;
        }
    }
    return best;
}

QString saveFailureMessage(const QString& errorText, const QString& savedPath) {
    return errorText + QStringLiteral(" File=") + savedPath;
}

} // namespace output
