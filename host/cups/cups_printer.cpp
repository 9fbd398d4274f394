#include "host/cups/cups_printer.h"

#include "host/cups/cups_library.h"
#include "host/cups/cups_probe.h"
#include "host/runtime/bounded_call.h"
#include "host/runtime/error_numbers.h"
#include "host/runtime/log.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QIcon>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <array>

namespace host {

namespace {

// How long the scheduler has to answer each request before printing gives up: a working one
// answers at once.
constexpr std::chrono::seconds kServiceBound{3};
// A request on a connection of our own gives up after the bound by itself; the wait for its
// thread allows it that long and a little more.
constexpr std::chrono::seconds kRequestWait = kServiceBound + std::chrono::seconds(1);
constexpr int kPdfResolution = 1200; // dots per inch of the drawing context
constexpr double kTwipsPerPoint = 20;
constexpr const char* kPrinterStateStopped = "5"; // IPP printer-state "stopped"
const QString kDocumentTitle = QStringLiteral("Skrimo");

// The last error of a CUPS call made on this thread (CUPS keeps it for each thread).
Error lastCupsError(const CupsLibrary& cups) {
    return Error(static_cast<int>(cups.lastError()), QString::fromUtf8(cups.lastErrorString()));
}

// Runs calls to the print service on a thread of their own, so that a scheduler that never
// answers holds up nothing but that thread; a call that does not end in time fails.
template <typename Work> auto callService(std::chrono::milliseconds wait, Work work) {
    auto result = callWithin(wait, std::move(work));
    if (!result) {
        throw errors::printServiceSilent();
    }
    return std::move(*result);
}

// A connection of our own on the calling thread, or the error that says why there is none.
CupsConnection connect(const CupsLibrary& cups) {
    CupsConnection http = connectToScheduler(cups, kServiceBound);
    if (!http) {
        throw errors::printServiceUnreachable();
    }
    return http;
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
    callService(kRequestWait, [&cups, queue] {
        const CupsConnection http = connect(cups);
        cups_dest_t* dest =
            cups.getNamedDest(http.get(), queue.name.constData(),
                              queue.instance.isEmpty() ? nullptr : queue.instance.constData());
        if (dest == nullptr) {
            throw lastCupsError(cups);
        }
        const char* state = cups.getOption("printer-state", dest->num_options, dest->options);
        const bool stopped = state != nullptr && qstrcmp(state, kPrinterStateStopped) == 0;
        cups.freeDests(1, dest);
        if (stopped) {
            throw errors::printerStopped();
        }
        return true;
    });
}

// Qt's printer object asks CUPS with no bound of its own: ask the scheduler first, so that one
// that is not there or does not answer at all is named as such at once.
void checkSchedulerAnswers() {
    switch (schedulerState(kServiceBound)) {
    case SchedulerState::Answers:
        return;
    case SchedulerState::Silent:
        throw errors::printServiceSilent();
    case SchedulerState::Unreachable:
        throw errors::printServiceUnreachable();
    }
}

} // namespace

CupsPrinter::CupsPrinter() = default;

CupsPrinter::~CupsPrinter() {
    abandonDocument();
}

QPrinter& CupsPrinter::printerObject() {
    if (!printer_) {
        // Qt asks CUPS for the printers and the default one's page, each with no bound.
        checkSchedulerAnswers();
        printer_ = callService(kServiceBound,
                               [] { return std::make_unique<QPrinter>(QPrinter::HighResolution); });
    }
    return *printer_;
}

QPrinter& CupsPrinter::printer() {
    printerObject();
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
    // The spool file goes with the request, which may outlive this call.
    spoolFile_->setAutoRemove(false);
    const QString file = spoolFile_->fileName();
    spoolFile_.reset();
    const QByteArray media = printer_->pageLayout().pageSize().key().toUtf8();
    const CupsLibrary& cups = cupsLibrary();
    callService(kRequestWait, [&cups, file, media,
                               queue = splitQueueName(printer_->printerName())] {
        const auto removeSpool = qScopeGuard([&file] { QFile::remove(file); });
        std::array<cups_option_t, 2> options{{
            {const_cast<char*>("media"), const_cast<char*>(media.constData())},
            // The document already has the page's size: place it as it is.
            {const_cast<char*>("print-scaling"), const_cast<char*>("none")},
        }};
        const CupsConnection http = connect(cups);
        const int job = cups.printFile2(
            http.get(), queue.name.constData(), file.toLocal8Bit().constData(),
            kDocumentTitle.toUtf8().constData(), static_cast<int>(options.size()), options.data());
        if (job == 0) {
            throw lastCupsError(cups);
        }
        return job;
    });
}

void CupsPrinter::abandonDocument() {
    closeDocument();
    spoolFile_.reset(); // the temporary file goes with it
}

void CupsPrinter::setup(QWidget* parent) {
    printerObject();
    // The dialog lists the printers, asking CUPS on this thread: it opens only once the same
    // question has been answered in time.
    const QStringList printers =
        callService(kServiceBound, [] { return QPrinterInfo::availablePrinterNames(); });
    if (printers.isEmpty()) {
        throw errors::noPrinter();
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
