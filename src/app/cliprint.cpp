/*
 * Implements the print-list and print-album commands, which print a picture folder or an album
 * file into a PDF. Both split their arguments with parse and return 2 on a usage error. Each
 * builds the PDF through MakePdfOutput and hands it to the matching print routine. Results go to
 * the out stream and failures to the err stream, with exit code 0 or 1. Album loading runs through
 * StreamPrompter, which writes any question to the error stream and answers it at once.
 */
#include "app/cliprint.h"

#include "album/albumfile.h"
#include "album/albumprint.h"
#include "catalog/listprint.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/paper.h"
#include "fileops/printoutput.h"
#include "imaging/imagingerrors.h"

namespace nubo::cli {

namespace {
// Splits "SOURCE --pdf OUT.pdf" plus the given flags; false when something is missing.
bool parse(const QStringList& args, const QStringList& flags, QString* source, QString* pdf, QStringList* seen)
{
    // Arguments are consumed left to right: "--pdf" takes the next one, a listed flag is recorded,
    // and the first argument not starting with "--" becomes the source. A second source, an
    // unknown option or a trailing "--pdf" with no value fails. Example: {"pics", "--pdf",
    // "a.pdf", "--names"} with flags {"--names"} gives source pics, pdf a.pdf and seen
    // {"--names"}.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--pdf") && i + 1 < args.size())
            *pdf = args[++i];
        else if (flags.contains(args[i]))
            seen->append(args[i]);
        else if (source->isEmpty() && !args[i].startsWith(QLatin1String("--")))
            *source = args[i];
        else
            return false;
    }
    return !source->isEmpty() && !pdf->isEmpty();
}

// Questions of the album reader go to the error stream; every one is answered No or Cancel.
class StreamPrompter : public Prompter {
public:
    explicit StreamPrompter(QTextStream& err) : err_(err) {}
    // Prints the question and picks the answer from the button set: Ok for an Ok-only question, No
    // for Yes/No, and Cancel for any other set.
    Answer Ask(const QString& text, Buttons buttons, Icon, const QString&) override
    {
        err_ << text << "\n";
        return buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    std::optional<QString> Input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<FileDialogResult> OpenFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<FileDialogResult> SaveFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> PickFolder(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QColor> PickColor(const QColor&) override { return std::nullopt; }
    std::optional<QFont> PickFont(const QFont&) override { return std::nullopt; }

private:
    QTextStream& err_;
};

QSizeF a4()
{
    PaperState p;
    p.Choose(kDefaultSheetIndex);
    return QSizeF(p.WidthMillimetres(), p.HeightMillimetres());
}
} // namespace

int PrintList(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QString folder, pdf;
    QStringList seen;
    if (!parse(args, { QStringLiteral("--names") }, &folder, &pdf, &seen)) {
        err << "nubo-cli print-list: usage: print-list FOLDER --pdf OUT.pdf [--names]\n";
        return 2;
    }
    // A folder that cannot be read is an error, not an empty page.
    if (const int e = FolderErrorNoDrive(folder)) {
        err << "nubo-cli print-list: " << folder << ": " << ErrorDescription(e) << "\n";
        return 1;
    }
    auto output = MakePdfOutput(pdf, a4());
    const ListPrintResult r = PrintFolderList(folder, *output, seen.contains(QStringLiteral("--names")));
    // PageFull still counts as success: r.printed pictures went into the PDF, and only a notice
    // goes to the error stream.
    switch (r.end) {
    case ListPrintEnd::Done:
        out << r.printed << " pictures -> " << pdf << "\n";
        return 0;
    case ListPrintEnd::PageFull:
        out << r.printed << " pictures -> " << pdf << "\n";
        err << "nubo-cli print-list: " << kListPrintPageFull << "\n";
        return 0;
    case ListPrintEnd::LoadFailed:
        err << "nubo-cli print-list: " << r.failedPath << ": " << ImagingErrorMessage(r.loadError) << "\n";
        return 1;
    default:
        err << "nubo-cli print-list: " << pdf << ": " << r.errorText << "\n";
        return 1;
    }
}

int PrintAlbum(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QString album, pdf, origin;
    QStringList rest;
    // --origin and its value are taken out before parse, which knows only --pdf and the given
    // flags and would take "LEFT,TOP" as the album path or reject it.
    for (int i = 0; i < args.size(); ++i)
        if (args[i] == QLatin1String("--origin") && i + 1 < args.size())
            origin = args[++i];
        else
            rest << args[i];
    QStringList seen;
    // Splitting an empty string yields one empty part, so the count of two is checked only when
    // --origin was given.
    const QStringList xy = origin.split(QLatin1Char(','));
    if (!parse(rest, {}, &album, &pdf, &seen) || (!origin.isEmpty() && xy.size() != 2)) {
        err << "nubo-cli print-album: usage: print-album ALBUM --pdf OUT.pdf [--origin LEFT,TOP]\n";
        return 2;
    }
    album::AlbumModel model;
    album::AlbumDocument doc(model);
    doc.paperLookup = album::PaperOfRow;
    StreamPrompter prompter(err);
    if (!album::LoadAlbum(doc, album, prompter)) {
        err << "nubo-cli print-album: " << album << ": not read\n";
        return 1;
    }
    // The album's paper size is in twips; dividing by kTwipsPerMillimetre gives millimetres, and a
    // zero or negative size falls back to the default sheet.
    QSizeF page(doc.paper.width / kTwipsPerMillimetre, doc.paper.height / kTwipsPerMillimetre);
    if (page.width() <= 0 || page.height() <= 0)
        page = a4();
    const album::PrintOrigin o = origin.isEmpty() ? album::PrintOrigin {}
                                                  : album::PrintOrigin { album::OriginFromMillimetres(xy[0].toDouble()),
                                                        album::OriginFromMillimetres(xy[1].toDouble()) };
    auto output = MakePdfOutput(pdf, page);
    if (album::PrintAlbumSheet(*output, model, o) != 0) {
        err << "nubo-cli print-album: " << pdf << ": " << output->ErrorText() << "\n";
        return 1;
    }
    out << album << " -> " << pdf << "\n";
    return 0;
}

} // namespace nubo::cli
