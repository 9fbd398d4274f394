#pragma once

#include "host/runtime/error.h"

#include <functional>

namespace host {

// Runs one step of a routine whose steps are each guarded: a failing step is skipped, with a
// debug line that names it, and the routine goes on. Returns whether the step succeeded.
bool guarded(const char* step, const std::function<void()>& run);

// Runs a command that reports its failure once: any failure, as a host::Error (an exhausted
// memory as "Out of memory"), goes to `report` after a debug line that names the command.
// Returns whether the command succeeded.
bool runReporting(const char* command, const std::function<void()>& run,
                  const std::function<void(const Error&)>& report);

} // namespace host
