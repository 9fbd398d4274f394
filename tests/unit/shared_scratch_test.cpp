#include "tests/support/external_tool.h"
#include "tests/unit/save_worker_pictures.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

constexpr int kSavesEach = 600;
constexpr int kWorkers = 2;

// Two processes save JPG files at once through one application folder, which also holds the
// pictures, as two instances of the program sharing a folder do: every save of each succeeds
// and keeps that worker's own picture, and its last JPG shows it.
TEST(SharedScratchFile, TwoInstancesNeverDisturbEachOthersSaves) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    std::array<std::unique_ptr<QProcess>, kWorkers> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers[w] = std::make_unique<QProcess>();
        workers[w]->start(QStringLiteral(JPEG_SAVE_WORKER),
                          {folder + u'/', folder, QString::number(w), QString::number(kSavesEach)});
        ASSERT_TRUE(workers[w]->waitForStarted()) << qPrintable(workers[w]->errorString());
    }
    for (int w = 0; w < kWorkers; ++w) {
        QProcess& worker = *workers[w];
        SCOPED_TRACE("worker " + std::to_string(w));
        // A bound against a hang, far beyond what the saves take.
        ASSERT_TRUE(worker.waitForFinished(10 * 60 * 1000));
        EXPECT_EQ(worker.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(worker.exitCode(), 0) << worker.readAllStandardError().toStdString();
        const QString reference = QStringLiteral("%1/reference-%2.ppm").arg(folder).arg(w);
        testing_support::writePpm(testing_support::workerPicture(w, true), reference);
        const QString last = QStringLiteral("%1/%2-%3.jpg").arg(folder).arg(w).arg(kSavesEach - 2);
        EXPECT_GE(testing_support::psnr(reference, last), 40.0);
    }
}

} // namespace
