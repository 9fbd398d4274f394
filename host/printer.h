#pragma once

#include <QSizeF>
#include <QString>

class QPainter;
class QWidget;

namespace host {

// The printer that print documents go to. Lengths are twips (1440 to the inch); a failing
// operation throws host::Error.
class Printer {
public:
    virtual ~Printer() = default;

    // The printable area of the chosen printer's page, in twips.
    virtual QSizeF printableSize() = 0;

    // Prints a line of text at the top of the printable area; when no document is open, this
    // opens one with its first page.
    virtual void printLine(const QString& text) = 0;
    // The drawing context of the open document, its origin at the printable area's corner;
    // null when no document is open.
    virtual QPainter* documentPainter() = 0;
    // Ends the open document and hands it to the printer as one job.
    virtual void endDocument() = 0;
    // Abandons the open document: nothing of it reaches the printer.
    virtual void abandonDocument() = 0;

    // The printer-setup dialog; the printer chosen there serves the later documents. Returns
    // when the user closes it, chosen or cancelled; throws when it cannot open.
    virtual void setup(QWidget* parent) = 0;
};

} // namespace host
