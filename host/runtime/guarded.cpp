/*
 * Runs a function and turns what it throws into an Error value. Both public functions log that
 * failure; guarded() then drops it, while runReporting() passes it to its callback.
 */
#include "host/runtime/guarded.h"

#include "host/runtime/error_numbers.h"
#include "host/runtime/log.h"

#include <exception>
#include <new>
#include <optional>

namespace host {

namespace {

// The failure of `run` as an error with a number and a text, or none when it succeeded.
std::optional<Error> failureOf(const std::function<void()>& run) {
    // Error and std::bad_alloc both derive from std::exception, so its handler must come last or
    // it would take them too. An exception of an unrelated type passes through to the caller.
    try {
        run();
        return std::nullopt;
    } catch (const Error& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return Error(kErrorOutOfMemory, QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        return Error(kErrorUnexpected, QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

bool guarded(const char* step, const std::function<void()>& run) {
    const std::optional<Error> failure = failureOf(run);
    if (failure) {
        qCDebug(lcSkrimo, "%s failed (%d: %s); skipped", step, failure->number(),
                qUtf8Printable(failure->text()));
    }
    return !failure;
}

bool runReporting(const char* command, const std::function<void()>& run,
                  const std::function<void(const Error&)>& report) {
    const std::optional<Error> failure = failureOf(run);
    if (failure) {
        qCDebug(lcSkrimo, "%s failed (%d: %s)", command, failure->number(),
                qUtf8Printable(failure->text()));
        // Runs outside the try block, so an exception from `report` reaches the caller.
        report(*failure);
    }
    return !failure;
}

} // namespace host
