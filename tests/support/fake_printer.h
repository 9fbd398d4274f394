#pragma once

#include "host/printer.h"
#include "host/runtime/error.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QStringList>

#include <optional>

namespace testing_support {

// A printer that keeps each document as a picture of its page, 96 dots to the inch, and
// records what became of it. A failure can be armed for the beginning of a document.
class FakePrinter : public host::Printer {
public:
    struct Document {
        QStringList lines;
        QImage page;
        bool ended = false;
        bool killed = false;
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
            documents.back().page = QImage(qRound(printable.width() / 15),
                                           qRound(printable.height() / 15), QImage::Format_RGB32);
            documents.back().page.fill(Qt::white);
            painter_.begin(&documents.back().page);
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
