#pragma once

#include <chrono>

namespace host {

// Whether the CUPS scheduler answers a simple request within the bound. Every other CUPS call
// (Qt's printer list among them) waits for minutes on a scheduler that accepts connections
// and never answers; ask this first. The request runs on a thread of its own while the
// calling thread's event loop goes on without user input: the windows keep painting and
// answering other programs, and no second command starts meanwhile. Throws host::Error when the
// CUPS library cannot be loaded.
bool schedulerAnswers(std::chrono::milliseconds bound);

} // namespace host
