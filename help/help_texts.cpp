/*
 * Builds the wording that the technical information message and the support window show. Both
 * functions depend on nothing but their arguments and constants, so the callers decide where the
 * text appears.
 */
#include "help/help_texts.h"

#include <QStringList>

namespace help {

QString techInfoText(const QString& appTitle, const QString& appDate) {
    return QStringLiteral("Application: ") + appTitle + u' ' + appDate;
}

QString supportText() {
    const QStringList paragraphs{
        QStringLiteral("For technical support....."),
        QStringLiteral("During the first 90 days after you register Skrimo, call our support line "
                       "at 555-0142 (Monday to Friday, 9 a.m. to 5 p.m.) or send an e-mail "
                       "message to support@example.com."),
        QStringLiteral("After 90 days, users of the current version of Skrimo are supported by "
                       "e-mail at support@example.com."),
        QStringLiteral("Requests are normally answered within 24 hours."),
        QStringLiteral("Read our newsletter at www.example.com/skrimo/news for news flashes and "
                       "upgrade announcements."),
    };
    // The separator goes only between paragraphs: five of them get four, each ending one line and
    // adding an empty one.
    return paragraphs.join(QStringLiteral("\r\n\r\n"));
}

} // namespace help
