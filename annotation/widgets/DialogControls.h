#pragma once
// Controls of the settings dialogs, placed at fixed positions and named by the control id
// their language texts are found under.

#include "Language.h"

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>

namespace controls {

template <typename W>
W* Control(QWidget* parent, unsigned id, const QRect& at)
{
    auto* w = new W(parent);
    w->setProperty(kCtrlIdProperty, id);
    w->setGeometry(at);
    return w;
}

inline QLabel* Static(QWidget* parent, unsigned id, const QString& text, const QRect& at)
{
    QLabel* l = Control<QLabel>(parent, id, at);
    l->setText(text);
    return l;
}

// Never the default button: Enter in an edit must not press it.
inline QPushButton* Button(QWidget* parent, unsigned id, const QString& text, const QRect& at)
{
    QPushButton* b = Control<QPushButton>(parent, id, at);
    b->setText(text);
    b->setAutoDefault(false);
    return b;
}

} // namespace controls
