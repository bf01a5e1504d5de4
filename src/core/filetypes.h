#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace nubo {

struct TypeFilterRow {
    QString name;
    QString pattern; // patterns separated by ";"
};

struct FileTypeRow {
    QString extension;  // three letters
    QString formatName;
    int formatCode = 0; // below 80 the imaging formats; 80 and up the program's own kinds
    QString pattern;    // "*." + extension
};

struct ExtensionAlias {
    QString pattern; // three characters, lower case, "?" any one character
    int typeIndex = 0;
};

// The fixed type tables, built once at start-up; only the alias table changes afterwards.
struct TypeTables {
    QList<TypeFilterRow> TypeFilterTable; // index 0 to 25
    QList<FileTypeRow> FileTypeTable;     // type index 1 to 30 is element 0 to 29
    QStringList MaskExtensionList;        // index 1 to 27 is element 0 to 26
    QList<ExtensionAlias> ExtensionAliasTable;

    // 1 to 30, or 0 when the name has no type.
    int TypeIndexOfName(const QString& name) const;
    // The format code of the name's extension, or 0; aliases are not consulted.
    int FormatCodeOfName(const QString& name) const;
    // Mode 0: the extension; mode 1: the type index as two digits and "$" ("09$").
    QString TypeSuffix(const QString& name, int mode) const;
    // "name|pattern|name|pattern|..." for the open-file dialogs.
    QString FilterText() const;
    // The row of a type index, or nullptr.
    const FileTypeRow* Row(int typeIndex) const;
    // Rebuilds the aliases from the extension association keys: for each type row, a
    // comma-separated list of further extensions.
    void SetAliases(const QList<QPair<int, QString>>& listsByTypeIndex);
};

// Fills the four tables.
void BuildTypeTables(TypeTables& t);

// Mask dialog extensions and the file search's patterns come from the same list.
constexpr int kMaskTypeCount = 27;

} // namespace nubo
