#pragma once

#include "host/printer.h"
#include "host/runtime/error.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QStringList>

#include <optional>

namespace testing_support {

// A printer that keeps each document as a picture of its sheet, 96 dots to the inch (15 twips
// to the dot), and records what became of it. A failure can be armed for the beginning of a
// document.
class FakePrinter : public host::Printer {
public:
    // Paper drawn around the printable area on every side, in dots, so that the place of a
    // picture that reaches beyond the printable area can still be measured.
    static constexpr int kMarginDots = 384; // four inches

    struct Document {
        QStringList lines;
        QImage sheet; // the printable area with the margin around it
        bool ended = false;
        bool killed = false;

        // The printable area, as a real printer would put it on paper.
        QImage page() const {
            return sheet.copy(kMarginDots, kMarginDots, sheet.width() - 2 * kMarginDots,
                              sheet.height() - 2 * kMarginDots);
        }

        // What was drawn on the sheet (every dot that is not white), in twips from the
        // printable area's corner; empty when nothing was drawn.
        QRectF markedTwips() const {
            QRect marked;
            for (int y = 0; y < sheet.height(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(sheet.constScanLine(y));
                for (int x = 0; x < sheet.width(); ++x) {
                    if (line[x] != qRgb(255, 255, 255)) {
                        marked |= QRect(x, y, 1, 1);
                    }
                }
            }
            if (marked.isEmpty()) {
                return {};
            }
            marked.translate(-kMarginDots, -kMarginDots);
            return {marked.x() * 15.0, marked.y() * 15.0, marked.width() * 15.0,
                    marked.height() * 15.0};
        }
    };

    QSizeF printable{12240, 15840};     // 8.5 x 11 inches
    std::optional<host::Error> failure; // thrown when document number failAt would begin
    int failAt = 1;
    std::optional<host::Error> failSetup;
    QList<Document> documents;
    int setups = 0;

    QList<Document> printed() const {
        QList<Document> ended;
        for (const Document& d : documents) {
            if (d.ended) {
                ended.append(d);
            }
        }
        return ended;
    }

    QSizeF printableSize() override { return printable; }

    void printLine(const QString& text) override {
        if (!painter_.isActive()) {
            if (failure && documents.size() + 1 == failAt) {
                throw *failure;
            }
            documents.append(Document{});
            QImage& sheet = documents.back().sheet;
            sheet = QImage(qRound(printable.width() / 15) + 2 * kMarginDots,
                           qRound(printable.height() / 15) + 2 * kMarginDots, QImage::Format_RGB32);
            sheet.fill(Qt::white);
            painter_.begin(&sheet);
            // The document's origin is the printable area's corner.
            painter_.translate(kMarginDots, kMarginDots);
        }
        documents.back().lines.append(text);
    }

    QPainter* documentPainter() override { return painter_.isActive() ? &painter_ : nullptr; }

    void endDocument() override {
        if (painter_.isActive()) {
            painter_.end();
            documents.back().ended = true;
        }
    }

    void abandonDocument() override {
        if (painter_.isActive()) {
            painter_.end();
            documents.back().killed = true;
        }
    }

    void setup(QWidget* /*parent*/) override {
        ++setups;
        if (failSetup) {
            throw *failSetup;
        }
    }

private:
    QPainter painter_;
};

} // namespace testing_support
