// Saving speed, file size and colour fidelity on desktop screenshots, side by side with Qt's
// PNG writer, plain libjpeg-turbo, libimagequant and ImageMagick's convert.
//
//   build/bench/image_formats_bench --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true     (one line)
//
// Counters: bytes = file size, psnr = dB against the source, read back from the file by Qt's
// decoder. ImageMagick's times include its start-up and reading the source (an uncompressed
// PPM, the cheapest for it to read). libimagequant runs on as many threads as it likes
// (OpenMP); our reducer uses one.
#include "host/imaging/color_quantizer.h"
#include "host/imaging/held_image.h"
#include "host/imaging/picture_files.h"
#include "output/save_step.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <libimagequant.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

// POSIX leaves this declaration to the program; run() hands it to its children so that they
// inherit this process's environment.
extern char** environ;

namespace {

// Both members hold the same pixels: the PPM is written from the converted image, so every writer
// under test starts from one source.
struct Corpus {
    QImage image;
    QString ppm; // the same picture for ImageMagick
};

// Made on first use and removed with its contents at process exit, so a saved file is still there
// when its size and fidelity are measured after the timed loop.
QTemporaryDir& scratchDir() {
    static QTemporaryDir dir;
    return dir;
}

// The names are fixed, so each iteration overwrites the file of the one before and the counters
// describe the last one written.
QString out(const char* name) {
    return scratchDir().filePath(QString::fromLatin1(name));
}

// Loads a picture once per height and keeps it; 1080 selects the smaller one and any other height
// the larger. The returned reference stays good because std::map does not move its elements on
// insertion. Benchmarks call this before their timed loop, which keeps decoding and the PPM write
// out of the results.
const Corpus& corpus(int height) {
    static std::map<int, Corpus> loaded;
    auto it = loaded.find(height);
    if (it == loaded.end()) {
        const QString name = height == 1080 ? QStringLiteral("desktop-1920x1080")
                                            : QStringLiteral("desktop-3840x2160");
        Corpus c;
        // Four bytes a pixel in QRgb layout: psnr() and the giflib benchmark read the rows through
        // a QRgb pointer.
        c.image = QImage(QStringLiteral(SKRIMO_CORPUS_DIR "/") + name + QStringLiteral(".png"))
                      .convertToFormat(QImage::Format_RGB32);
        c.ppm = scratchDir().filePath(name + QStringLiteral(".ppm"));
        c.image.save(c.ppm, "PPM");
        it = loaded.emplace(height, c).first;
    }
    return it->second;
}

// Takes a as it is, so a must already be in a 32-bit RGB format; b may have any format, such as
// the palette image a GIF gives, but must cover a's width and height.
double psnr(const QImage& a, const QImage& b0) {
    const QImage b = b0.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int dr = qRed(p[x]) - qRed(q[x]);
            const int dg = qGreen(p[x]) - qGreen(q[x]);
            const int db = qBlue(p[x]) - qBlue(q[x]);
            sum += dr * dr + dg * dg + db * db;
        }
    }
    // The mean runs over three channels per pixel. If every channel is off by 1, the mean is 1 and
    // the result 10 * log10(65025), about 48.1 dB. Identical pictures have no finite value, so
    // they are reported as 99.
    const double mse = sum / (3.0 * a.width() * a.height());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Runs a program without a shell and waits for it.
