/*
 * Carries file names between raw bytes and QString without loss. Valid UTF-8 decodes normally, and
 * each other byte becomes one code unit U+DC80..U+DCFF that NativeName turns back into that byte.
 * HasRawBytes and IsCarriable test for such escapes, or for surrogates that stand for no byte.
 * DisplayName makes an escaped name readable, trying Shift-JIS before a \xNN form.
 */
#include "core/filenames.h"

#include "core/textfile.h"

#include <QStringDecoder>

namespace nubo {

namespace {
// Byte b is stored as U+DC00 + b. Only bytes 0x80 and up are ever escaped, so escapes lie in
// U+DC80..U+DCFF.
constexpr char16_t kEscapeBase = 0xDC00;

bool isEscape(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

// Length of the valid UTF-8 sequence at p (0 when the byte does not start one).
int utf8Length(const unsigned char* p, const unsigned char* end)
{
    const unsigned char c = *p;
    if (c < 0x80)
        return 1;
    int n;
    unsigned min, cp;
    if ((c & 0xE0) == 0xC0) { n = 1; min = 0x80; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 2; min = 0x800; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 3; min = 0x10000; cp = c & 0x07; }
    else return 0;
    // end - p counts the lead byte, so n continuation bytes need end - p >= n + 1. For example,
    // lead 0xE3 (n 2) with only 2 bytes left is refused.
    if (end - p <= n)
        return 0;
    for (int i = 1; i <= n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Overlong forms (below min), values past U+10FFFF and encoded surrogates are refused, so
    // those bytes are escaped one at a time instead. For example, C0 80 gives cp 0, which is below
    // 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n + 1;
}

// Strict Shift-JIS (code page 932 byte forms): single bytes or a lead byte with a trail byte.
bool isShiftJis(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) {
            ++p;
            continue;
        }
        if (!((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) || end - p < 2)
            return false;
        const unsigned char t = p[1];
        if (t < 0x40 || t == 0x7F || t > 0xFC)
            return false;
        p += 2;
    }
    return true;
}
} // namespace

QString NameFromNative(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    // Fast paths: the usual plain or valid name. Folder listings call this once per file.
    const auto* q = p;
    // An all-ASCII name decodes as Latin-1, which is identical to UTF-8 for bytes below 0x80.
    while (q < end && *q < 0x80)
        ++q;
    if (q == end)
        return QString::fromLatin1(bytes);
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    QString out;
    out.reserve(bytes.size());
    // Each valid UTF-8 sequence is kept as its character and every other byte is escaped. For
    // example, bytes 61 82 A0 give 'a', U+DC82, U+DCA0, because 0x82 and 0xA0 cannot start a
    // sequence.
    while (p < end) {
        const int n = utf8Length(p, end);
        if (n == 0) {
            out += QChar(char16_t(kEscapeBase + *p));
            ++p;
        } else {
            out += QString::fromUtf8(reinterpret_cast<const char*>(p), n);
            p += n;
        }
    }
    return out;
}

QByteArray NativeName(const QString& name, bool* ok)
{
    if (ok)
        *ok = true;
    // Without escapes, toUtf8 is enough unless a lone surrogate is present. Such a surrogate has
    // no byte form, so it forces the loop below, which clears ok and returns empty.
    if (!HasRawBytes(name)) {
        // No stray byte: but a lone surrogate of another kind cannot be carried either.
        bool lone = false;
        for (qsizetype i = 0; i < name.size() && !lone; ++i) {
            const char16_t c = name[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < name.size() && QChar::isLowSurrogate(name[i + 1].unicode()))
                ++i;
            else if (QChar::isSurrogate(c))
                lone = true;
        }
        if (!lone)
            return name.toUtf8();
    }
    QByteArray out;
    out.reserve(name.size() * 3);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // An escape gives back its single byte. A valid surrogate pair is encoded together, so it
        // becomes one four-byte sequence rather than two broken ones.
        if (isEscape(c)) {
            out += char(c - kEscapeBase);
        } else if (QChar::isHighSurrogate(c) && i + 1 < name.size() && QChar::isLowSurrogate(name[i + 1].unicode())) {
            out += QStringView(name).mid(i, 2).toUtf8();
            ++i;
        } else if (QChar::isSurrogate(c)) {
            if (ok)
                *ok = false;
            return QByteArray();
        } else {
            out += QStringView(name).mid(i, 1).toUtf8();
        }
    }
    return out;
}

bool HasRawBytes(const QString& name)
{
    for (const QChar c : name)
        if (isEscape(c.unicode()))
            return true;
    return false;
}

bool IsCarriable(const QString& path)
{
    bool ok = true;
    NativeName(path, &ok);
    return ok;
}

QString DisplayName(const QString& name)
{
    if (!HasRawBytes(name))
        return name;
    bool ok = true;
    const QByteArray bytes = NativeName(name, &ok);
    // Shift-JIS is tried only when the byte form is strictly valid and the codec is available. A
    // decode with errors or replacement characters falls through to the \xNN form, where U+DC82,
    // for example, prints as \x82.
    if (ok && isShiftJis(bytes)) {
        QStringDecoder dec("Shift_JIS");
        if (dec.isValid()) {
            const QString s = dec.decode(bytes);
            if (!dec.hasError() && !s.contains(QChar(QChar::ReplacementCharacter)))
                return s;
        }
    }
    QString out;
    for (const QChar c : name) {
        if (isEscape(c.unicode()))
            out += QStringLiteral("\\x")
                + QString::number(int(c.unicode() - kEscapeBase), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace nubo
