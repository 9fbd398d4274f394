#include "host/cups/cups_printer.h"

#include "host/cups/cups_library.h"
#include "host/cups/cups_probe.h"
#include "host/runtime/error_numbers.h"
#include "host/runtime/log.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontMetricsF>
#include <QIcon>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>

#include <array>

namespace host {

namespace {

// How long the scheduler has to answer before printing gives up: a working one answers at
// once.
constexpr std::chrono::seconds kSchedulerBound{3};
constexpr int kPdfResolution = 1200; // dots per inch of the drawing context
constexpr double kTwipsPerPoint = 20;
constexpr const char* kPrinterStateStopped = "5"; // IPP printer-state "stopped"
const QString kDocumentTitle = QStringLiteral("Skrimo");

Error lastCupsError() {
    const CupsLibrary& cups = cupsLibrary();
    return Error(static_cast<int>(cups.lastError()), QString::fromUtf8(cups.lastErrorString()));
}

// A queue name as CUPS knows it: "queue" or "queue/instance".
struct QueueName {
    QByteArray name;
    QByteArray instance;
};

QueueName splitQueueName(const QString& printerName) {
    const QByteArray full = printerName.toLocal8Bit();
    const qsizetype slash = full.indexOf('/');
    if (slash < 0) {
        return {full, {}};
    }
    return {full.left(slash), full.mid(slash + 1)};
}

// A queue that is stopped keeps the jobs it is given without printing them; tell the user at
// once instead.
void checkQueueReady(const QueueName& queue) {
    const CupsLibrary& cups = cupsLibrary();
    cups_dest_t* dest =
        cups.getNamedDest(CUPS_HTTP_DEFAULT, queue.name.constData(),
                          queue.instance.isEmpty() ? nullptr : queue.instance.constData());
    if (dest == nullptr) {
        throw lastCupsError();
    }
    const char* state = cups.getOption("printer-state", dest->num_options, dest->options);
    const bool stopped = state != nullptr && qstrcmp(state, kPrinterStateStopped) == 0;
    cups.freeDests(1, dest);
    if (stopped) {
        throw errors::printerStopped();
    }
}

// Every CUPS call below waits for minutes on a scheduler that takes the connection and never
// answers: check it first, within a bound.
void checkSchedulerAnswers() {
    if (!schedulerAnswers(kSchedulerBound)) {
        throw errors::printServiceSilent();
    }
}

} // namespace

CupsPrinter::CupsPrinter() = default;

CupsPrinter::~CupsPrinter() {
    abandonDocument();
}

QPrinter& CupsPrinter::printer() {
    if (!printer_) {
        checkSchedulerAnswers(); // Qt asks CUPS for the printers
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    if (!printer_->isValid() || printer_->printerName().isEmpty()) {
        qCDebug(lcSkrimo, "no printer to print to");
        throw errors::noPrinter();
    }
    return *printer_;
}

QSizeF CupsPrinter::printableSize() {
    return printer().pageLayout().paintRect(QPageLayout::Point).size() * kTwipsPerPoint;
}

void CupsPrinter::beginDocument() {
    QPrinter& chosen = printer();
    qCDebug(lcSkrimo, "printing to %s", qUtf8Printable(chosen.printerName()));
    checkSchedulerAnswers();
    checkQueueReady(splitQueueName(chosen.printerName()));
    auto spool = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                  QStringLiteral("/skrimo-print-XXXXXX.pdf"));
    if (!spool->open()) {
        throw Error(kErrorCannotOpenDocument, spool->errorString());
    }
    auto writer = std::make_unique<QPdfWriter>(spool->fileName());
    writer->setResolution(kPdfResolution);
    writer->setPageLayout(chosen.pageLayout());
    writer->setTitle(kDocumentTitle);
    writer->setCreator(kDocumentTitle);
    if (!painter_.begin(writer.get())) {
        throw Error(kErrorCannotOpenDocument, QStringLiteral("The printer cannot open a document"));
    }
    spoolFile_ = std::move(spool);
    writer_ = std::move(writer);
    lineY_ = 0;
}

void CupsPrinter::printLine(const QString& text) {
    if (!painter_.isActive()) {
        beginDocument();
    }
    const QFontMetricsF metrics(painter_.font(), painter_.device());
    painter_.drawText(QPointF(0, lineY_ + metrics.ascent()), text);
    lineY_ += metrics.lineSpacing();
}

QPainter* CupsPrinter::documentPainter() {
    return painter_.isActive() ? &painter_ : nullptr;
}

void CupsPrinter::closeDocument() {
    if (painter_.isActive()) {
        painter_.end();
    }
    writer_.reset();
}

void CupsPrinter::endDocument() {
    if (!painter_.isActive()) {
        return;
    }
    closeDocument();
    const std::unique_ptr<QTemporaryFile> spool = std::move(spoolFile_);
    const QueueName queue = splitQueueName(printer_->printerName());
    const QByteArray media = printer_->pageLayout().pageSize().key().toUtf8();
    std::array<cups_option_t, 2> options{{
        {const_cast<char*>("media"), const_cast<char*>(media.constData())},
        // The document already has the page's size: place it as it is.
        {const_cast<char*>("print-scaling"), const_cast<char*>("none")},
    }};
    const QByteArray title = kDocumentTitle.toUtf8();
    const int job = cupsLibrary().printFile(
        queue.name.constData(), spool->fileName().toLocal8Bit().constData(), title.constData(),
        static_cast<int>(options.size()), options.data());
    if (job == 0) {
        throw lastCupsError();
    }
}

void CupsPrinter::abandonDocument() {
    closeDocument();
    spoolFile_.reset(); // the temporary file goes with it
}

void CupsPrinter::setup(QWidget* parent) {
    checkSchedulerAnswers(); // the dialog lists the printers
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    QPrintDialog dialog(printer_.get(), parent);
    // The printer and its page only: what to print, and how often, is decided in the Print
    // window, so the dialog says that it chooses and offers no print options.
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        for (QAbstractButton* button : buttons->buttons()) {
            switch (buttons->standardButton(button)) {
            case QDialogButtonBox::Ok:
                button->setText(QStringLiteral("&Use Printer"));
                button->setIcon(QIcon());
                break;
            case QDialogButtonBox::Cancel:
                break;
            default:
                button->hide();
                break;
            }
        }
    }
    if (dialog.exec() == QDialog::Accepted) {
        // Margins kept from the printer chosen before would narrow the new one's printable
        // area: take the whole area this printer can print on.
        QPageLayout layout = printer_->pageLayout();
        layout.setMargins(layout.minimumMargins());
        printer_->setPageLayout(layout);
    }
}

} // namespace host
