/*
 * Turns picture names into link values and back, escapes text for HTML, and builds the fixed lines
 * of the page. It also parses a page back into one record per picture. Writing goes name →
 * EncodeLinkPath → FormatPictureCell, between the header and footer lines. Reading undoes those
 * steps in reverse: ReadWebPage loads the whole file, up to kMaxWebPageBytes. ParseWebPage then
 * takes each value from an "IMG SRC=" line with valueAfter, strips its quotes, unescapes entities
 * and decodes %XX. Width and height go through numberOf, which turns anything unusable into 0.
 */
#include "weblist/webpage.h"

#include "core/errors.h"
#include "core/filenames.h"
#include "core/textfile.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>

namespace nubo {

namespace {

// ASCII that may not stand as itself in a link: it would end the value or the tag, start a
// query or fragment, be taken for a scheme or a folder separator, or is not printable.
bool mustEncode(char16_t c)
{
    // Space, every control character below it and DEL are always encoded. A blank left in a value
    // would end it early when valueAfter reads the page back.
    if (c < 0x21 || c == 0x7F)
        return true;
    switch (c) {
    case '"': case '\'': case '<': case '>': case '&': case '%': case '#': case '?':
    case '\\': case ':': case '`': case '^': case '{': case '}': case '|': case '[': case ']':
        return true;
    default:
        return false;
    }
}

// Writes one byte as three characters with uppercase hex, e.g. 0x20 gives "%20" and 0x97 gives
// "%97".
void appendEscape(QString& out, unsigned char byte)
{
    static const char hex[] = "0123456789ABCDEF";
    out += QLatin1Char('%');
    out += QLatin1Char(hex[byte >> 4]);
    out += QLatin1Char(hex[byte & 15]);
}

// -1 marks a character that is not a hex digit, so DecodeLinkPath keeps the "%" as a literal.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The value that follows name in line: up to the first blank or ">" after it; empty when
// neither follows.
QString valueAfter(const QString& line, const QString& name)
{
    // Only the first occurrence of name counts. For `<IMG SRC="t/a.jpg" WIDTH=100 HEIGHT=75
    // BORDER=1>`, "WIDTH=" gives "100", because it stops at the blank before HEIGHT. A value that
    // runs to the end of the line with neither terminator gives an empty result.
    const qsizetype at = line.indexOf(name);
    if (at < 0)
        return QString();
    const qsizetype start = at + name.size();
    qsizetype end = -1;
    for (qsizetype i = start; i < line.size(); ++i) {
        if (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('>')) {
            end = i;
            break;
        }
    }
    return end < 0 ? QString() : line.mid(start, end - start);
}

// A quoted value without its quotes; an unquoted one (pages made elsewhere) as it stands.
QString unquoted(const QString& v)
{
    // At least two characters are needed, so a lone quote character is returned unchanged rather
    // than emptied.
    if (v.size() >= 2 && v.front() == QLatin1Char('"') && v.back() == QLatin1Char('"'))
        return v.mid(1, v.size() - 2);
    return v;
}

// A value that does not parse, is negative or exceeds int gives 0, e.g. "\"120\"" → 120, "-5" → 0,
// "3000000000" → 0.
int numberOf(const QString& v)
{
    bool ok = false;
    const long long n = unquoted(v).toLongLong(&ok);
    return ok && n >= 0 && n <= 0x7fffffff ? int(n) : 0;
}

} // namespace

// Works one UTF-16 unit at a time. Non-ASCII characters, "/" and correctly paired surrogates are
// copied as they are. Encoding applies only to the three cases before the last branch.
QString EncodeLinkPath(const QString& path)
{
    QString out;
    out.reserve(path.size() + 8);
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        // A low surrogate in DC80–DCFF with no high surrogate before it carries one byte,
        // 0x80–0xFF, as c - 0xDC00. For example, 0xDC97 is written "%97".
        if (c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && QChar::isHighSurrogate(path[i - 1].unicode()))) {
            appendEscape(out, static_cast<unsigned char>(c - 0xDC00)); // a byte that is not UTF-8
        } else if (c < 0x80 && mustEncode(c)) {
            appendEscape(out, static_cast<unsigned char>(c));
        } else if (QChar::isSurrogate(c) && !(QChar::isHighSurrogate(c) && i + 1 < path.size()
                                                  && QChar::isLowSurrogate(path[i + 1].unicode()))
            && !(QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(path[i - 1].unicode()))) {
            // A lone surrogate that stands for no byte: its UTF-8 replacement, encoded.
            for (unsigned char b : QByteArrayLiteral("\xEF\xBF\xBD"))
                appendEscape(out, b);
        } else {
            out += QChar(c);
        }
    }
    return out;
}

// Decodes on the name's native bytes, so "%XX" can rebuild bytes that are not UTF-8 before
// NameFromNative turns them back into a name. A "%" needs two characters after it and both must be
// hex. Otherwise it is copied, e.g. "a%20b" → "a b", "%4" stays "%4".
QString DecodeLinkPath(const QString& value)
{
    const QByteArray in = NativeName(value);
    QByteArray bytes;
    bytes.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size()) {
            const int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                bytes += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        bytes += in[i];
    }
    return NameFromNative(bytes);
}

// A single quote becomes the numeric form "&#39;", which UnescapeHtml reads back through its "#"
// branch.
QString EscapeHtmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

