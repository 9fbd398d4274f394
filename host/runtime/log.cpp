/*
 * Defines both categories with debug lines off until a rule enables them.
 */
#include "host/runtime/log.h"

Q_LOGGING_CATEGORY(lcSkrimo, "skrimo", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTrace, "skrimo.trace", QtInfoMsg)
