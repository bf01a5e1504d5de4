/*
 * Reads PDF output by running poppler's command-line tools as child processes and parsing what
 * they print: a rendered page, the page count, and the words of page 1 with their boxes.
 * ColourBoxes works on a rendered page alone and finds areas of one colour by flood fill. Each
 * tool call goes through run, whose success flag callers check before they use the output.
 */
#include "pdfcheck.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdlib>

namespace nubo::test {

namespace {
QByteArray run(const QString& program, const QStringList& args, bool* ok)
{
    QProcess p;
    p.start(program, args);
    *ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}
} // namespace

bool HasPoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QImage RenderPdfPage(const QString& pdf, int dpi, int page)
{
    QTemporaryDir dir;
    // With -singlefile, pdftoppm writes the stem plus .png without a page number, which is the
    // name read back below.
    const QString stem = dir.filePath(QStringLiteral("page"));
    bool ok = false;
    run(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
            QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), pdf, stem },
        &ok);
    // The image is loaded before dir goes out of scope and deletes the file.
    return ok ? QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32) : QImage();
}

int PdfPageCount(const QString& pdf)
{
    bool ok = false;
    const QByteArray info = run(QStringLiteral("pdfinfo"), { pdf }, &ok);
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info));
    return ok && m.hasMatch() ? m.captured(1).toInt() : 0;
}

QList<QRect> ColourBoxes(const QImage& page, const QColor& colour, int tolerance, int minPixels)
{
    const int w = page.width(), h = page.height();
    // A pixel matches when red, green and blue are each within tolerance; with 60, (200, 30, 30)
    // matches pure red because the differences are 55, 30 and 30.
    const auto near = [&](int x, int y) {
        const QRgb p = page.pixel(x, y);
        return std::abs(qRed(p) - colour.red()) <= tolerance && std::abs(qGreen(p) - colour.green()) <= tolerance
            && std::abs(qBlue(p) - colour.blue()) <= tolerance;
    };
    QList<QRect> boxes;
    // A pixel is marked when it is first pushed, so each one is visited once.
    std::vector<char> seen(std::size_t(w) * h, 0);
    std::vector<QPoint> stack;
    QList<QPair<int, QRect>> found;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (seen[std::size_t(y) * w + x] || !near(x, y))
                continue;
            QRect r(x, y, 1, 1);
            int n = 0;
            stack.push_back({ x, y });
            seen[std::size_t(y) * w + x] = 1;
            // Depth-first fill over the four side neighbours, so a diagonal touch starts a
            // separate area; n counts the area's pixels and r grows to their bounding box.
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++n;
                r = r.united(QRect(p, QSize(1, 1)));
                for (const QPoint d : { QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1) }) {
                    const QPoint q = p + d;
                    if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h)
                        continue;
                    char& s = seen[std::size_t(q.y()) * w + q.x()];
                    if (!s && near(q.x(), q.y())) {
                        s = 1;
                        stack.push_back(q);
                    }
                }
            }
            if (n >= minPixels)
                found.append({ n, r });
        }
    // Areas are ordered by pixel count, not box size; the stable sort keeps equal areas in the
    // order their first pixel was found, top row first.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& f : found)
        boxes.append(f.second);
    return boxes;
}

QList<PdfWord> PdfWords(const QString& pdf)
{
    bool ok = false;
    const QByteArray html = run(QStringLiteral("pdftotext"),
        { QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
            QStringLiteral("-") },
        &ok);
    QList<PdfWord> words;
    if (!ok)
        return words;
    // The reader stops at the end or at the first XML error, so broken output gives the words read
    // up to that point.
    QXmlStreamReader xml(html);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            const double x0 = a.value(QLatin1String("xMin")).toDouble(), y0 = a.value(QLatin1String("yMin")).toDouble();
            const double x1 = a.value(QLatin1String("xMax")).toDouble(), y1 = a.value(QLatin1String("yMax")).toDouble();
            // readElementText moves past the word's end tag and returns its text.
            words.append({ xml.readElementText(), QRectF(QPointF(x0, y0), QPointF(x1, y1)) });
        }
    }
    return words;
}

} // namespace nubo::test
