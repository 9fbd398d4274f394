#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace testing_support {

// The control of that type and object name among `parent`'s children. A missing one fails the
// test with its name instead of crashing it.
template <typename Control> Control* control(const QObject* parent, const char* name) {
    auto* found = parent->findChild<Control*>(QString::fromLatin1(name));
    if (found == nullptr) {
        throw std::logic_error(std::string("no control named ") + name);
    }
    return found;
}

} // namespace testing_support
