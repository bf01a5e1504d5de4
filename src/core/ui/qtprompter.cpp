#include "core/ui/qtprompter.h"

#include "core/about.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace nubo {

QWidget* QtPrompter::owner() const
{
    // A message belongs to the window the user is working in (the album editor, a dialog),
    // so it comes up over that window and not behind it.
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    if (QWidget* w = QApplication::activeWindow())
        return w;
    return parent_;
}

Answer QtPrompter::Ask(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    QMessageBox box(owner());
    QString t = text;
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
    default: return buttons == Buttons::Ok ? Answer::Ok : (buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
    }
}

std::optional<QString> QtPrompter::Input(const QString& prompt, const QString& title, const QString& initial)
{
    bool ok = false;
    const QString v = QInputDialog::getText(owner(), title, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QStringList QtPrompter::QtFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        out.append(parts[i] + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return out;
}

static std::optional<FileDialogResult> runFileDialog(QWidget* parent, const FileDialogRequest& r, bool save)
{
    QFileDialog d(parent, r.title, r.folder);
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = QtPrompter::QtFilters(r.filter);
    if (!filters.isEmpty()) {
        d.setNameFilters(filters);
        if (r.filterIndex >= 0 && r.filterIndex < filters.size())
            d.selectNameFilter(filters[r.filterIndex]);
    }
    if (!r.fileName.isEmpty())
        d.selectFile(r.fileName);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return std::nullopt;
    return FileDialogResult{d.selectedFiles().first(), int(filters.indexOf(d.selectedNameFilter()))};
}

std::optional<FileDialogResult> QtPrompter::OpenFile(const FileDialogRequest& request)
{
    return runFileDialog(owner(), request, false);
}

std::optional<FileDialogResult> QtPrompter::SaveFile(const FileDialogRequest& request)
{
    return runFileDialog(owner(), request, true);
}

std::optional<QString> QtPrompter::PickFolder(const QString& title, const QString& start)
{
    const QString dir = QFileDialog::getExistingDirectory(owner(), title, start);
    if (dir.isEmpty())
        return std::nullopt;
    return dir;
}

std::optional<QColor> QtPrompter::PickColor(const QColor& initial)
{
    const QColor c = QColorDialog::getColor(initial, owner());
    if (!c.isValid())
        return std::nullopt;
    return c;
}

std::optional<QFont> QtPrompter::PickFont(const QFont& initial)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, owner());
    if (!ok)
        return std::nullopt;
    return f;
}

} // namespace nubo
