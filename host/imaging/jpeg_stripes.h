#pragma once

#include "host/imaging/jpeg_compressor.h"
#include "host/imaging/stripe_run.h"

namespace host {

// Stripes of about a megabyte of rows on as many threads as there are cores; one stripe for a
// small picture or a single core.
Stripes jpegStripesFor(const JpegPicture& picture);

// Writes the picture as one baseline JPEG. Several stripes are compressed at once, each as a
// JPEG of its own with the same settings, and joined with restart markers between them: the
// header of the whole picture with a restart interval of one stripe, then each stripe's
// entropy-coded data, RST0 to RST7 in turn between them. Each stripe ends on a byte boundary
// and starts its DC predictions afresh, as a restart does, so the pixels decode exactly as
// from a JPEG made in one piece. Stripe heights are whole MCU rows, rounded down, and few
// enough for the restart interval's 16 bits. Stripes asked as tall as the picture make a JPEG
// in one piece as libjpeg makes it, with no restart markers. The sink is called on the calling
// thread; the first failure is thrown once every thread has stopped.
void writeJpegStripes(const JpegPicture& picture, Stripes stripes, const ByteSink& sink);

} // namespace host
