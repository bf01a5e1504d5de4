#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

namespace nubo {

enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Icon { None, Critical, Question, Exclamation, Information };
// The answers carry the values the system's message box returns.
enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct FileDialogRequest {
    QString title;
    QString folder;      // where the dialog starts
    QString fileName;    // the name proposed
    QString filter;      // "name|pattern|name|pattern" as the type tables build it
    int filterIndex = 0; // the filter row chosen at start (0 based)
};

struct FileDialogResult {
    QString path;
    int filterIndex = 0;
};

// Every question, message, file dialog and folder picker goes through one Prompter, so a
// test can script the answers and check the exact texts.
class Prompter {
public:
    virtual ~Prompter() = default;

    // A message box; returns the button pressed (Cancel or No when closed otherwise).
    virtual Answer Ask(const QString& text, Buttons buttons, Icon icon, const QString& title) = 0;
    // A one-line text entry; nullopt when cancelled.
    virtual std::optional<QString> Input(const QString& prompt, const QString& title, const QString& initial) = 0;
    virtual std::optional<FileDialogResult> OpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<FileDialogResult> SaveFile(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> PickFolder(const QString& title, const QString& start) = 0;
    virtual std::optional<QColor> PickColor(const QColor& initial) = 0;
    virtual std::optional<QFont> PickFont(const QFont& initial) = 0;

    // A plain message with an OK button.
    void Message(const QString& text, const QString& title = QString(), Icon icon = Icon::None)
    {
        Ask(text, Buttons::Ok, icon, title);
    }
};

} // namespace nubo
