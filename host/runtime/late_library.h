#pragma once

#include <QLibrary>
#include <QString>

#include <optional>

namespace host {

// A shared library loaded at its first use rather than with the program: the program starts
// without it and the libraries it brings along. Its functions are found by name; it stays loaded
// for the rest of the run, as a linked library would.
class LateLibrary {
public:
    // lib<name>.so.<version>.
    LateLibrary(const QString& name, int version);

    // Sets `function` to the library's function of that name, or to null when there is none.
    template <typename Function> void find(Function& function, const char* name) {
        function = reinterpret_cast<Function>(resolve(name));
    }

    // Whether the library and every function asked for so far were found; else why not.
    bool complete() const { return problem_.isEmpty(); }
    const QString& problem() const { return problem_; }

private:
    QFunctionPointer resolve(const char* name);

    QLibrary library_;
    QString problem_;
};

// The functions that `load` finds in a late library, found at the first call and kept for the
// rest of the run. When they cannot all be found, each call throws what `failure` makes of the
// reason.
template <typename Functions, typename Failure>
const Functions& foundOnce(std::optional<Functions> (*load)(QString& problem), Failure failure) {
    static QString problem;
    static const std::optional<Functions> found = load(problem);
    if (!found) {
        throw failure(problem);
    }
    return *found;
}

} // namespace host
