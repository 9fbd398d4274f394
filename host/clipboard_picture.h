#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

namespace host {

// What reading another program's clipboard has in common on every desktop.

// How long each answer of the clipboard's owner is awaited: a program that lets one wait
// longer (a hung one, or a bridge of a virtual machine that lists a picture it never sends)
// counts as holding no picture.
inline constexpr std::chrono::milliseconds kClipboardAnswerBound{300};

// The picture type to ask the owner for among those it offers, or null when it offers none
// that Skrimo reads: PNG where it is offered (it keeps every pixel and is what most programs
// offer), else the first other type of Skrimo's own reader. An owner that does not send the
// first would not send another either, so only one is asked for.
const char* clipboardPictureType(const QList<QByteArray>& offered);

// The picture in what the owner sent as that type, read within the picture limits; a null
// image (and a debug line) when it sent nothing in time or it cannot be read.
QImage clipboardPicture(const std::optional<QByteArray>& sent, const char* type);

// Runs `read` on a thread of its own and hands its picture to `done` on the receiver's thread,
// never once the receiver is gone.
void readPictureOnThread(QObject* receiver, std::function<QImage()> read,
                         std::function<void(const QImage&)> done);

} // namespace host
