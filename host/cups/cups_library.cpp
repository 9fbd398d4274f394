/*
 * Looks up the CUPS client functions by name at run time and gathers them in one table of
 * pointers, handed out complete or not at all.
 */
#include "host/cups/cups_library.h"

#include "host/runtime/error_numbers.h"
#include "host/runtime/late_library.h"

#include <optional>

namespace host {

namespace {

// The functions, or none when the library or one of them is missing (the reason in `problem`).
std::optional<CupsLibrary> load(QString& problem) {
    LateLibrary library(QStringLiteral("cups"), 2);
    CupsLibrary cups{};
    // The member's type comes from the CUPS header, but the name is plain text that the compiler
    // can't match against it. A member added to the struct needs its own line here, or it stays
    // null.
    library.find(cups.doRequest, "cupsDoRequest");
    library.find(cups.encryption, "cupsEncryption");
    library.find(cups.freeDests, "cupsFreeDests");
    library.find(cups.getNamedDest, "cupsGetNamedDest");
    library.find(cups.getOption, "cupsGetOption");
    library.find(cups.lastError, "cupsLastError");
    library.find(cups.lastErrorString, "cupsLastErrorString");
    library.find(cups.printFile2, "cupsPrintFile2");
    library.find(cups.server, "cupsServer");
    library.find(cups.httpClose, "httpClose");
    library.find(cups.httpConnect2, "httpConnect2");
    library.find(cups.httpSetTimeout, "httpSetTimeout");
    library.find(cups.ippDelete, "ippDelete");
    library.find(cups.ippNewRequest, "ippNewRequest");
    library.find(cups.ippPort, "ippPort");
    problem = library.problem();
    // Callers use the pointers without a null check, so a partly filled table is dropped.
    return library.complete() ? std::optional(cups) : std::nullopt;
}

} // namespace

const CupsLibrary& cupsLibrary() {
    return foundOnce(&load, [](const QString& why) { return errors::printServiceMissing(why); });
}

} // namespace host
