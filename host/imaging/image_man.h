#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

class QPainter;

namespace host {

class Clipboard;
class Screen;

// The imaging control: holds one picture, the held image, and shows it at its top-left
// corner. Members keep the names the rest of the program knows them by. A failing member
// throws host::Error.
class ImageMan : public QWidget {
    Q_OBJECT

public:
    ImageMan(Clipboard& clipboard, const Screen& screen, QWidget* parent = nullptr);

    // "" empties the control; a path loads that picture file as the held image.
    void setImageFile(const QString& path);
    // The clipboard's picture becomes the held image.
    void PasteClipboard();
    // Redraws the control.
    void Refresh();

    // The control's own size, in twips.
    void setWidth(double twips);
    void setHeight(double twips);

    std::int32_t ImageWidth() const { return image_.width(); }
    std::int32_t ImageHeight() const { return image_.height(); }

    void setModeSetting(std::int16_t value) { modeSetting_ = value; }
    std::int16_t ModeSetting() const { return modeSetting_; }
    void setOptionSetting(std::int16_t value) { optionSetting_ = value; }
    std::int16_t OptionSetting() const { return optionSetting_; }

    // Saving: the held image written in the format that the path's extension names.
    void SaveFile(const QString& path);
    std::int32_t ColorCount() const;
    // Leaves the held image with at most `count` colours (2 to 256) as a palette image.
    // uniformPalette: true takes evenly spaced levels of red, green and blue, false a palette
    // chosen for this image. dither: true spreads each pixel's rounding error to its
    // neighbours, false maps every pixel to its nearest palette colour.
    void ReduceColors(std::int16_t count, bool uniformPalette, bool dither);
    void setJpegQuality(std::int16_t quality) { jpegQuality_ = quality; }
    std::int16_t JpegQuality() const { return jpegQuality_; }

    const QImage& heldImage() const { return image_; }

    // Printing: PrintImage draws the held image scaled into the rectangle given by the four
    // edges, in twips of the page, on the device context of an open print document.
    void setPrinterDC(QPainter* dc) { printerDC_ = dc; }
    void setPrintLeft(double twips) { printLeft_ = twips; }
    void setPrintTop(double twips) { printTop_ = twips; }
    void setPrintRight(double twips) { printRight_ = twips; }
    void setPrintBottom(double twips) { printBottom_ = twips; }
    double PrintLeft() const { return printLeft_; }
    double PrintTop() const { return printTop_; }
    double PrintRight() const { return printRight_; }
    double PrintBottom() const { return printBottom_; }
    void PrintImage();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Clipboard& clipboard_;
    const Screen& screen_;
    QImage image_;
    std::int16_t modeSetting_ = 0;
    std::int16_t optionSetting_ = 0;
    std::int16_t jpegQuality_ = 75;
    QPainter* printerDC_ = nullptr;
    double printLeft_ = 0;
    double printTop_ = 0;
    double printRight_ = 0;
    double printBottom_ = 0;
};

} // namespace host
