#pragma once

#include <QLoggingCategory>

// The program's debug lines: a guarded step that failed, a fallback taken, a service chosen.
// Off by default; QT_LOGGING_RULES="skrimo.debug=true" switches them on.
Q_DECLARE_LOGGING_CATEGORY(lcSkrimo)
