#pragma once

#include <QByteArray>

namespace host {

// The hidden names that AtomicFile gives a file beside its target for a moment: ".skrimo-" and
// six letters or digits. A running save holds its file locked; a file of such a name that
// nobody holds is what a killed save left.

// A fresh name of the pattern in the folder, chosen at random.
QByteArray randomTemporaryName(const QByteArray& folder);
// The pattern for mkostemp, which fills in the six X.
QByteArray temporaryNameTemplate(const QByteArray& folder);

// Marks the open file as a running save's own, so that removeLeftovers passes it by. False
// when another process holds it: a sweep is removing it. A file system without locks marks
// nothing and sweeps nothing, and counts as marked.
bool markAsRunning(int fd);

// Removes the files of the pattern in the folder that belong to this user, are regular files
// and that no running save holds. Links are never followed; what cannot be removed stays.
void removeLeftovers(const QByteArray& folder);

} // namespace host
