/*
 * Checks the toolbar button pictures pixel by pixel against a fixed drawing rule. For a given
 * symbol the raised and sunken faces are first held to a common size, palette and outline, then to
 * their own edge shading, and at last compared with each other, since the sunken symbol must be
 * the raised one moved by a pixel. A separate test compares the raised faces of different symbols.
 */
#include "app/toolbar_faces.h"

#include <QColor>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using toolbar_faces::Look;
using toolbar_faces::Symbol;

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kLightGrey = qRgb(192, 192, 192);
const QRgb kDarkGrey = qRgb(128, 128, 128);

// The sixteen colours of the standard palette, written out independently.
const QSet<QRgb> kSixteenColours{
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

// The last column and row of a face 24 pixels wide and 22 high.
constexpr int kRight = 23;
constexpr int kBottom = 21;

// Forces the alpha byte to full, as qRgb does, so comparisons depend on the colour alone.
QRgb at(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xff000000u;
}

// The four corner pixels stay light grey, so the black outline looks rounded; pixels inside it are
// not examined here.
void expectOutline(const QImage& face, const char* what) {
    for (int x = 0; x <= kRight; ++x) {
        for (int y = 0; y <= kBottom; ++y) {
            const bool onEdge = x == 0 || y == 0 || x == kRight || y == kBottom;
            const bool corner = (x == 0 || x == kRight) && (y == 0 || y == kBottom);
            if (corner) {
                EXPECT_EQ(at(face, x, y), kLightGrey) << what << " corner " << x << "," << y;
            } else if (onEdge) {
                EXPECT_EQ(at(face, x, y), kBlack) << what << " outline " << x << "," << y;
            }
        }
    }
}

class FaceRules : public testing::TestWithParam<Symbol> {};

TEST_P(FaceRules, RaisedAndSunkenFollowTheDrawingRule) {
    const QImage raised = toolbar_faces::face(GetParam(), Look::Raised);
    const QImage sunken = toolbar_faces::face(GetParam(), Look::Sunken);
    for (const QImage* face : {&raised, &sunken}) {
        // The loops below use fixed bounds, so a face of another size has to end the test here.
        ASSERT_EQ(face->size(), QSize(24, 22));
        EXPECT_LE(face->colorCount(), 16);
        for (int y = 0; y <= kBottom; ++y) {
            for (int x = 0; x <= kRight; ++x) {
                EXPECT_TRUE(kSixteenColours.contains(at(*face, x, y))) << x << "," << y;
            }
        }
    }
    expectOutline(raised, "raised");
    expectOutline(sunken, "sunken");

    // Raised: white line top and left, then a dark-grey band two pixels wide right and bottom.
    for (int x = 1; x <= 20; ++x) {
        EXPECT_EQ(at(raised, x, 1), kWhite) << "top line " << x;
    }
    for (int y = 1; y <= 18; ++y) {
        // Stops at row 18 because the bottom band takes rows 19 and 20.
        EXPECT_EQ(at(raised, 1, y), kWhite) << "left line " << y;
    }
    for (int i = 1; i <= 22; ++i) {
        for (int band : {1, 2}) {
            // Both bands end at 20: the right one fills columns 21 and 22 down to row 20, the
            // bottom one rows 19 and 20 across to column 20.
            if (i <= 20) {
                EXPECT_EQ(at(raised, kRight - band, i), kDarkGrey) << "right band " << i;
                EXPECT_EQ(at(raised, i, kBottom - band), kDarkGrey) << "bottom band " << i;
            }
        }
    }

    // Sunken: a dark-grey line top and left, nothing white, no band.
    for (int i = 1; i <= 22; ++i) {
        EXPECT_EQ(at(sunken, i, 1), kDarkGrey) << "top line " << i;
        // The interior has 22 columns but only 20 rows, so the left line ends before the top one.
        if (i <= 20) {
            EXPECT_EQ(at(sunken, 1, i), kDarkGrey) << "left line " << i;
        }
    }
    for (int y = 2; y <= 20; ++y) {
        EXPECT_EQ(at(sunken, 22, y), kLightGrey) << "no band on the right " << y;
    }
    for (int x = 2; x <= 22; ++x) {
        EXPECT_EQ(at(sunken, x, 20), kLightGrey) << "no band at the bottom " << x;
        EXPECT_EQ(at(sunken, x, 2), kLightGrey) << "symbol moved down " << x;
    }
    for (int y = 2; y <= 20; ++y) {
        EXPECT_EQ(at(sunken, 2, y), kLightGrey) << "symbol moved right " << y;
    }

    // The raised face's light-grey area, symbol and all, reappears one pixel right and down.
    int symbolPixels = 0;
    for (int y = 2; y <= 18; ++y) {
        for (int x = 2; x <= 20; ++x) {
            // The raised interior, columns 2 to 20 and rows 2 to 18, lands on columns 3 to 21 and
            // rows 3 to 19. That leaves the light-grey margin checked above.
            EXPECT_EQ(at(sunken, x + 1, y + 1), at(raised, x, y)) << x << "," << y;
            symbolPixels += at(raised, x, y) != kLightGrey ? 1 : 0;
        }
    }
    // Two blank faces would pass the shift comparison, so a minimum of drawn pixels is required.
    EXPECT_GT(symbolPixels, 20) << "a symbol is drawn";
}

INSTANTIATE_TEST_SUITE_P(EverySymbol, FaceRules,
                         testing::Values(Symbol::Diskette, Symbol::Glasses, Symbol::Printer,
                                         Symbol::QuestionMark, Symbol::Lightning));

TEST(FaceSymbols, EachButtonHasItsOwnSymbol) {
    // This list is separate from the one given to FaceRules; a new symbol has to be added to both.
    const Symbol symbols[] = {Symbol::Diskette, Symbol::Glasses, Symbol::Printer,
                              Symbol::QuestionMark, Symbol::Lightning};
    for (const Symbol a : symbols) {
        for (const Symbol b : symbols) {
            if (a != b) {
                EXPECT_NE(toolbar_faces::face(a, Look::Raised),
                          toolbar_faces::face(b, Look::Raised));
            }
        }
    }
}

} // namespace
