#include "host/cups/cups_library.h"

#include "host/runtime/error_numbers.h"

#include <QLibrary>

#include <optional>
#include <type_traits>

namespace host {

namespace {

// The functions, or none when the library or one of them is missing (the reason in `problem`).
std::optional<CupsLibrary> load(QString& problem) {
    QLibrary library(QStringLiteral("cups"), 2);
    if (!library.load()) {
        problem = library.errorString();
        return std::nullopt;
    }
    CupsLibrary cups{};
    bool complete = true;
    const auto find = [&](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
        if (function == nullptr) {
            complete = false;
            problem = library.errorString();
        }
    };
    find(cups.doRequest, "cupsDoRequest");
    find(cups.encryption, "cupsEncryption");
    find(cups.freeDests, "cupsFreeDests");
    find(cups.getNamedDest, "cupsGetNamedDest");
    find(cups.getOption, "cupsGetOption");
    find(cups.lastError, "cupsLastError");
    find(cups.lastErrorString, "cupsLastErrorString");
    find(cups.printFile2, "cupsPrintFile2");
    find(cups.server, "cupsServer");
    find(cups.httpClose, "httpClose");
    find(cups.httpConnect2, "httpConnect2");
    find(cups.httpSetTimeout, "httpSetTimeout");
    find(cups.ippDelete, "ippDelete");
    find(cups.ippNewRequest, "ippNewRequest");
    find(cups.ippPort, "ippPort");
    return complete ? std::optional(cups) : std::nullopt;
}

} // namespace

const CupsLibrary& cupsLibrary() {
    static QString problem;
    // Loaded once and kept for the rest of the run, as a linked library would be.
    static const std::optional<CupsLibrary> loaded = load(problem);
    if (!loaded) {
        throw errors::printServiceMissing(problem);
    }
    return *loaded;
}

} // namespace host
