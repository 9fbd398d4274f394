#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace host {

// Runs `work` on a thread of its own and waits at most `bound` for it to end. Meanwhile the
// calling thread's event loop goes on without user input: the windows paint and answer the
// window manager and other programs, and no command starts. Returns whether the work ended in
// time; when it did not, its thread runs on alone and ends whenever the work does.
bool runWithin(std::chrono::milliseconds bound, std::function<void()> work);

// The same for work with a result: what it returned (what it threw is thrown here), or nothing
// when the bound passed first, and then its result is dropped on its own thread.
template <typename Work>
auto callWithin(std::chrono::milliseconds bound, Work work)
    -> std::optional<std::invoke_result_t<Work&>> {
    using Result = std::invoke_result_t<Work&>;
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    // Shared with the thread, which may outlive this call.
    auto outcome = std::make_shared<Outcome>();
    const bool ended = runWithin(bound, [outcome, work = std::move(work)]() mutable {
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
    });
    if (!ended) {
        return std::nullopt;
    }
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    return std::move(outcome->value);
}

} // namespace host
