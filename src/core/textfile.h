#pragma once
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>
#include <sys/types.h>

namespace nubo {

// UTF-8 when the bytes are valid UTF-8 (a BOM is dropped), else Shift-JIS as written by older Windows programs.
QString DecodeText(const QByteArray& bytes);
// True when the bytes are valid UTF-8.
bool IsValidUtf8(const QByteArray& bytes);
// Text in Shift-JIS (code page 932 forms) to a string.
QString DecodeShiftJis(const QByteArray& bytes);
QByteArray EncodeShiftJis(const QString& text);

// Reads a whole text file with DecodeText; false when it cannot be read.
[[nodiscard]] bool ReadTextFile(const QString& path, QString* text);
enum class LineEnd { Lf, CrLf };
// The one place where file bytes are written, replaceable so that a test can make the disk
// run full (or fail otherwise) at a chosen moment.
struct FileWriter {
    // Writes like ::write; returns the bytes written or -1 with errno set.
    std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
    static FileWriter System();
};

// Writes every byte through writer, going on after short writes and interruptions; false with
// errno set on failure (a write of nothing counts as a full disk).
bool WriteAllBytes(const FileWriter& writer, int fd, const char* data, std::size_t size);

// Replaces a file the user owns: the bytes go to a new file in the same folder, which is
// flushed, checked and synced to the disk before it is renamed over the target; on any failure
// the target is untouched and the temporary file removed. A link is followed to the file it
// names; a new file gets the usual permissions, a replaced one keeps its own. Returns 0 or an
// error number (61 when the disk is full).
[[nodiscard]] int ReplaceFileContents(const QString& path, const QByteArray& bytes,
    const FileWriter& writer = FileWriter::System(), QString* error = nullptr);

// Writes UTF-8 through a temporary file in the same folder, renamed over the target when complete.
[[nodiscard]] bool WriteTextFile(const QString& path, const QString& text, LineEnd ends = LineEnd::Lf, QString* error = nullptr);
// Writes bytes the same way: the target is either untouched or complete.
[[nodiscard]] bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace nubo
