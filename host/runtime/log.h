#pragma once

#include <QLoggingCategory>

// The program's debug lines: a guarded step that failed, a fallback taken, a service chosen.
// Off by default; QT_LOGGING_RULES="skrimo.debug=true" switches them on.
Q_DECLARE_LOGGING_CATEGORY(lcSkrimo)
// The steps of a capture, one line each, for timing traces: QT_LOGGING_RULES=
// "skrimo.trace.debug=true" with a QT_MESSAGE_PATTERN that holds %{time process}, or a
// benchmark's own message handler.
Q_DECLARE_LOGGING_CATEGORY(lcTrace)
