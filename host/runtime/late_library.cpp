/*
 * Loading happens in the constructor, and the first failure, there or in a lookup, leaves the text
 * that complete() tests.
 */
#include "host/runtime/late_library.h"

namespace host {

LateLibrary::LateLibrary(const QString& name, int version)
    : library_(name, version) {
    if (!library_.load()) {
        problem_ = library_.errorString();
    }
}

QFunctionPointer LateLibrary::resolve(const char* name) {
    if (!library_.isLoaded()) {
        return nullptr;
    }
    const QFunctionPointer function = library_.resolve(name);
    // With two functions missing, the reason for the first stays.
    if (function == nullptr && problem_.isEmpty()) {
        problem_ = library_.errorString();
    }
    return function;
}

} // namespace host
