#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace nubo {

// The settings file: INI sections and keys compared without regard to case, defaults for
// anything missing, and every write replacing the file whole (temporary file, then rename)
// while keeping all its other lines.
class IniStore {
public:
    // Settings files larger than this are read only this far and never written back.
    static constexpr qint64 kMaxIniBytes = 1024 * 1024;

    explicit IniStore(QString path = QString());

    const QString& path() const { return path_; }
    void setPath(const QString& path);

    // Leading decimal integer of the value ("1234.5" reads 1234, "abc" reads 0), as 16 bits.
    std::int16_t ReadIniInt(const QString& section, const QString& key, int def) const;
    // The same read kept at 32 bits, for values such as window positions in twips.
    std::int32_t ReadIniLong(const QString& section, const QString& key, std::int32_t def) const;
    // At most 255 characters; the default when the section or key is missing.
    QString ReadIniString(const QString& section, const QString& key, const QString& def) const;
    // True when the key is present (even with an empty value).
    bool HasKey(const QString& section, const QString& key) const;
    // True unless the file is there but could not be read whole: then nothing is written to it.
    bool Writable() const { refresh(); return complete_; }
    // Writes one value; false (and the file untouched) when it could not be written.
    bool WriteIniString(const QString& section, const QString& key, const QString& value);
    bool WriteIniInt(const QString& section, const QString& key, long long value);
    // Removes a key; true when the file was written.
    bool DeleteIniKey(const QString& section, const QString& key);

    // While a batch is open, writes stay in memory; closing it saves once.
    void BeginBatch();
    bool EndBatch();

    // The leading-integer rule on its own.
    static long long LeadingInteger(const QString& text);

private:
    void refresh() const;
    bool save();
    int findSection(const QString& section) const;
    int findKey(int sectionLine, const QString& key) const;
    QString valueOf(int line) const;

    QString path_;
    mutable QStringList lines_;
    mutable bool crlf_ = false;
    mutable QDateTime stamp_;
    mutable qint64 size_ = -1;
    mutable bool loaded_ = false;
    mutable bool complete_ = true;
    int batch_ = 0;
    bool dirty_ = false;
};

} // namespace nubo
