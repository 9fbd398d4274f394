#include "host/ui/late_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QProxyStyle>

namespace host {

namespace {

// A standard icon that a style makes at its first use, for the widget it was asked for.
class LateIconEngine : public QIconEngine {
public:
    LateIconEngine(const QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
        : style_(style)
        , which_(which)
        , widget_(widget) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    // The toolkit's icon for the button is a picture of its own: never null, made or not.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("skrimo-late"); }
    QIconEngine* clone() const override { return new LateIconEngine(*this); }

private:
    const QIcon& icon() {
        if (!made_ && style_ != nullptr) {
            made_ = true;
            icon_ = style_->standardIcon(which_, nullptr, widget_.data());
        }
        return icon_;
    }

    QPointer<const QStyle> style_;
    QStyle::StandardPixmap which_;
    QPointer<const QWidget> widget_;
    bool made_ = false;
    QIcon icon_;
};

// The style the application had, which it draws with; only the menu bar's icon comes late.
class LateMenuBarIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton && option == nullptr) {
            return QIcon(new LateIconEngine(baseStyle(), which, widget));
        }
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

} // namespace

void readMenuBarIconLate() {
    if (dynamic_cast<LateMenuBarIconStyle*>(QApplication::style()) == nullptr) {
        // Around the style the application made: no second one is made.
        QApplication::setStyle(new LateMenuBarIconStyle(QApplication::style()));
    }
}

} // namespace host
