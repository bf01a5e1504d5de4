#pragma once
#include <QByteArray>
#include <QString>

namespace nubo {

// File names are bytes. A name that is valid UTF-8 becomes its characters; every byte that is
// not part of valid UTF-8 becomes a lone surrogate U+DC80..U+DCFF, so the exact bytes come back
// with NativeName. Every file-system call of nubo goes through these two, never through a
// lossy decoder.
QString NameFromNative(QByteArrayView bytes);
// The bytes of a name or path. A lone surrogate outside U+DC80..U+DCFF cannot stand for any
// byte: then ok is set false and the result must not reach the file system.
QByteArray NativeName(const QString& name, bool* ok = nullptr);
// True when the text holds bytes that are not valid UTF-8 (lone surrogates).
bool HasRawBytes(const QString& name);
// True when the path maps back to bytes without loss.
bool IsCarriable(const QString& path);
// How a name is shown: as it is when valid UTF-8; as Shift-JIS when its bytes are valid
// Shift-JIS; otherwise with each stray byte written as \xNN.
QString DisplayName(const QString& name);

} // namespace nubo
