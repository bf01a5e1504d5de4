#pragma once
// The web picture page as a file format: how it is written (header, one cell line per
// picture, footer) and how it is read back as a list of pictures.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace nubo {

// A name or relative path as it may stand between the quotes of HREF or SRC: every byte that
// could end the value, start markup, change how the link is resolved ("?", "#", "\", ":") or
// is not UTF-8 is written %XX; "/" is kept as the folder separator.
QString EncodeLinkPath(const QString& path);
// The reverse: %XX back to the exact bytes of the name (names that are not UTF-8 included).
QString DecodeLinkPath(const QString& value);
// Text between tags: & < > " ' as entities.
QString EscapeHtmlText(const QString& text);
// &amp; &lt; &gt; &quot; &#39; &#NN; &#xNN; back to characters (others are kept as they are).
QString UnescapeHtml(const QString& text);

// The lines before the first cell.
QStringList WebPageHeaderLines();
// The lines after the last cell.
QStringList WebPageFooterLines();
// One picture's cell. href is the picture as seen from the page, src its thumbnail (both
// already encoded); an unlinked cell has no anchor opening but the same closing text.
QString FormatPictureCell(bool linked, const QString& href, const QString& src, int width, int height);

// One picture of a page read back.
struct WebPageRecord {
    QString source; // the IMG SRC value, decoded
    int width = 0, height = 0;
    QString link; // the A HREF value, decoded; empty when the cell has no link
};

// Pages larger than this are not read.
inline constexpr qint64 kMaxWebPageBytes = 16 * 1024 * 1024;
// At most this many pictures are taken from one page.
inline constexpr int kMaxWebPageRecords = 100000;

// The pictures of a page: every line holding "IMG SRC=" gives one (only its first picture);
// each value runs to the next blank or ">" and loses its enclosing quotes. Text that is not
// UTF-8 is read as Shift-JIS.
QList<WebPageRecord> ParseWebPage(const QByteArray& bytes);
// Reads a page file (a regular file of at most kMaxWebPageBytes); 0 or an error number.
[[nodiscard]] int ReadWebPage(const QString& path, QList<WebPageRecord>* records);

} // namespace nubo
