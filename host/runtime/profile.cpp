/*
 * Looks up single values in INI text that is loaded once and then only searched. The constructor
 * takes in the file's text, and each lookup walks that text from the top, so it sees no later
 * change to the file. A failed load leaves the text empty, which makes every lookup end in the
 * caller's default. The free function builds a temporary object and so reads the file on each
 * call.
 */
#include "host/runtime/profile.h"

#include "host/runtime/error_numbers.h"
#include "host/runtime/regular_file.h"

#include <QList>

#include <optional>

namespace host {

namespace {

QString trimBlanks(QStringView s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t';
    };
    while (begin < end && blank(s[begin])) {
        ++begin;
    }
    while (end > begin && blank(s[end - 1])) {
        --end;
    }
    return s.mid(begin, end - begin).toString();
}

// Needs two characters, so a lone quote stays. Blanks inside the quotes survive, since trimming
// came before.
QString unquote(const QString& s) {
    if (s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front()) {
        return s.mid(1, s.size() - 2);
    }
    return s;
}

// The first match wins; a section whose header appears twice is searched in both places.
std::optional<QString> findValue(const QString& text, const QString& section, const QString& key) {
    bool inSection = false;
    for (const QStringView raw : QStringView(text).split(u'\n')) {
        const QString line = trimBlanks(raw.toString().remove(u'\r'));
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // For "[Main]" close is 5, so 4 characters are taken from index 1. Without a "]" the
            // length -1 takes the rest of the line.
            const QString name = trimBlanks(QStringView(line).mid(1, close < 0 ? -1 : close - 1));
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || line.startsWith(u';')) {
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) {
            continue;
        }
        if (trimBlanks(QStringView(line).left(eq)).compare(key, Qt::CaseInsensitive) == 0) {
            return unquote(trimBlanks(QStringView(line).mid(eq + 1)));
        }
    }
    return std::nullopt;
}

} // namespace

ProfileFile::ProfileFile(const QString& path) {
    try {
        text_ = QString::fromUtf8(readRegularFile(path, kProfileMaxBytes));
        // A byte order mark left in front would keep a "[" on the first line from being
        // recognised.
        if (text_.startsWith(QChar(0xFEFF))) {
            text_.remove(0, 1);
        }
    } catch (const Error&) {
        // Missing, unreadable, not a regular file or too large: no values, the defaults.
    }
}

QString ProfileFile::value(const QString& section, const QString& key, const QString& defaultValue,
                           int bufferSize) const {
    // A size of 10 leaves 9 characters. Zero or less must become 0, as left() returns the whole
    // text for a negative count.
    const qsizetype room = bufferSize > 0 ? bufferSize - 1 : 0;
    return findValue(text_, section, key).value_or(defaultValue).left(room);
}

QString privateProfileString(const QString& section, const QString& key,
                             const QString& defaultValue, int bufferSize, const QString& path) {
    return ProfileFile(path).value(section, key, defaultValue, bufferSize);
}

} // namespace host
