#pragma once

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs tools that are not ours (ImageMagick, netpbm, libtiff's and giflib's tools) on files the
// program wrote, so that tests see the files as other programs read them.
namespace testing_support {

struct ToolResult {
    int exitCode = -1;
    QString out;
    QString err;
};

inline ToolResult runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    ToolResult result;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("%1 did not finish: %2").arg(program, process.errorString());
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// A binary PPM of the image, written without any of the program's own code.
inline void writePpm(const QImage& image, const QString& path) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(QStringLiteral("P6\n%1 %2\n255\n").arg(rgb.width()).arg(rgb.height()).toLatin1());
    for (int y = 0; y < rgb.height(); ++y) {
        out.write(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    }
}

// ImageMagick's count of pixels that differ between two pictures ("-1" when it cannot compare).
inline QString differingPixels(const QString& a, const QString& b) {
    const ToolResult r =
        runTool(QStringLiteral("compare"),
                {QStringLiteral("-metric"), QStringLiteral("AE"), a, b, QStringLiteral("null:")});
    return r.exitCode == 0 || r.exitCode == 1 ? r.err.trimmed() : QStringLiteral("-1 ") + r.err;
}

// ImageMagick's peak signal-to-noise ratio of b against a, in dB ("inf" when equal).
inline double psnr(const QString& a, const QString& b) {
    const ToolResult r =
        runTool(QStringLiteral("compare"),
                {QStringLiteral("-metric"), QStringLiteral("PSNR"), a, b, QStringLiteral("null:")});
    bool ok = false;
    const double value = r.err.trimmed().section(u' ', 0, 0).toDouble(&ok);
    return ok ? value : -1;
}

// identify -format for the first frame.
inline QString identify(const QString& format, const QString& path) {
    return runTool(QStringLiteral("identify"), {QStringLiteral("-format"), format, path + "[0]"})
        .out.trimmed();
}

} // namespace testing_support
