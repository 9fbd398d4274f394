#include "output/save_as_rules.h"

#include <QDir>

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
        return name.left(dot + 1) + (typeText == kAllFiles ? QStringLiteral("*") : extension);
    }
    if (trimBlanks(savedPath).isEmpty()) {
        return typeText;
    }
    return name + u'.' + extension;
}

bool hasThreeCharacterExtension(const QString& name) {
    const qsizetype dot = name.indexOf(u'.');
    return dot >= 0 && dot == name.size() - 4;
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