bool run(std::vector<std::string> args) {
    // These pointers borrow the characters of args, which is this function's own copy and outlives
    // the spawn. The list must end in a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Success needs a normal exit with status 0; a child ended by a signal counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs after the timed loop, so reading the file back costs the result nothing. The fidelity check
// is asked for in the GIF and JPG rows, where saving can change the pixels.
void reportFile(benchmark::State& state, const QString& path, const QImage& source, bool withPsnr) {
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
    if (withPsnr) {
        state.counters["psnr"] = psnr(source, QImage(path));
    }
}

void skrimoSave(benchmark::State& state, const char* name, int quality, bool withPsnr) {
    const Corpus& c = corpus(static_cast<int>(state.range(0)));
    const QString path = out(name);
    for (auto _ : state) {
        host::writePictureFile(c.image, path, quality);
    }
    reportFile(state, path, c.image, withPsnr);
}

// Builds a command such as convert desktop-1920x1080.ppm -colors 256 im.gif, with full paths. The
// options stand after the input so that they act on the picture already read, and the output's
// extension selects the format.
void imageMagickSave(benchmark::State& state, const char* name, std::vector<std::string> options,
                     bool withPsnr) {
    const Corpus& c = corpus(static_cast<int>(state.range(0)));
    const QString path = out(name);
    std::vector<std::string> args{"/usr/bin/convert", c.ppm.toStdString()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(path.toStdString());
    for (auto _ : state) {
        if (!run(args)) {
            state.SkipWithError("convert failed");
            // Leaving here also skips reportFile, so a failed run does not report the size of a
            // file it did not finish.
            return;
        }
    }
    reportFile(state, path, c.image, withPsnr);
}

void BM_Png_Skrimo(benchmark::State& s) {
    skrimoSave(s, "skrimo.png", 75, false);
}
void BM_Png_Qt(benchmark::State& state) {
    const Corpus& c = corpus(static_cast<int>(state.range(0)));
    const QString path = out("qt.png");
    for (auto _ : state) {
        // A new writer in each pass opens the file afresh, and its destruction at the end of the
        // pass closes the file within the measured time.
        QImageWriter writer(path, "png");
        writer.write(c.image);
    }
    reportFile(state, path, c.image, false);
}
// Qt's writer at the zlib level ours uses (2 for unfiltered rows, 3 after the Paeth filter):
// the same effort, so the difference is the filter choice and the row handling.
void BM_Png_QtMatchedLevel(benchmark::State& state) {
    const Corpus& c = corpus(static_cast<int>(state.range(0)));
    const QString path = out("qt-level.png");
    for (auto _ : state) {
        // The division below rounds up because Qt's own conversion truncates. Level 2 gives 190 /
        // 9 = 21, and 21 * 9 / 91 is 2 again; without the added 8 it would be 20, which Qt turns
        // into level 1. Level 3 gives 31, which comes back as 3.
        QImageWriter writer(path, "png");
        // Qt takes 0-100 and gives zlib level * 9 / 91 of it.
        writer.setCompression((static_cast<int>(state.range(1)) * 91 + 8) / 9);
        writer.write(c.image);
    }
    reportFile(state, path, c.image, false);
}
void BM_Png_ImageMagick(benchmark::State& s) {
    imageMagickSave(s, "im.png", {}, false);
}

// The GIF road of the save step: reduce to 256 colours with dithering, then write.
void BM_Gif256_Skrimo(benchmark::State& state) {
    const Corpus& c = corpus(static_cast<int>(state.range(0)));
    const QString path = out("skrimo.gif");
    for (auto _ : state) {
        host::writePictureFile(host::reduceColors(c.image, 256, true), path, 75);
    }
    reportFile(state, path, c.image, true);
}
// The colour reducer alone in each of its modes: 256 or 16 colours, with or without error
// diffusion, on a palette chosen for the picture.
void BM_Reduce_Skrimo(benchmark::State& state) {
    const Corpus& c = corpus(static_cast<int>(state.range(0)));
    const int colours = static_cast<int>(state.range(1));
    const bool dither = state.range(2) != 0;
    // Declared outside the loop so that the last result is left for the fidelity check; no file is
    // written, so this row has no size counter.
    QImage reduced;
    for (auto _ : state) {
        reduced = host::reduceColors(c.image, colours, dither);
    }
    state.counters["psnr"] = psnr(c.image, reduced);
}
// giflib's own quantizer (median cut, no dithering), for comparison with ours.
void BM_Gif256_GiflibQuantize(benchmark::State& state) {
    const Corpus& c = corpus(static_cast<int>(state.range(0)));
    const int w = c.image.width();
    const int h = c.image.height();
    // giflib wants each channel in its own array. The split is done before the loop and is not
    // timed. The local out holds palette indices and hides the function out() here.
    std::vector<GifByteType> red(static_cast<std::size_t>(w) * h), green(red.size()),
        blue(red.size()), out(red.size());
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(c.image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            red[i] = static_cast<GifByteType>(qRed(line[x]));
            green[i] = static_cast<GifByteType>(qGreen(line[x]));
            blue[i] = static_cast<GifByteType>(qBlue(line[x]));
        }
    }
    std::vector<GifColorType> map(256);
    for (auto _ : state) {
        // Reset in each pass, because giflib writes the number of colours it actually used back
        // into it.
        int size = 256;
        GifQuantizeBuffer(static_cast<unsigned>(w), static_cast<unsigned>(h), &size, red.data(),
                          green.data(), blue.data(), out.data(), map.data());
    }
    // Rebuilds the picture from indices and palette in memory. This row therefore times quantizing
    // alone, while the other Gif256 rows include writing the GIF.
    QImage result(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const GifColorType& m = map[out[static_cast<std::size_t>(y) * w + x]];
            result.setPixel(x, y, qRgb(m.Red, m.Green, m.Blue));
        }
    }
    state.counters["psnr"] = psnr(c.image, result);
}
void BM_Gif256_ImageMagick(benchmark::State& s) {
    imageMagickSave(s, "im.gif", {"-colors", "256"}, true);
}
// libimagequant at the given speed (1 best to 10 fastest) with full dithering, written by the
// same GIF writer as ours, so that both rows time the whole road.
void BM_Gif256_Libimagequant(benchmark::State& state) {
    const Corpus& c = corpus(static_cast<int>(state.range(0)));
    // libimagequant reads R, G, B, A bytes in that order. It keeps a pointer to these pixels
    // instead of a copy, so rgba must outlive each liq_image made from it. The conversion is not
    // timed.
    const QImage rgba = c.image.convertToFormat(QImage::Format_RGBA8888);
    const QString path = out("liq.gif");
    for (auto _ : state) {
        liq_attr* attr = liq_attr_create();
        liq_set_speed(attr, static_cast<int>(state.range(1)));
        liq_set_max_colors(attr, 256);
        liq_image* image =
            liq_image_create_rgba(attr, rgba.constBits(), rgba.width(), rgba.height(), 0);
        liq_result* result = nullptr;
        if (liq_image_quantize(image, attr, &result) != LIQ_OK) {
            state.SkipWithError("liq_image_quantize failed");
            return;
        }
        liq_set_dithering_level(result, 1.0F);
        QImage indexed(rgba.size(), QImage::Format_Indexed8);
        // Remapping goes through row pointers because Qt pads Indexed8 rows to a multiple of four
        // bytes: a width of 1366 would take 1368 bytes a row, which one unbroken block would not
        // match.
        std::vector<unsigned char*> rows(static_cast<std::size_t>(rgba.height()));
        for (int y = 0; y < rgba.height(); ++y) {
            rows[static_cast<std::size_t>(y)] = indexed.scanLine(y);
        }
        liq_write_remapped_image_rows(result, image, rows.data());
        // Asked for only after remapping, since that step can still refine the palette. The
        // entries belong to result, so they are copied into the table before it is destroyed;
        // there may be fewer than 256.
        const liq_palette* palette = liq_get_palette(result);
        QList<QRgb> table;
        for (unsigned i = 0; i < palette->count; ++i) {
            table.append(qRgb(palette->entries[i].r, palette->entries[i].g, palette->entries[i].b));
        }
        indexed.setColorTable(table);
        host::writePictureFile(indexed, path, 75);
        liq_result_destroy(result);
        liq_image_destroy(image);
        liq_attr_destroy(attr);
    }
    reportFile(state, path, c.image, true);
}

