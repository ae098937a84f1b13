#pragma once
// Recording sinks and small picture fixtures shared by the widget tests.

#include "WidgetEvents.h"

#include <QImage>
#include <QString>
#include <QStringList>

// Records every call as text ("Redraw", "Down 5", "Click 5", ...).
struct RecordingBtSink : IBtEvent {
    QStringList calls;
    void Redraw() override { calls << QStringLiteral("Redraw"); }
    void OnButtonDown(int id) override { calls << QStringLiteral("Down %1").arg(id); }
    void OnButtonClick(int id) override { calls << QStringLiteral("Click %1").arg(id); }
    void OnButtonHover(int id, QString tip, int x, int y, RectLTRB) override
    {
        calls << QStringLiteral("Hover %1 %2 %3,%4").arg(id).arg(tip).arg(x).arg(y);
    }
};

struct RecordingMenuSink : IMenuEvent {
    QStringList calls;
    void Redraw() override { calls << QStringLiteral("Redraw"); }
    void OnMenu(int tag, int id) override { calls << QStringLiteral("Menu %1 %2").arg(tag).arg(id); }
};

// A picture whose pixel colour tells its column (red = x / 4, green = x % 4 * 60).
QImage ColumnCodedImage(int w, int h);
// Column of the picture a column-coded pixel came from.
int ColumnOf(QRgb pixel);
// Writes a one-colour PNG and returns its path.
QString WritePng(const QString& folder, const QString& name, int w, int h, QColor colour);
// Writes a text file (UTF-8).
void WriteTextFile(const QString& path, const QString& text);