// Text without "&" is returned untouched, which skips the copy.
QString UnescapeHtml(const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            out += text[i];
            continue;
        }
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
        // An entity must close with ";" within ten characters of its "&", leaving at most nine for
        // the name. Otherwise the "&" is kept and the scan goes on from the next character.
        if (semi < 0 || semi - i > 10) {
            out += text[i];
            continue;
        }
        const QString name = text.mid(i + 1, semi - i - 1);
        char32_t code = 0;
        if (name == QLatin1String("amp"))
            code = '&';
        else if (name == QLatin1String("lt"))
            code = '<';
        else if (name == QLatin1String("gt"))
            code = '>';
        else if (name == QLatin1String("quot"))
            code = '"';
        else if (name == QLatin1String("apos"))
            code = '\'';
        else if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            // "#x" or "#X" reads hexadecimal, otherwise decimal, e.g. "&#x41;" and "&#65;" both
            // give "A".
            const uint v = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                     : name.mid(1).toUInt(&ok, 10);
            // Zero, surrogate values and anything above 10FFFF are rejected, which leaves code 0,
            // so the entity stays as text.
            if (ok && v > 0 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF))
                code = v;
        }
        if (code == 0) {
            out += text[i];
            continue;
        }
        // Setting i to the semicolon makes the loop's increment continue just past it. Unknown
        // names such as "&copy;" keep their "&" and the rest is copied character by character.
        out += QString::fromUcs4(&code, 1);
        i = semi;
    }
    return out;
}

QStringList WebPageHeaderLines()
{
    return {
        QStringLiteral("<HTML>"),
        QStringLiteral("<HEAD>"),
        // The page is UTF-8; without the declaration a browser guesses.
        QStringLiteral("<META CHARSET=\"UTF-8\">"),
        QStringLiteral("<TITLE>") + EscapeHtmlText(QStringLiteral("画像ファイル一覧")) + QStringLiteral("</TITLE>"),
        QStringLiteral("</HEAD>"),
        QStringLiteral("<BODY BGCOLOR=\"#000000\" TEXT=\"#FFFFFF\" LINK=\"#CC0000\" ALINK=\"#FF3300\" VLINK=\"#330099\">"),
        QStringLiteral("<TR>"),
        QStringLiteral("<CENTER>"),
    };
}

QStringList WebPageFooterLines()
{
    return { QStringLiteral("</BODY>"), QStringLiteral("</HTML>") };
}

// For example, (true, "a.jpg", "t/a.jpg", 100, 75) gives `<TD><A HREF="a.jpg"><IMG SRC="t/a.jpg"
// WIDTH=100 HEIGHT=75 BORDER=1></A></TD>`. Each value is followed by a blank or ">", which is what
// valueAfter needs when the page is read back.
QString FormatPictureCell(bool linked, const QString& href, const QString& src, int width, int height)
{
    QString cell = linked ? QStringLiteral("<TD><A HREF=\"") + href + QStringLiteral("\"><IMG SRC=")
                          : QStringLiteral("<TD><IMG SRC=");
    cell += QLatin1Char('"') + src + QLatin1Char('"');
    cell += QStringLiteral(" WIDTH=") + QString::number(width) + QStringLiteral(" HEIGHT=") + QString::number(height);
    cell += QStringLiteral(" BORDER=1></A></TD>");
    return cell;
}

QList<WebPageRecord> ParseWebPage(const QByteArray& bytes)
{
    QList<WebPageRecord> records;
    // Lines are split on "\n" only. A "\r" before it stays at the line's end, and it does not
    // touch the values, which end at a blank or ">".
    const QString text = DecodeText(bytes);
    qsizetype pos = 0;
    while (pos < text.size() && records.size() < kMaxWebPageRecords) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
        if (end < 0)
            end = text.size();
        const QString line = text.mid(pos, end - pos);
        pos = end + 1;
        if (!line.contains(QLatin1String("IMG SRC=")))
            continue;
        WebPageRecord r;
        // Decoding runs in the reverse order of writing: quotes off, entities back, then %XX back
        // to bytes. A cell without "A HREF=" gets an empty link.
        r.source = DecodeLinkPath(UnescapeHtml(unquoted(valueAfter(line, QStringLiteral("IMG SRC=")))));
        r.width = numberOf(valueAfter(line, QStringLiteral("WIDTH=")));
        r.height = numberOf(valueAfter(line, QStringLiteral("HEIGHT=")));
        r.link = DecodeLinkPath(UnescapeHtml(unquoted(valueAfter(line, QStringLiteral("A HREF=")))));
        records.append(r);
    }
    return records;
}

int ReadWebPage(const QString& path, QList<WebPageRecord>* records)
{
    // Cleared first, so every early error return leaves an empty list.
    records->clear();
    qint64 size = 0;
    const int fd = OpenExactForReading(path, &size);
    if (fd < 0)
        return ErrorFromErrno(errno);
    // A file over the limit is refused before any byte is read or allocated.
    if (size > kMaxWebPageBytes) {
        ::close(fd);
        return ErrPathFileAccess;
    }
    QByteArray bytes;
    bytes.resize(size);
    qint64 got = 0;
    // The loop retries reads interrupted by a signal. A read returning 0 (end of file) or an error
    // ends it.
    while (got < size) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    // errno is saved before close, which may overwrite it.
    const int err = errno;
    ::close(fd);
    // Reading nothing from a non-empty file is an error. An empty file gives no records and
    // ErrNone.
    if (got == 0 && size > 0)
        return ErrorFromErrno(err);
    bytes.truncate(got); // a page cut short while it was read: what was read
    *records = ParseWebPage(bytes);
    return ErrNone;
}

} // namespace nubo
