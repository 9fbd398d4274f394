#pragma once

#include <QImage>
#include <QString>

#include <sys/types.h>

struct stat;

namespace host {

// What the file system says of the file that the portal named, as far as the rules below go.
struct PortalFileFacts {
    enum class Kind { Regular, Link, Other }; // Other: a FIFO, a device, a folder, a socket
    Kind kind = Kind::Other;
    uid_t owner = 0;
    qint64 changedNs = 0; // the last change of the file or its status, ns since the epoch
    qint64 bytes = 0;
};
PortalFileFacts portalFileFacts(const struct stat& status);

enum class PortalFileVerdict { Take, NotRegular, Link, NotOurs, OlderThanRequest, TooLarge };

// Whether the file may be read as this request's picture and then removed: a regular file, not
// a link, owned by `user`, changed no earlier than the request began, no larger than a picture
// file can be. Anything else is left alone, neither opened nor removed.
PortalFileVerdict judgePortalFile(const PortalFileFacts& facts, uid_t user, qint64 requestBeganNs,
                                  qint64 maxBytes);
// Why a file is left alone, to follow "the portal's picture ...".
QString portalFileRefusal(PortalFileVerdict verdict);

// Now, on the clock that the file system stamps files with: a file made after this moment never
// bears an earlier time.
qint64 portalRequestClockNs();

// Reads the picture that the portal saved for a request begun at `requestBeganNs`, wherever it
// saved it, and removes the file once it has been read: the capture is the program's, the file
// is no one's. A file that the rules above refuse, or that holds no picture, is left as it is
// and a null image returned, with `failure` saying why. Nothing here waits on the file.
QImage takePortalPicture(const QString& file, qint64 requestBeganNs, QString& failure);

} // namespace host
