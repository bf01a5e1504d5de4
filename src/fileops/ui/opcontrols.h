#pragma once
#include <QLabel>
#include <QPushButton>

namespace nubo {

// Buttons and labels of the file-operation dialogs, named as their controls.
inline QPushButton* OpButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

inline QLabel* OpLabel(QWidget* parent, const QString& name, const QString& text = QString())
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace nubo
