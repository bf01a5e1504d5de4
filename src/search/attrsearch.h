#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <sys/stat.h>

namespace nubo {

// File attribute bits as the search dialog counts them.
namespace fattr {
enum : int { ReadOnly = 1, Hidden = 2, System = 4, Directory = 16, Archive = 32 };
}

// The attributes of a file on this system: hidden for a name starting with "."; read-only when
// the user may not write it or it has no write permission for anyone; system and archive from
// the user.DOSATTRIB extended attribute that files from Windows shares carry.
int FileAttributes(const QByteArray& native, const QString& name, const struct stat& st);
// The attribute byte of a user.DOSATTRIB value ("0x20" text, possibly followed by more data).
int DosAttributes(const QByteArray& value);

// The folder and pattern of a typed search path: the path itself when it is a folder (pattern
// "*.*"); else the text before its last "/" ("/" for a file in the root) and the name after
// it; a bare name searches the root of the current folder's file system.
struct SearchPathParts {
    QString folder, pattern;
};
SearchPathParts SplitSearchPath(const QString& text, const QString& currentFolder);

// The attribute search: files (or folders) below SearchDir whose attributes include all of
// SearchAttr and whose names match SearchSpec, optionally through every subfolder.
class CFiles {
public:
    struct Hit {
        QString name, folder; // folder ends in "/"
        qint64 length = 0;
        QDateTime stamp;
        int attr = 0;
    };

    // Kept as spelled; ends in "/".
    QString SearchDir() const { return dir_; }
    void SetSearchDir(const QString& folder);
    // Trimmed; matched without regard to case, "*.*" every name.
    QString SearchSpec() const { return spec_; }
    void SetSearchSpec(const QString& pattern);
    int SearchAttr = 0;
    bool Recurse = false;
    int SearchType() const { return type_; }
    // 0 files, 1 folders; any other value is ignored.
    void SetSearchType(int type);

    int Count() const { return int(hits_.size()); }
    // Outside 0 .. Count() - 1 these give empty text and zero values.
    QString File(int i) const;
    QString Path(int i) const;
    QString PathFile(int i) const;
    qint64 Length(int i) const;
    QDateTime Stamp(int i) const;
    int Attr(int i) const;
    // The result as a 52-column line: name, size, date, time and attribute letters.
    QString DirEntry(int i) const;

    // Runs the search on the calling thread (the dialog runs it on a worker). Stops at the next
    // entry once stop is set, keeping what was found; found counts the hits as they come.
    void Refresh(const std::atomic<bool>* stop = nullptr, std::atomic<int>* found = nullptr);

private:
    QString dir_ = QStringLiteral("/"), spec_ = QStringLiteral("*.*");
    int type_ = 0;
    QList<Hit> hits_;
};

// The 52-column line of a hit.
QString FormatDirEntry(const CFiles::Hit& h);

} // namespace nubo
