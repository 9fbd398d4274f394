#pragma once

#include <QString>

class QWidget;

namespace host {

enum class MessageIcon { Exclamation, Information, Question };

// The title of every message box that names none of its own.
inline const QString kApplicationTitle = QStringLiteral("Skrimo  Win95");

// A modal message with an OK button. Tests substitute a recorder that answers at once.
class MessageBox {
public:
    virtual ~MessageBox() = default;

    virtual void show(QWidget* parent, const QString& text, MessageIcon icon,
                      const QString& title = kApplicationTitle) = 0;
};

} // namespace host
