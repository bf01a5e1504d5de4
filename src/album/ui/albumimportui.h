#pragma once
// The album editor's picture import commands: a picture file, a web page's pictures, the
// catalog's page, the scanner and its source, and turning a picture by a chosen angle.
#include "album/albumimport.h"
#include "album/scanner.h"
#include "core/ui/dialogbase.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QListWidget;
class QProgressBar;

namespace nubo {

class AppContext;
class Print1;

// What the album editor asks of the catalog.
struct AlbumImportHooks {
    std::function<bool()> catalogHasPictures;
    // The pictures of the catalog's filled cells, in cell order, and the folder they are in.
    std::function<QList<album::ImportRecord>()> catalogPage;
    std::function<QString()> catalogFolder;
};

// The scan under way: its progress and a cancel button.
class ScanProgress : public DialogBase {
    Q_OBJECT
public:
    explicit ScanProgress(QWidget* parent = nullptr);
    void SetPercent(int percent);

private:
    QProgressBar* bar_ = nullptr;
};

// The scanner sources to choose from.
class ScanSourceDlg : public DialogBase {
    Q_OBJECT
public:
    ScanSourceDlg(const QList<album::ScanSource>& sources, const QString& current, QWidget* parent = nullptr);
    QString Chosen() const;

private:
    QList<album::ScanSource> sources_;
    QListWidget* List1 = nullptr;
};

class AlbumImporter : public QObject {
    Q_OBJECT
public:
    AlbumImporter(AppContext& app, Print1& editor, AlbumImportHooks hooks);

    // The editor's import commands by name ("PicOpen", "HtmOpen", "ListPaste", "RotateAngle",
    // "Scaner", "ScanerSelect"); path: the page the open command chose.
    void Run(const QString& command, const QString& path = QString());
    void PicOpen();
    // Places every picture of a web page (the file dialog asks for one when path is empty).
    void HtmOpen(const QString& path = QString());
    void ListPaste();
    void RotateAngle();
    void SelectSource();
    // Starts a scan into a new picture item at the picture frame; ScanFinished follows.
    void Scan();
    bool Scanning() const { return job_.Running(); }
    ScanProgress* Progress() const { return progress_; }

    // The source chosen (empty: the first one SANE finds).
    QString Source() const { return source_; }
    // Option values given to every scan ("mode", "depth" ...); none: the source's own.
    QList<QPair<QString, QString>> scanOptions;

signals:
    void ScanFinished(int error);

private:
    void scanDone(const album::ScanResult& result);
    album::ImportLayout layout() const;
    bool place(const QList<album::ImportRecord>& records, const QString& folder);

    AppContext& app_;
    Print1& editor_;
    AlbumImportHooks hooks_;
    album::ScanJob job_;
    QPointer<ScanProgress> progress_;
    QString source_;
    QString currentFolder_;
    bool angleOpened_ = false;
};

// Gives the editor its import commands through an importer that lives as long as it does.
AlbumImporter* ConnectAlbumImport(AppContext& app, Print1& editor, AlbumImportHooks hooks);

} // namespace nubo