void BM_Jpeg100_Skrimo(benchmark::State& s) {
    skrimoSave(s, "skrimo.jpg", 100, true);
}
// The program's whole JPG road, as Save As takes it: the scratch BMP written and read back, then
// the JPG at quality 100.
void BM_JpegRoad_Skrimo(benchmark::State& state) {
    const Corpus& c = corpus(static_cast<int>(state.range(0)));
    const QString folder = scratchDir().path() + QStringLiteral("/");
    const QString path = out("road.jpg");
    for (auto _ : state) {
        // A new holder for each pass, filled from the source again, so no pass starts from what
        // the previous saveStep left in it; filling it is part of the measured time.
        host::HeldImage held;
        held.replace(c.image);
        output::saveStep(held, folder, path, false);
    }
    reportFile(state, path, c.image, true);
}
// libjpeg-turbo alone with the same settings (quality 100, 4:4:4), from ready RGB rows into
// memory, then one write of the result.
void BM_Jpeg100_LibjpegTurbo(benchmark::State& state) {
    const Corpus& c = corpus(static_cast<int>(state.range(0)));
    // Three bytes a pixel, as JCS_RGB with three components expects; converted once, outside the
    // measured time.
    const QImage rgb = c.image.convertToFormat(QImage::Format_RGB888);
    const QString path = out("turbo.jpg");
    for (auto _ : state) {
        jpeg_compress_struct info{};
        jpeg_error_mgr errors{};
        // The error handler must be in place before jpeg_create_compress, which already reports
        // through it. The standard one prints a fatal error and exits the process.
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        // A null buffer with size 0 makes jpeg_mem_dest allocate memory itself and enlarge it as
        // needed; releasing it is left to the caller.
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = static_cast<JDIMENSION>(rgb.width());
        info.image_height = static_cast<JDIMENSION>(rgb.height());
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        // Needs in_color_space to be set already. It also resets quality and sampling, so both are
        // chosen after it.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 100, TRUE);
        // The defaults store colour at half resolution in both directions; factors of 1 for every
        // component give 4:4:4.
        for (int i = 0; i < info.num_components; ++i) {
            info.comp_info[i].h_samp_factor = 1;
            info.comp_info[i].v_samp_factor = 1;
        }
        jpeg_start_compress(&info, TRUE);
        // jpeg_write_scanlines advances next_scanline itself, which is what ends this loop.
        while (info.next_scanline < info.image_height) {
            auto* row =
                const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
            jpeg_write_scanlines(&info, &row, 1);
        }
        // Finishing flushes the last bytes and settles buffer and size, so the file is written
        // only after it. Destroying the compressor does not release the buffer, hence the separate
        // free.
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
        std::fwrite(buffer, 1, size, f);
        std::fclose(f);
        std::free(buffer);
    }
    reportFile(state, path, c.image, true);
}

