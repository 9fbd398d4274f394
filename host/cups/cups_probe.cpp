#include "host/cups/cups_probe.h"

#include "host/cups/cups_library.h"
#include "host/runtime/bounded_call.h"

namespace host {

namespace {

// Any answer counts, an error status too.
SchedulerState askScheduler(const CupsLibrary& cups, std::chrono::milliseconds bound) {
    const CupsConnection http = connectToScheduler(cups, bound);
    if (!http) {
        return SchedulerState::Unreachable;
    }
    ipp_t* response = cups.doRequest(http.get(), cups.ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    const bool answered = response != nullptr || cups.lastError() < IPP_STATUS_ERROR_INTERNAL;
    cups.ippDelete(response);
    return answered ? SchedulerState::Answers : SchedulerState::Silent;
}

} // namespace

CupsConnection connectToScheduler(const CupsLibrary& cups, std::chrono::milliseconds bound) {
    int cancel = 0;
    http_t* http =
        cups.httpConnect2(cups.server(), cups.ippPort(), nullptr, AF_UNSPEC, cups.encryption(), 1,
                          static_cast<int>(bound.count()), &cancel);
    if (http != nullptr) {
        cups.httpSetTimeout(
            http, std::chrono::duration<double>(bound).count(), [](http_t*, void*) { return 0; },
            nullptr);
    }
    return {http, cups.httpClose};
}

SchedulerState schedulerState(std::chrono::milliseconds bound) {
    const CupsLibrary& cups = cupsLibrary(); // loaded here, not on the thread
    // The request gives up after the bound on its own; the wait here only backs that up.
    return callWithin(bound * 2, [&cups, bound] { return askScheduler(cups, bound); })
        .value_or(SchedulerState::Silent);
}

} // namespace host
