#pragma once
#include "core/prompter.h"

class QWidget;

namespace nubo {

// The prompter of the desktop: Qt message boxes and dialogs, centred on the screen.
class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr);
    void setParent(QWidget* parent) { parent_ = parent; }

    Answer Ask(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    std::optional<QString> Input(const QString& prompt, const QString& title, const QString& initial) override;
    std::optional<FileDialogResult> OpenFile(const FileDialogRequest& request) override;
    std::optional<FileDialogResult> SaveFile(const FileDialogRequest& request) override;
    std::optional<QString> PickFolder(const QString& title, const QString& start) override;
    std::optional<QColor> PickColor(const QColor& initial) override;
    std::optional<QFont> PickFont(const QFont& initial) override;

    // The window a question belongs to: the active dialog or window, else the main window.
    QWidget* Owner() const;

    // "name|pattern|name|pattern|" to Qt's "name (pattern);;..." form.
    static QStringList QtFilters(const QString& filter);

private:
    QWidget* owner() const;
    QWidget* parent_;
};

} // namespace nubo
