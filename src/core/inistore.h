#pragma once
#include "core/settingkeys.h"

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
    // Through a declared key: its default unless another is given where the value is read.
    long long Read(const SettingKey& k) const { return Read(k, k.def); }
    long long Read(const SettingKey& k, long long def) const;
    bool ReadOn(const SettingKey& k) const { return Read(k) != 0; }
    QString ReadText(const SettingKey& k) const;
    bool Has(const SettingKey& k) const { return HasKey(k.Section(), k.Key()); }
    bool Write(const SettingKey& k, long long value) { return WriteIniInt(k.Section(), k.Key(), value); }
    // On-off keys in their stored form ("-1" or "1" for on, "0" for off).
    bool WriteOn(const SettingKey& k, bool on);
    bool WriteText(const SettingKey& k, const QString& value) { return WriteIniString(k.Section(), k.Key(), value); }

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
