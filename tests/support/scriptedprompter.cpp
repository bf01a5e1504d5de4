/*
 * Implements a Prompter whose answers come from a queue of expected steps. The Expect methods
 * append steps. Each prompt call passes through take, which logs the call, checks it against the
 * step at next_ and advances only when the kind matches; the specific method then compares texts
 * and options and returns the scripted reply. Mismatches are collected as failure texts instead of
 * stopping the run, and Report joins them with the steps that were never reached.
 */
#include "scriptedprompter.h"

namespace nubo {

namespace {
// Names used in the log and in failure texts; "?" appears only for a value outside the enum.
const char* kindName(PromptStep::Kind k)
{
    switch (k) {
    case PromptStep::Kind::Ask: return "ask";
    case PromptStep::Kind::Input: return "input";
    case PromptStep::Kind::OpenFile: return "open-file";
    case PromptStep::Kind::SaveFile: return "save-file";
    case PromptStep::Kind::PickFolder: return "pick-folder";
    case PromptStep::Kind::PickColor: return "pick-color";
    case PromptStep::Kind::PickFont: return "pick-font";
    }
    return "?";
}
} // namespace

ScriptedPrompter& ScriptedPrompter::Expect(PromptStep step)
{
    steps_.append(std::move(step));
    return *this;
}

ScriptedPrompter& ScriptedPrompter::ExpectAsk(const QString& text, Buttons buttons, Icon icon, const QString& title,
                                              Answer answer)
{
    PromptStep s;
    s.text = text;
    s.buttons = buttons;
    s.icon = icon;
    s.title = title;
    s.answer = answer;
    // All three options are set here, so each is compared, and an empty scripted title must be met
    // by an empty title.
    return Expect(s);
}

ScriptedPrompter& ScriptedPrompter::ExpectMessage(const QString& text, const QString& title, Icon icon)
{
    // A plain message is an Ask with OK alone, answered OK.
    return ExpectAsk(text, Buttons::Ok, icon, title, Answer::Ok);
}

ScriptedPrompter& ScriptedPrompter::ExpectInput(const QString& prompt, std::optional<QString> reply)
{
    PromptStep s;
    s.kind = PromptStep::Kind::Input;
    s.text = prompt;
    s.reply = std::move(reply);
    return Expect(s);
}

ScriptedPrompter& ScriptedPrompter::ExpectOpenFile(std::optional<QString> path, int filterIndex)
{
    PromptStep s;
    s.kind = PromptStep::Kind::OpenFile;
    s.reply = std::move(path);
    s.filterIndex = filterIndex;
    return Expect(s);
}

ScriptedPrompter& ScriptedPrompter::ExpectSaveFile(std::optional<QString> path, int filterIndex)
{
    PromptStep s;
    s.kind = PromptStep::Kind::SaveFile;
    s.reply = std::move(path);
    s.filterIndex = filterIndex;
    return Expect(s);
}

ScriptedPrompter& ScriptedPrompter::ExpectPickFolder(std::optional<QString> folder)
{
    PromptStep s;
    s.kind = PromptStep::Kind::PickFolder;
    s.reply = std::move(folder);
    return Expect(s);
}

ScriptedPrompter& ScriptedPrompter::ExpectColor(std::optional<QColor> color)
{
    PromptStep s;
    s.kind = PromptStep::Kind::PickColor;
    if (color) {
        s.color = *color;
        // The empty reply only marks the step as answered; without a colour the reply stays
        // nullopt and the call reports a cancel.
        s.reply = QString();
    }
    return Expect(s);
}

ScriptedPrompter& ScriptedPrompter::ExpectFont(std::optional<QFont> font)
{
    PromptStep s;
    s.kind = PromptStep::Kind::PickFont;
    if (font) {
        s.font = *font;
        s.reply = QString();
    }
    return Expect(s);
}

const PromptStep* ScriptedPrompter::take(PromptStep::Kind kind, const QString& what)
{
    // Every call is logged before it is matched, so Log also shows calls that failed.
    log_.append(QString::fromLatin1(kindName(kind)) + QStringLiteral(": ") + what);
    if (next_ >= steps_.size()) {
        failures_.append(QStringLiteral("unexpected %1: %2").arg(QLatin1String(kindName(kind)), what));
        return nullptr;
    }
    const PromptStep& s = steps_[next_];
    // On a kind mismatch next_ does not advance, so the same step still waits for the following
    // call.
    if (s.kind != kind) {
        failures_.append(QStringLiteral("step %1: expected %2, got %3: %4")
                             .arg(next_)
                             .arg(QLatin1String(kindName(s.kind)), QLatin1String(kindName(kind)), what));
        return nullptr;
    }
    ++next_;
    return &s;
}

Answer ScriptedPrompter::Ask(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    const PromptStep* s = take(PromptStep::Kind::Ask, text);
    // Without a usable step, the prompt closes as OK for an OK-only box and as Cancel otherwise.
    if (!s)
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    // take has already advanced next_, so the step just used is one back.
    const qsizetype at = next_ - 1;
    if (s->text != text)
        failures_.append(QStringLiteral("step %1: text\n  expected: %2\n  actual:   %3").arg(at).arg(s->text, text));
    // An option left unset in a hand-built step is not compared.
    if (s->buttons && *s->buttons != buttons)
        failures_.append(QStringLiteral("step %1: buttons %2, expected %3").arg(at).arg(int(buttons)).arg(int(*s->buttons)));
    if (s->icon && *s->icon != icon)
        failures_.append(QStringLiteral("step %1: icon %2, expected %3").arg(at).arg(int(icon)).arg(int(*s->icon)));
    if (s->title && *s->title != title)
        failures_.append(QStringLiteral("step %1: title \"%2\", expected \"%3\"").arg(at).arg(title, *s->title));
    return s->answer;
}

// The title and the initial text are not compared.
std::optional<QString> ScriptedPrompter::Input(const QString& prompt, const QString&, const QString&)
{
    const PromptStep* s = take(PromptStep::Kind::Input, prompt);
    if (!s)
        return std::nullopt;
    if (s->text != prompt)
        failures_.append(QStringLiteral("input prompt \"%1\", expected \"%2\"").arg(prompt, s->text));
    return s->reply;
}

std::optional<FileDialogResult> ScriptedPrompter::OpenFile(const FileDialogRequest& request)
{
    // The request is recorded before matching, so FileRequests lists it even when the call fails.
    fileRequests_.append(request);
    const PromptStep* s = take(PromptStep::Kind::OpenFile, request.title);
    // A step with no reply answers as a cancelled dialog.
    if (!s || !s->reply)
        return std::nullopt;
    return FileDialogResult{*s->reply, s->filterIndex};
}

std::optional<FileDialogResult> ScriptedPrompter::SaveFile(const FileDialogRequest& request)
{
    fileRequests_.append(request);
    const PromptStep* s = take(PromptStep::Kind::SaveFile, request.title);
    if (!s || !s->reply)
        return std::nullopt;
    return FileDialogResult{*s->reply, s->filterIndex};
}

std::optional<QString> ScriptedPrompter::PickFolder(const QString& title, const QString&)
{
    const PromptStep* s = take(PromptStep::Kind::PickFolder, title);
    if (!s)
        return std::nullopt;
    return s->reply;
}

std::optional<QColor> ScriptedPrompter::PickColor(const QColor&)
{
    const PromptStep* s = take(PromptStep::Kind::PickColor, QString());
    if (!s || !s->reply)
        return std::nullopt;
    return s->color;
}

std::optional<QFont> ScriptedPrompter::PickFont(const QFont&)
{
    const PromptStep* s = take(PromptStep::Kind::PickFont, QString());
    if (!s || !s->reply)
        return std::nullopt;
    return s->font;
}

QString ScriptedPrompter::Report() const
{
    QStringList all = failures_;
    // Steps from next_ on were never reached, and each is listed after the recorded failures.
    for (qsizetype i = next_; i < steps_.size(); ++i)
        all.append(QStringLiteral("step %1 never came: %2 %3").arg(i).arg(QLatin1String(kindName(steps_[i].kind)), steps_[i].text));
    return all.join(QLatin1Char('\n'));
}

} // namespace nubo
