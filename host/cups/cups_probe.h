#pragma once

#include <cups/cups.h>

#include <chrono>
#include <memory>

namespace host {

struct CupsLibrary;

// A connection of its own to the CUPS scheduler, whose every wait (to connect, to send, for an
// answer) gives up after the bound: calls made on it fail instead of waiting for minutes on a
// scheduler that takes the request and never answers. Null when no scheduler can be reached.
using CupsConnection = std::unique_ptr<http_t, void (*)(http_t*)>;
CupsConnection connectToScheduler(const CupsLibrary& cups, std::chrono::milliseconds bound);

enum class SchedulerState {
    Answers,     // it answered a simple request within the bound
    Silent,      // it took the connection and did not answer
    Unreachable, // nothing took the connection
};

// Asks the scheduler a simple request on a thread of its own, while the calling thread's event
// loop goes on without user input (see runWithin). Throws host::Error when the CUPS library
// cannot be loaded.
SchedulerState schedulerState(std::chrono::milliseconds bound);

} // namespace host
