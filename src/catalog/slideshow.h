#pragma once
#include "core/settings.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

namespace nubo {

class IniStore;

// The show's options: section SlideOption, with the show area in twips.
struct SlideShowOptions {
    SlideOptions base;
    int ScreenLeft = 1170, ScreenTop = 3495, ScreenWidth = 5670, ScreenHeight = 5085;
};
SlideShowOptions ReadSlideOptions(const IniStore& ini);
// Writes the keys the options dialog writes; false when the file could not be written.
bool WriteSlideOptions(IniStore& ini, const SlideShowOptions& o);
// The area the size dialog stores (the four keys).
bool WriteSlideArea(IniStore& ini, const QRect& twips);

// Where the picture goes inside the show window's client area (both in pixels): rule 0 and 1
// keep its own size, rule 2 shrinks it only when it is larger, rule 3 always fits it; the
// result keeps the proportions and is centred.
QRect SlidePictureRect(int sizeRule, QSize client, QSize picture);

// The show window's area in twips for a size rule; nullopt for rule 1 (the whole screen).
std::optional<QRect> SlideWindowArea(const SlideShowOptions& o);

// The clock that advances the show; tests step it by hand.
class SlideClock {
public:
    virtual ~SlideClock() = default;
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
};

// One picture of the show: with "every picture" a catalog entry in display order, otherwise a
// cell of the current page. An archive member's path is its archive's folder joined with the
// member's name: no file of that name is read, the member comes out of the archive.
struct SlidePicture {
    QString path;
    QString archiveName;
    bool selected = false;
    int entry = -1; // the catalog entry (list index)
};

// The catalog's pages, for the page keys.
struct SlidePaging {
    int cellsPerPage = 0;
    int page = 1; // 1 based
    int lastPage = 1;
};

class CatalogModel;

// What the catalog hands to a slideshow.
struct SlideSource {
    QList<SlidePicture> entries; // every picture of the list, in display order
    QList<SlidePicture> cells; // the pictures of the current page's cells
    SlidePaging paging;
    int currentEntry = 0; // the catalog's current entry number (list index + 1); 0 none
    bool viewMode = false;

    // The catalog's pictures in the folder they were listed from.
    static SlideSource Of(const CatalogModel& model, const QString& folder, SlidePaging paging);
    // The pictures a show of a kind (SlideSelect) goes through.
    const QList<SlidePicture>& For(int slideSelect) const { return slideSelect == 2 ? entries : cells; }
    // Where a show of a kind starts: the current picture's place among its pictures in view
    // mode, else (and when the current picture is not among them) the first.
    int StartPosition(int slideSelect) const;
    // The entries of the positions marked in a show of a kind.
    QList<int> MarkedEntries(int slideSelect, const QList<int>& positions) const;
};

// Whether a show picture is there to load: a plain file, or the archive holding a member.
bool SlidePictureExists(const SlidePicture& p);
// A show picture through the one loader (a member extracted from its archive by `extract`
// into workDir); null when it could not be shown.
using SlideExtract = std::function<int(const QString& archivePath, const QString& member, QString* extracted)>;
QImage LoadSlidePicture(const SlidePicture& p, bool upright, const SlideExtract& extract, const QString& workDir);

enum class SlideKey { Tab, ShiftTab, Control, Escape, Space, Left, Up, Right, Down, PageUp, PageDown, Other };
enum class SlideButton { Left, Right, Middle };

// The show's stepping and marks, without any window.
class SlideShow {
public:
    SlideShow(QList<SlidePicture> pictures, SlideOptions options, int startPosition, SlidePaging paging,
        SlideClock& clock);

    // Shows a position (1 based); set by the window.
    std::function<void(int position)> show;
    // Ends the show.
    std::function<void()> close;
    // Opens the options dialog over the show.
    std::function<void()> openOptions;

    // The first step.
    void Start();
    void Forward();
    void Back();
    void Key(SlideKey key);
    void TimerTick();
    void ClickOnPicture(SlideButton button);
    void ClickOutside(SlideButton button);
    void DoubleClickOnPicture();
    // New options taken while the show runs (the right button's options dialog).
    void SetOptions(const SlideOptions& options);

    int Position() const { return position_; }
    int LastPosition() const { return int(pictures_.size()); }
    bool Backwards() const { return backwards_; }
    const SlidePicture* Picture(int position) const;
    // The marked positions, in order.
    QList<int> MarkedPositions() const;
    // The timer's restarts.
    void RestartTimer();
    void PauseTimer() { clock_.Stop(); }

private:
    bool selectedAt(int position) const;
    void display();
    QList<SlidePicture> pictures_;
    SlideOptions o_;
    int start_;
    SlidePaging paging_;
    SlideClock& clock_;
    int position_ = 0;
    bool backwards_ = false;
    QList<bool> marks_;
};

} // namespace nubo
