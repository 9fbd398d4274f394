#pragma once

#include <cups/cups.h>

namespace host {

// The CUPS client functions the program calls, from the library loaded at the first print
// rather than with the program: it brings Kerberos, GnuTLS and a dozen other libraries along,
// 3 MB of every idle program, printing or not.
struct CupsLibrary {
    decltype(&::cupsDoRequest) doRequest;
    decltype(&::cupsEncryption) encryption;
    decltype(&::cupsFreeDests) freeDests;
    decltype(&::cupsGetNamedDest) getNamedDest;
    decltype(&::cupsGetOption) getOption;
    decltype(&::cupsLastError) lastError;
    decltype(&::cupsLastErrorString) lastErrorString;
    decltype(&::cupsPrintFile2) printFile2;
    decltype(&::cupsServer) server;
    decltype(&::httpClose) httpClose;
    decltype(&::httpConnect2) httpConnect2;
    decltype(&::httpSetTimeout) httpSetTimeout;
    decltype(&::ippDelete) ippDelete;
    decltype(&::ippNewRequest) ippNewRequest;
    decltype(&::ippPort) ippPort;
};

// The library, loaded at the first call; throws host::Error when it cannot be.
const CupsLibrary& cupsLibrary();

} // namespace host
