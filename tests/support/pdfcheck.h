#pragma once
// Reads printed PDF files from outside, through poppler's command-line tools.
#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>

namespace nubo::test {

// Whether pdftoppm and pdftotext are installed (poppler-utils).
bool HasPoppler();
// Page `page` (1-based) rendered at `dpi`; null on failure.
QImage RenderPdfPage(const QString& pdf, int dpi, int page = 1);
// The number of pages; 0 when the file does not read.
int PdfPageCount(const QString& pdf);
// Bounding boxes of the connected areas whose colour is within `tolerance` of `colour`
// (each channel), largest first; areas under `minPixels` are dropped.
QList<QRect> ColourBoxes(const QImage& page, const QColor& colour, int tolerance = 60, int minPixels = 20);
// The words of page 1 with their boxes in points (1/72 inch) from the page's top-left.
struct PdfWord {
    QString text;
    QRectF box;
};
QList<PdfWord> PdfWords(const QString& pdf);

// Skips the test when poppler is missing.
#define NUBO_REQUIRE_POPPLER()                                                                                        \
    if (!::nubo::test::HasPoppler())                                                                                  \
        QSKIP("poppler-utils (pdftoppm, pdftotext) is not installed");

} // namespace nubo::test
