#pragma once
#include <QByteArray>
#include <QString>

namespace nubo {

// UTF-8 when the bytes are valid UTF-8 (a BOM is dropped), else Shift-JIS as written by older Windows programs.
QString DecodeText(const QByteArray& bytes);
// True when the bytes are valid UTF-8.
bool IsValidUtf8(const QByteArray& bytes);
// Text in Shift-JIS (code page 932 forms) to a string.
QString DecodeShiftJis(const QByteArray& bytes);
QByteArray EncodeShiftJis(const QString& text);

// Reads a whole text file with DecodeText; false when it cannot be read.
bool ReadTextFile(const QString& path, QString* text);
enum class LineEnd { Lf, CrLf };
// Writes UTF-8 through a temporary file in the same folder, renamed over the target when complete.
bool WriteTextFile(const QString& path, const QString& text, LineEnd ends = LineEnd::Lf, QString* error = nullptr);
// Writes bytes the same way: the target is either untouched or complete.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace nubo
