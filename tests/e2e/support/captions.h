#pragma once

// Captions looked for in screenshots, drawn in the program's own font on the same display, so
// that a screenshot shows whether a control shows its whole caption.
#include "tests/e2e/support/images.h"
#include "tests/e2e/support/x_session.h"

#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct CaptionFont {
    std::string points = "default"; // the program's window font at this size, or the toolkit's
    bool bold = false;
};

// The caption ("&" marks a mnemonic) in black on white, drawn on the session's display at each
// quarter-pixel position, as text centred between pixels is drawn; `environment` is what the
// program got beyond the session's own (a scale factor, say).
std::vector<Image> drawCaption(XSession& session, const std::string& caption,
                               const CaptionFont& font, const EnvChanges& environment = {});

// Where the drawn caption stands whole in the picture: every pixel that its glyphs cover fully
// is dark there (but one in 200, for the ends of underlines), and the columns two and three pixels
// beside its ink hold nothing dark. So a caption cut short is not found, nor a word that is only
// the start of a longer one.
std::optional<Point> findWhole(const Image& picture, const Image& caption);
// The first of the drawings found whole.
std::optional<Point> findWhole(const Image& picture, const std::vector<Image>& drawings);

} // namespace e2e
