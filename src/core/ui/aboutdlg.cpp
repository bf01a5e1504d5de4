/*
 * Builds the About dialog as one column: the window icon, five fixed text lines (one of them the
 * version), a line describing the screen from the core state, and an OK button that accepts. While
 * the dialog is open, the M key shows a message with total and available physical memory.
 */
#include "core/ui/aboutdlg.h"

#include "core/about.h"
#include "core/appcontext.h"
#include "core/prompter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace nubo {

About::About(AppContext& app, QWidget* parent) : DialogBase(parent), app_(app)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("クヌアについて"));
    auto* layout = new QVBoxLayout(this);
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(windowIcon().pixmap(32, 32));
    layout->addWidget(image);
    const QString texts[5] = {
        QStringLiteral("クヌア (ヌボ)"),
        QStringLiteral("画像ファイルの整理、一覧表示、アルバム作成のためのツール"),
        QStringLiteral("nubo"),
        AboutVersionText(),
        QStringLiteral("Copyright (C) the nubo developers"),
    };
    for (int i = 0; i < 5; ++i) {
        label1_[i] = new QLabel(texts[i], this);
        label1_[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        layout->addWidget(label1_[i]);
    }
    // The screen line is built from the width, height and colour depth recorded in the core state.
    label2_ = new QLabel(AboutScreenLine(app.core.ScreenWidthPixels, app.core.ScreenHeightPixels, app.core.ScreenColorBits), this);
    label2_->setObjectName(QStringLiteral("Label2_0"));
    layout->addWidget(label2_);
    auto* ok = new QPushButton(QStringLiteral("OK(&O)"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok);
    CentreWhenShown();
}

void About::keyPressEvent(QKeyEvent* e)
{
    // M only shows the memory message and is not passed on.
    if (e->key() == Qt::Key_M) {
        std::uint64_t total = 0, avail = 0;
        PhysicalMemory(&total, &avail);
        app_.prompter.Message(AboutMemoryText(total, avail));
        return;
    }
    // Every other key goes to the base class, so the usual dialog keys keep working.
    DialogBase::keyPressEvent(e);
}

} // namespace nubo
