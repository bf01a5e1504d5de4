/*
 * Implements the prompter with Qt's standard dialogs, each opened over the window the user is
 * working in. A focusChanged handler installed by the constructor records the last non-dialog
 * window to get focus in one process-wide slot. Owner consults that slot after the active modal
 * widget and the active window, and before the main window given at construction. Message boxes
 * get Japanese button captions and a fixed escape answer, file dialogs take filters in the
 * "name|pattern|" form that QtFilters converts, and every picker returns nullopt when the user
 * cancels.
 */
#include "core/ui/qtprompter.h"

#include "core/about.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace nubo {

namespace {
// The window the user was last in; between a dialog closing and the window manager giving the
// focus back there is no active window at all.
QPointer<QWidget>& LastActive()
{
    // A QPointer, so it becomes null when that window is destroyed instead of dangling.
    static QPointer<QWidget> last;
    return last;
}
} // namespace

QtPrompter::QtPrompter(QWidget* parent)
    : parent_(parent)
{
    // Connected only when a QApplication exists, not a bare QCoreApplication; the application is
    // the connection's context, so the handler lives as long as it does.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QApplication::focusChanged, app, [](QWidget*, QWidget* now) {
            // Dialogs come and go; the window they were opened from stays the owner.
            if (now && !qobject_cast<QDialog*>(now->window()))
                LastActive() = now->window();
        });
}

QWidget* QtPrompter::Owner() const
{
    // The window the user is in asked: its message stays in front of it, not of the main window.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    // A dialog that has just closed may still count as active for a moment: not its question.
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    // Falls back to the last non-dialog window that had focus, then to the window given at
    // construction, which may be null.
    if (QWidget* last = LastActive(); last && last->isVisible())
        return last;
    return parent_;
}

Answer QtPrompter::Ask(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    QMessageBox box(Owner());
    QString t = text;
    // Questions built with CRLF line ends, as in the file operations, are normalised to LF.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(t);
    box.setWindowTitle(title.isEmpty() ? ProgramTitle() : title);
    switch (icon) {
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::None: break;
    }
    QMessageBox::StandardButtons b;
    // Esc answers Cancel unless the set has no Cancel button: an Ok-only box escapes to Ok,
    // AbortRetryIgnore to Abort and YesNo to No.
    QMessageBox::StandardButton escape = QMessageBox::Cancel;
    switch (buttons) {
    case Buttons::Ok: b = QMessageBox::Ok; escape = QMessageBox::Ok; break;
    case Buttons::OkCancel: b = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::AbortRetryIgnore: b = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; escape = QMessageBox::Abort; break;
    case Buttons::YesNoCancel: b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case Buttons::YesNo: b = QMessageBox::Yes | QMessageBox::No; escape = QMessageBox::No; break;
    case Buttons::RetryCancel: b = QMessageBox::Retry | QMessageBox::Cancel; break;
    }
    box.setStandardButtons(b);
    box.setEscapeButton(escape);
    // The buttons speak the program's language whatever translations the system has.
    static const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } captions[] = {
        {QMessageBox::Ok, "OK"},
        {QMessageBox::Cancel, "キャンセル"},
        {QMessageBox::Yes, "はい(&Y)"},
        {QMessageBox::No, "いいえ(&N)"},
        {QMessageBox::Abort, "中止(&A)"},
        {QMessageBox::Retry, "再試行(&R)"},
        {QMessageBox::Ignore, "無視(&I)"},
    };
    for (const auto& c : captions) {
        // button() returns null for a standard button that is not in this box, so only the buttons
        // shown are renamed.
        if (QAbstractButton* button = box.button(c.button))
            button->setText(QString::fromUtf8(c.text));
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Abort: return Answer::Abort;
    case QMessageBox::Retry: return Answer::Retry;
    case QMessageBox::Ignore: return Answer::Ignore;
    // Any other result, Cancel included, maps to the answer the escape button gives: Ok for an
    // Ok-only box, No for Yes/No, otherwise Cancel.
    default: return buttons == Buttons::Ok ? Answer::Ok : (buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
    }
}

std::optional<QString> QtPrompter::Input(const QString& prompt, const QString& title, const QString& initial)
{
    bool ok = false;
    const QString v = QInputDialog::getText(Owner(), title, prompt, QLineEdit::Normal, initial, &ok);
    // ok is false when the user cancels, which yields nullopt even if text was typed.
    if (!ok)
        return std::nullopt;
    return v;
}

QStringList QtPrompter::QtFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Pairs are read two parts at a time: "Pictures|*.jpg;*.png|All|*.*|" splits into five parts
    // and gives "Pictures (*.jpg *.png)" and "All (*.*)"; the empty tail has no partner and is
    // dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        out.append(parts[i] + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return out;
}

// Shared by OpenFile and SaveFile: saving accepts a new name, while opening demands an existing
// file.
static std::optional<FileDialogResult> runFileDialog(QWidget* parent, const FileDialogRequest& r, bool save)
{
    QFileDialog d(parent, r.title, r.folder);
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = QtPrompter::QtFilters(r.filter);
    if (!filters.isEmpty()) {
        d.setNameFilters(filters);
        // filterIndex is zero-based into the converted list; an out-of-range index leaves Qt's
        // default selection.
        if (r.filterIndex >= 0 && r.filterIndex < filters.size())
            d.selectNameFilter(filters[r.filterIndex]);
    }
    if (!r.fileName.isEmpty())
        d.selectFile(r.fileName);
    // A dialog closed without acceptance, or accepted with no file, yields nullopt.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return std::nullopt;
    // The filter index is -1 when the chosen filter is not in the list, for instance when no
    // filters were given.
    return FileDialogResult{d.selectedFiles().first(), int(filters.indexOf(d.selectedNameFilter()))};
}

std::optional<FileDialogResult> QtPrompter::OpenFile(const FileDialogRequest& request)
{
    return runFileDialog(Owner(), request, false);
}

std::optional<FileDialogResult> QtPrompter::SaveFile(const FileDialogRequest& request)
{
    return runFileDialog(Owner(), request, true);
}

std::optional<QString> QtPrompter::PickFolder(const QString& title, const QString& start)
{
    const QString dir = QFileDialog::getExistingDirectory(Owner(), title, start);
    // getExistingDirectory returns an empty string on cancel, the only sign of no answer here.
    if (dir.isEmpty())
        return std::nullopt;
    return dir;
}

std::optional<QColor> QtPrompter::PickColor(const QColor& initial)
{
    const QColor c = QColorDialog::getColor(initial, Owner());
    // An invalid colour means the dialog was cancelled.
    if (!c.isValid())
        return std::nullopt;
    return c;
}

std::optional<QFont> QtPrompter::PickFont(const QFont& initial)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, Owner());
    // ok is false when the font dialog is cancelled, whatever font it returns.
    if (!ok)
        return std::nullopt;
    return f;
}

} // namespace nubo
