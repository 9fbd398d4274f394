/*
 * Names the error numbers and pairs some of them with functions that build the finished Error, so
 * that number and text stay together wherever the failure arises. The functions return the error
 * and do not throw it: requireNumber() throws what it gets, while folderReadProblem() hands it
 * back as a value. Numbers without a function get their text where the Error is made, as
 * failureOf() does for exhausted memory.
 */
#pragma once

#include "host/runtime/error.h"

// Every error number the program gives, and the fixed texts that go with them. Numbers below
// 1000 are errno values or the classic runtime's numbers; our own start at 30000.
namespace host {

// These share their range with errno values, which Error::fromErrno() keeps unchanged. On Linux 13
// is also EACCES, so the number alone does not tell a type mismatch from a denied access; the text
// does.
inline constexpr int kErrorOverflow = 6;
inline constexpr int kErrorOutOfMemory = 7;
inline constexpr int kErrorTypeMismatch = 13;
inline constexpr int kErrorUnexpected = 51; // a failure outside the program's own errors

inline constexpr int kErrorCannotReadPicture = 30001;
inline constexpr int kErrorNoClipboardPicture = 30002;
inline constexpr int kErrorUnsupportedFormat = 30010;
inline constexpr int kErrorCannotWritePicture = 30011;

inline constexpr int kErrorNotRegularFile = 30020;
inline constexpr int kErrorFileTooLarge = 30021;
inline constexpr int kErrorFolderSilent = 30022;

inline constexpr int kErrorNoPrinter = 30301;
inline constexpr int kErrorPrinterStopped = 30302;
inline constexpr int kErrorCannotOpenDocument = 30303;
inline constexpr int kErrorPrintServiceSilent = 30304;
inline constexpr int kErrorPrintServiceMissing = 30305;
inline constexpr int kErrorPrintServiceUnreachable = 30306;
inline constexpr int kErrorNoImageToPrint = 30311;
inline constexpr int kErrorNoPrintDocument = 30312;

namespace errors {

inline Error overflow() {
    return {kErrorOverflow, QStringLiteral("Overflow")};
}
inline Error typeMismatch() {
    return {kErrorTypeMismatch, QStringLiteral("Type mismatch")};
}
inline Error noClipboardPicture() {
    return {kErrorNoClipboardPicture, QStringLiteral("The clipboard holds no picture")};
}
inline Error folderSilent() {
    return {kErrorFolderSilent, QStringLiteral("The folder does not answer")};
}
inline Error noImageToPrint() {
    return {kErrorNoImageToPrint, QStringLiteral("There is no image to print")};
}
inline Error noPrintDocument() {
    return {kErrorNoPrintDocument, QStringLiteral("No print document is open")};
}
inline Error noPrinter() {
    return {kErrorNoPrinter, QStringLiteral("No printer is installed")};
}
inline Error printerStopped() {
    return {kErrorPrinterStopped, QStringLiteral("The printer is stopped")};
}
inline Error printServiceSilent() {
    return {kErrorPrintServiceSilent, QStringLiteral("The print service does not answer")};
}
inline Error printServiceUnreachable() {
    return {kErrorPrintServiceUnreachable, QStringLiteral("The print service cannot be reached")};
}
// The only text here that varies: `why` takes the place of %1.
inline Error printServiceMissing(const QString& why) {
    return {kErrorPrintServiceMissing,
            QStringLiteral("The print service's library cannot be loaded: %1").arg(why)};
}

} // namespace errors

} // namespace host
