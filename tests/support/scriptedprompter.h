#pragma once
#include "core/prompter.h"

#include <QList>

namespace nubo {

// What a scripted prompter expects and answers, one call at a time, in order.
struct PromptStep {
    enum class Kind { Ask, Input, OpenFile, SaveFile, PickFolder, PickColor, PickFont } kind = Kind::Ask;
    QString text;  // the exact text (prompt or title for dialogs)
    std::optional<Buttons> buttons;
    std::optional<Icon> icon;
    std::optional<QString> title;
    Answer answer = Answer::Ok;
    std::optional<QString> reply; // text, path or folder; nullopt means cancelled
    int filterIndex = 0;
    QColor color;
    QFont font;
};

// Answers from a script; every call that does not match the next step is recorded as a
// failure, so a test proves the exact texts by checking Failures() is empty and Done().
class ScriptedPrompter : public Prompter {
public:
    ScriptedPrompter& ExpectAsk(const QString& text, Buttons buttons, Icon icon, const QString& title, Answer answer);
    ScriptedPrompter& ExpectMessage(const QString& text, const QString& title = QString(), Icon icon = Icon::None);
    ScriptedPrompter& ExpectInput(const QString& prompt, std::optional<QString> reply);
    ScriptedPrompter& ExpectOpenFile(std::optional<QString> path, int filterIndex = 0);
    ScriptedPrompter& ExpectSaveFile(std::optional<QString> path, int filterIndex = 0);
    ScriptedPrompter& ExpectPickFolder(std::optional<QString> folder);
    ScriptedPrompter& ExpectColor(std::optional<QColor> color);
    ScriptedPrompter& ExpectFont(std::optional<QFont> font);
    ScriptedPrompter& Expect(PromptStep step);

    Answer Ask(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    std::optional<QString> Input(const QString& prompt, const QString& title, const QString& initial) override;
    std::optional<FileDialogResult> OpenFile(const FileDialogRequest& request) override;
    std::optional<FileDialogResult> SaveFile(const FileDialogRequest& request) override;
    std::optional<QString> PickFolder(const QString& title, const QString& start) override;
    std::optional<QColor> PickColor(const QColor& initial) override;
    std::optional<QFont> PickFont(const QFont& initial) override;

    bool Done() const { return next_ == steps_.size(); }
    const QStringList& Failures() const { return failures_; }
    // Failures and unused steps as one text, empty when the script ran exactly.
    QString Report() const;
    // Every call seen, as "kind: text", for diagnosing a script.
    const QStringList& Log() const { return log_; }
    // The requests the file dialogs were opened with, in order.
    const QList<FileDialogRequest>& FileRequests() const { return fileRequests_; }

private:
    const PromptStep* take(PromptStep::Kind kind, const QString& what);
    QList<PromptStep> steps_;
    qsizetype next_ = 0;
    QStringList failures_;
    QStringList log_;
    QList<FileDialogRequest> fileRequests_;
};

} // namespace nubo
