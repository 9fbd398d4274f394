#pragma once

#include <QString>

// The fixed texts of the Help menu's commands.
namespace help {

// "Application: " followed by the product title, one blank and the build date.
QString techInfoText(const QString& appTitle, const QString& appDate);

// The support window's five paragraphs, one empty line between two of them and no line break
// after the last.
QString supportText();

} // namespace help