void BM_Bmp_Skrimo(benchmark::State& s) {
    skrimoSave(s, "skrimo.bmp", 75, false);
}
void BM_Bmp_ImageMagick(benchmark::State& s) {
    imageMagickSave(s, "im.bmp", {"-type", "TrueColor"}, false);
}
void BM_Tif_Skrimo(benchmark::State& s) {
    skrimoSave(s, "skrimo.tif", 75, false);
}
void BM_Tif_ImageMagick(benchmark::State& s) {
    imageMagickSave(s, "im.tif", {"-compress", "zip"}, false);
}
void BM_Pcx_Skrimo(benchmark::State& s) {
    skrimoSave(s, "skrimo.pcx", 75, false);
}
void BM_Pcx_ImageMagick(benchmark::State& s) {
    imageMagickSave(s, "im.pcx", {}, false);
}
void BM_Dcx_Skrimo(benchmark::State& s) {
    skrimoSave(s, "skrimo.dcx", 75, false);
}
void BM_Dcx_ImageMagick(benchmark::State& s) {
    imageMagickSave(s, "im.dcx", {}, false);
}

// The height given here comes back as state.range(0). Wall-clock time is used because a convert
// child's work, like that of extra threads, does not show in the CPU time of the benchmark's own
// thread.
void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_Png_Skrimo)->Apply(sizes);
BENCHMARK(BM_Png_Qt)->Apply(sizes);
// Runs every pairing of height and zlib level, four rows in all; the level arrives as
// state.range(1).
BENCHMARK(BM_Png_QtMatchedLevel)
    ->ArgsProduct({{1080, 2160}, {2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Png_ImageMagick)->Apply(sizes);
BENCHMARK(BM_Gif256_Skrimo)->Apply(sizes);
// Eight rows: two heights, 256 or 16 colours, and dithering on (1) or off (0), read as ranges 0, 1
// and 2.
BENCHMARK(BM_Reduce_Skrimo)
    ->ArgsProduct({{1080, 2160}, {256, 16}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Gif256_GiflibQuantize)->Apply(sizes);
BENCHMARK(BM_Gif256_ImageMagick)->Apply(sizes);
// The second argument is libimagequant's speed, so each height is measured at 7 and at 10.
BENCHMARK(BM_Gif256_Libimagequant)
    ->ArgsProduct({{1080, 2160}, {7, 10}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Jpeg100_Skrimo)->Apply(sizes);
BENCHMARK(BM_Jpeg100_LibjpegTurbo)->Apply(sizes);
BENCHMARK(BM_JpegRoad_Skrimo)->Apply(sizes);
BENCHMARK(BM_Bmp_Skrimo)->Apply(sizes);
BENCHMARK(BM_Bmp_ImageMagick)->Apply(sizes);
BENCHMARK(BM_Tif_Skrimo)->Apply(sizes);
BENCHMARK(BM_Tif_ImageMagick)->Apply(sizes);
BENCHMARK(BM_Pcx_Skrimo)->Apply(sizes);
BENCHMARK(BM_Pcx_ImageMagick)->Apply(sizes);
BENCHMARK(BM_Dcx_Skrimo)->Apply(sizes);
BENCHMARK(BM_Dcx_ImageMagick)->Apply(sizes);

BENCHMARK_MAIN();
