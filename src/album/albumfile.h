#pragma once
// The album file (.ALF) and the label file (.ZQK) of the sibling label program: one text file
// plus one 24-bit BMP per picture item beside it (name.P01, name.P02 ...).
//
// Lines end in CR LF; strings are quoted, numbers use "." in every locale. An album file is
// written in UTF-8, a label file in Shift-JIS (the label program reads nothing else); both are
// read in either encoding.
#include "album/albummodel.h"
#include "core/textfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace nubo {
class Prompter;
}

namespace nubo::album {

inline constexpr char kAlbumHeader[] = "ｻﾞｸﾛﾓﾝﾀﾞｲｪﾝﾎ Data File";
inline constexpr int kDefaultSheetIndex = 9;
inline constexpr int kUserDefinedSheetIndex = 42;

// A text item's text as one line: each line break becomes two characters of code 11 (a bare
// LF too), each double quote the character of code 12. Decoding reverses it (line breaks come
// back as LF).
QString EncodeAlbumText(const QString& text);
QString DecodeAlbumText(const QString& line);
// The picture file of the n-th written picture: "trip.alf" -> "trip.P03"; "trip" -> "trip.B03".
QString AlbumPictureFileName(const QString& albumFileName, int n);

// Splits a line into at most n fields at commas outside quoted parts (a quoted part ends at a
// quote followed by a comma or by the end of the line); one quote is removed from each end.
QStringList AlbumFields(const QString& line, int n);
// A line holding one field: the whole line, one quote removed from each end.
QString AlbumOneField(const QString& line);
// The leading number of a field (blanks skipped, 0 when none), always finite.
double AlbumNumber(const QString& field);
// Numbers as the file writes them: "." as the decimal point, no exponent.
QString AlbumNumberText(double v);

// The paper of the sheet: SheetIndex, PaperName and the size in twips.
struct AlbumPaper {
    int index = kDefaultSheetIndex;
    QString name;
    double width = 0, height = 0; // twips
};
// The paper table (index -> paper); nullopt for an index outside it.
using PaperLookup = std::function<std::optional<AlbumPaper>(int index)>;

// Values of a loaded file kept unchanged through the next save (0 and empty for a new album).
struct AlbumCarried {
    double albumNumber1 = 0;
    QString albumString7, albumString8;
    std::array<double, 4> albumNumbers11 {};
    double frameNumber1 = 0, frameNumber4 = 0;
    qint64 frameColour = 0;
    QString paperName;
    double paperWidth10 = 0, paperHeight10 = 0; // tenths of twips as read (32-bit values)
    std::array<double, 3> paperNumbers {}; // tenths, as read
    double paperNumber7 = 0;
    int LoadedTextCount = 0, LoadedPictureCount = 0;
};

// One picture record of a file.
struct AlbumPictureRecord {
    double scale = 1;
    int left = 0, top = 0, width = 0, height = 0; // twips
    int border = 0;
    QString folder; // as read; never used to find or remove files
    QString fileName; // bare name (no folder parts)
    QString nativeFileName; // the same bytes taken as a file name, for names made on another system
};

// What ReadAlbumFile finds.
struct AlbumFileData {
    int sheetIndexField = 0;
    QString printWaku;
    bool hasFrameLine = false, hasPaperLine = false;
    int frameWidth10mm = 0, frameHeight10mm = 0;
    AlbumCarried carried;
    std::vector<AlbumText> texts; // record 0 is the template
    std::vector<AlbumPictureRecord> pictures; // records 1.. at 0..
};

enum class AlbumReadStatus { Ok, CannotOpen, Empty, WrongFormat };
// Parses the bytes of an album or label file. Every count is bounded by the lines present.
AlbumReadStatus ParseAlbumFile(const QByteArray& bytes, AlbumFileData* out);

// FileBmpInfo: the pictures an album lists, without loading it. BC is 0 on any error.
struct AlbumBmpInfo {
    int BC = 0;
    QStringList BDir, Bfn;
};
AlbumBmpInfo FileBmpInfoOfBytes(const QByteArray& bytes);
AlbumBmpInfo FileBmpInfo(const QString& fullPathName);

// The album being edited: the items, the paper, the file it came from and what it carries.
struct AlbumDocument {
    explicit AlbumDocument(AlbumModel& m)
        : model(m)
    {
    }
    AlbumModel& model;
    AlbumPaper paper;
    PaperLookup paperLookup;
    QString printWaku = QStringLiteral("Nubo"); // AlbumPrintWaku
    AlbumCarried carried;
    QString AlbumFolder, AlbumFileName;
    QString albumDir; // the AlbumDir setting
    QString caption; // the window's caption, kept as saving and loading change it
    std::function<void(bool busy)> busy; // hourglass while saving and loading
    FileWriter writer = FileWriter::System(); // tests make the disk run full through it

    // Clears the items and the loaded-state values (picAlbumClear).
    void Clear();
};

// The text of the file for the current album; with frame set only the items whose top-left
// corner lies in it, placed relative to it. pictures receives the items written, in order.
QByteArray AlbumFileBytes(const AlbumDocument& doc, const QString& path, const QRect* frame, std::vector<int>* pictures);
// A written picture as its BMP bytes, resampled to the item's size on the screen.
QByteArray AlbumPictureBytes(const AlbumPicture& p, double tppX, double tppY);

// Saves the album to path with its questions (overwrite, selection frame). Writes every
// picture and the album to temporary files first and renames them into place only when all
// are complete (the replaced files go to the trash); only then are the album's old picture
// files above the new count moved to the trash, by bare name in the album's folder. Returns
// true when saved.
bool WriteAlbumFile(AlbumDocument& doc, const QString& path, Prompter& prompter, const QString& helpFile = QString());

// Loads an album: clears the document, reads the file, sets the paper and the selection frame,
// then BuildAlbumSheet. False when nothing was loaded (the album stays cleared).
bool ReadAlbumFile(AlbumDocument& doc, const QString& path, Prompter& prompter, AlbumFileData* data);
void BuildAlbumSheet(AlbumDocument& doc, const QString& path, const AlbumFileData& data, Prompter& prompter);
// ReadAlbumFile then BuildAlbumSheet.
bool LoadAlbum(AlbumDocument& doc, const QString& path, Prompter& prompter);

} // namespace nubo::album
