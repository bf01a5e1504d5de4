#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <sys/types.h>

namespace nubo {

// UTF-8 when the bytes are valid UTF-8 (a BOM is dropped), else Shift-JIS as written by older Windows programs.
QString DecodeText(const QByteArray& bytes);
// True when the bytes are valid UTF-8.
bool IsValidUtf8(QByteArrayView bytes);
// Text in Shift-JIS (code page 932 forms) to a string.
QString DecodeShiftJis(const QByteArray& bytes);
QByteArray EncodeShiftJis(const QString& text);

// Opens a regular file for reading by the exact bytes of its name, without blocking on a FIFO;
// the descriptor, or -1 with errno set (EISDIR for anything but a regular file). *size receives
// the file's length.
[[nodiscard]] int OpenExactForReading(const QString& path, qint64* size = nullptr);
// The same as a stdio stream (for the picture libraries); nullptr with errno set on failure.
std::FILE* OpenExactStream(const QString& path, qint64* size = nullptr);
// Opens a file by the exact bytes of its name (QFile alone spells some names wrongly): a read
// never blocks on a FIFO, and only regular files open. False with errno set on failure.
[[nodiscard]] bool OpenExact(QFile& file, const QString& path, QIODevice::OpenMode mode = QIODevice::ReadOnly);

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

// A new file written piece by piece (an archive) that takes the target's place the way
// ReplaceFileContents does: only when complete, checked and synced. Abandoned, the temporary
// file removed, unless Commit succeeds.
class ReplacementFile {
public:
    explicit ReplacementFile(const QString& target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Makes the temporary file beside the target; 0 or an error number.
    [[nodiscard]] int Open();
    // The temporary file, unbuffered so that a failed write shows at once.
    QFile& Device() { return file_; }
    int Descriptor() const { return fd_; }
    // Puts the new file in place. With expectedSize given the file must have that length.
    // Returns 0 or an error number (61 when the disk is full); on failure the target is untouched.
    [[nodiscard]] int Commit(qint64 expectedSize = -1);
    void Abandon();
    // The system's words for the last failure.
    QString ErrorText() const { return errorText_; }

private:
    int fail(int err);
    QString target_;
    QByteArray resolved_, temp_;
    QFile file_;
    int fd_ = -1;
    QString errorText_;
};

// Writes UTF-8 through a temporary file in the same folder, renamed over the target when complete.
[[nodiscard]] bool WriteTextFile(const QString& path, const QString& text, LineEnd ends = LineEnd::Lf, QString* error = nullptr);
// Writes bytes the same way: the target is either untouched or complete.
[[nodiscard]] bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace nubo
