#pragma once
// What the pen popups and the font popup change, seen from the widgets: the document's
// attribute commands and the main window's text-font setters, with the dialogs they ask.

#include "types.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

// The pen attributes of the selected objects and of new ones.
class IPenAttributes {
public:
    virtual ~IPenAttributes() = default;
    virtual void SetLineWidth(float width) = 0;
    virtual void SetAlphaOfSelected(int percent) = 0;
    virtual void ApplyDashKind(int kind) = 0;
    virtual void ApplyCapKind(int kind) = 0;
    virtual void SetPenColor(Color colour) = 0;
    virtual void SetFillColor(Color colour) = 0;
    // The picture is the caller's: it is not kept.
    virtual void SetTextureOfSelected(const QImage* image) = 0;
    virtual void SetImageOfSelected(const QImage* image) = 0;
    // The system colour dialog: true and the colour on OK.
    virtual bool AskColor(Color& chosen) = 0;
    // An open-file dialog in the folder with the filter ("desc|patterns|...||"); the chosen
    // files, empty when cancelled.
    virtual QStringList AskObjectFiles(const QString& folder, const QString& filter) = 0;
    // The picture of a chosen file, upright; a large one decoded behind the progress box.
    // nullptr when the file gives none.
    virtual std::unique_ptr<QImage> ReadPicture(const QString& path) = 0;
};

// The text font and the handwriting recognizer of the text tool.
class ITextFontHost {
public:
    virtual ~ITextFontHost() = default;
    virtual void SetFontFamily(const QString& family) = 0;
    virtual void SetFontSize(float size) = 0;
    virtual void SetFontBold(int on) = 0;
    virtual void SetFontItalic(int on) = 0;
    virtual void SetRecognizerLanguage(const QString& name) = 0;
    virtual int ListRecognizerNames(QStringList& names) = 0;
    virtual QString RecognizerLanguage() = 0;
    // Ends the text being typed, then switches to the select tool.
    virtual void EndTextEntry() = 0;
    virtual void ShowKeyboard() = 0;
    // Typing and writing go on in the main window.
    virtual void ActivateMainWindow() = 0;
};
