/*
 * Draws a caption by running a separate program, then searches a screenshot for it pixel by pixel.
 * Each drawing is reduced to its fully inked pixels, and these slide over the picture until an
 * offset fits. The ink is picked with a stricter threshold than the picture is tested with, so a
 * glyph rendered somewhat lighter on screen still matches.
 */
#include "tests/e2e/support/captions.h"

#include "tests/e2e/support/child_process.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace e2e {

namespace {

// Text is black; a pixel the glyphs cover at least this much is dark on any light face.
bool dark(Rgb p) {
    return std::max({p.r, p.g, p.b}) <= 120;
}
bool fullyInked(Rgb p) {
    return std::max({p.r, p.g, p.b}) <= 51;
}

} // namespace

std::vector<Image> drawCaption(XSession& session, const std::string& caption,
                               const CaptionFont& font, const EnvChanges& environment) {
    // Numbers the files across calls, so that a later caption in the same session folder does not
    // overwrite an earlier one.
    static int drawn = 0;
    const std::string prefix =
        (session.folder() / ("caption" + std::to_string(++drawn) + "-")).string();
    EnvChanges env = session.environment();
    // Values from the caller replace the session's own of the same name.
    for (const auto& [name, value] : environment) {
        env[name] = value;
    }
    const CommandResult result =
        runCommand({CAPTION_MASK, prefix, font.points, font.bold ? "bold" : "plain", caption}, env);
    if (result.exitCode != 0) {
        throw std::runtime_error("caption_mask failed: " + result.err);
    }
    std::vector<Image> drawings;
    for (int quarter = 0; quarter < 4; ++quarter) {
        drawings.push_back(readImage(prefix + std::to_string(quarter) + ".png"));
    }
    return drawings;
}

std::optional<Point> findWhole(const Image& picture, const Image& caption) {
    std::vector<Point> ink;
    // The box starts inside out, so the first inked pixel sets all four sides.
    int left = caption.width, right = -1, top = caption.height, bottom = -1;
    for (int y = 0; y < caption.height; ++y) {
        for (int x = 0; x < caption.width; ++x) {
            if (fullyInked(caption.at(x, y))) {
                ink.push_back({x, y});
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (ink.empty()) {
        throw std::runtime_error("the drawn caption has no ink");
    }
    std::vector<Point> margin;
    // The columns directly beside the ink, left - 1 and right + 1, are not tested, because the
    // partly covered edge of a glyph can fall there.
    for (int y = top; y <= bottom; ++y) {
        for (int x : {left - 3, left - 2, right + 2, right + 3}) {
            margin.push_back({x, y});
        }
    }
    // The toolkit may end a mnemonic's underline a pixel sooner than the drawing does; a
    // glyph cut short misses far more.
    const auto allowedMisses = static_cast<std::ptrdiff_t>(ink.size() / 200);
    // Offsets place the caption's ink box and its margin columns inside the picture.
    for (int oy = -top; oy + bottom < picture.height; ++oy) {
        // The bounds keep every lookup inside the picture: at ox = 3 - left the outermost margin
        // column lands on x = 0. Blank borders of the drawing may hang over the edge, so an offset
        // can be negative.
        for (int ox = 3 - left; ox + right + 3 < picture.width; ++ox) {
            const auto at = [&](Point p) {
                return picture.at(ox + p.x, oy + p.y);
            };
            // The allowance is a whole-number division: 450 inked pixels may miss 2, fewer than
            // 200 none.
            const auto missing =
                std::count_if(ink.begin(), ink.end(), [&](Point p) { return !dark(at(p)); });
            if (missing <= allowedMisses &&
                std::none_of(margin.begin(), margin.end(), [&](Point p) { return dark(at(p)); })) {
                return Point{ox, oy};
            }
        }
    }
    return std::nullopt;
}

std::optional<Point> findWhole(const Image& picture, const std::vector<Image>& drawings) {
    for (const Image& drawing : drawings) {
        if (const std::optional<Point> found = findWhole(picture, drawing)) {
            return found;
        }
    }
    return std::nullopt;
}

} // namespace e2e
