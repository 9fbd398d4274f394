#pragma once

#include "host/printer.h"

#include <QPainter>

#include <memory>

class QPdfWriter;
class QPrinter;
class QTemporaryFile;

namespace host {

// The system's printers through CUPS. Qt's printer object chooses the printer and reports its
// page; each document is drawn into a PDF file and handed to the queue by CUPS itself, so a
// refused job is reported and an abandoned document never reaches the queue.
class CupsPrinter : public Printer {
public:
    CupsPrinter();
    ~CupsPrinter() override;

    QSizeF printableSize() override;
    void printLine(const QString& text) override;
    QPainter* documentPainter() override;
    void endDocument() override;
    void abandonDocument() override;
    void setup(QWidget* parent) override;

private:
    QPrinter& printerObject(); // made at the first call
    QPrinter& printer();       // and one that can print
    void beginDocument();
    void closeDocument();

    std::unique_ptr<QPrinter> printer_; // made at first use: asking CUPS takes a moment
    std::unique_ptr<QTemporaryFile> spoolFile_;
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    double lineY_ = 0; // where the next text line starts, device units
};

} // namespace host
