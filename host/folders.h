#pragma once

#include "host/runtime/bounded_call.h"
#include "host/runtime/error.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace host {

// How long a file system has to answer a look at one of its folders: a local one answers at
// once, a network share whose server has gone away never does.
inline constexpr std::chrono::milliseconds kFolderAnswerBound{2000};

namespace detail {
// Whether no earlier look at the folder still waits; the look then counts as waiting.
bool beginLook(const QString& folder);
void endLook(const QString& folder);
} // namespace detail

// Runs `look` (calls on the folder's file system) on a thread of its own while the calling
// thread's event loop goes on without user input, for the bound at most: what it returned, or
// nothing when it did not end in time. While an earlier look at the same folder still waits, a
// new one gives up at once.
template <typename Look>
auto lookAtFolder(const QString& folder, Look look) -> std::optional<std::invoke_result_t<Look&>> {
    if (!detail::beginLook(folder)) {
        return std::nullopt;
    }
    return callWithin(kFolderAnswerBound, [folder, look = std::move(look)]() mutable {
        auto result = look();
        detail::endLook(folder);
        return result;
    });
}

// The entries of the folder as QDir lists them, sorted by name without regard to case; empty
// when it cannot be read, nothing when its file system does not answer in time.
std::optional<QStringList> folderEntries(const QString& folder, QDir::Filters filters,
                                         const QStringList& nameFilters = {});

// Why the folder cannot be listed (its errno, or that it does not answer in time), or nothing
// when it can.
std::optional<Error> folderReadProblem(const QString& folder);

} // namespace host
