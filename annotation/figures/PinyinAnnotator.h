#pragma once
// Pinyin over Chinese text: looks every Chinese character up in "MapTableHZ.dat" of the
// program folder and lays each line out as a row of pinyin over a row of characters.
// One annotator serves one rendering; it reads the table when it is made.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CPinyinAnnotator {
public:
    static constexpr int kCanvas = 1000;

    CPinyinAnnotator();
    // Reads the tables of another folder (tests).
    explicit CPinyinAnnotator(const QString& folder);
    ~CPinyinAnnotator();
    // Looks up in these bytes instead of the table file.
    void SetTableBytes(const QByteArray& bytes) { table_ = bytes; }
    CPinyinAnnotator(const CPinyinAnnotator&) = delete;
    CPinyinAnnotator& operator=(const CPinyinAnnotator&) = delete;

    // Splits the text into lines at LF and returns each line's pinyin followed by CR LF.
    QString SetText(const QString& text);
    // The lines set by SetText as one transparent picture, at most 1000 x 1000; null when
    // no line gives a picture.
    void Render(std::unique_ptr<QImage>& out, uint32_t pinyinColor, uint32_t textColor, int size);

    // Scans the table for the character's two GBK bytes; false (pinyin untouched) when absent.
    bool LookupPinyin(const QString& character, QString& pinyin) const;
    // The pinyin of the current character, the character itself when the table has none.
    QString GetPinyin() const;
    // Splits one line into tokens with their pinyin; returns the pinyins each followed by a blank.
    QString Tokenize(const QString& line);
    void RenderLine(std::unique_ptr<QImage>& out, uint32_t pinyinColor, uint32_t textColor, int size) const;
    // The text's size as the layout counts it: its advance plus a sixth of the font size on
    // either side, the room the column formulas expect around every glyph.
    static QRectF MeasureToken(const QString& text, int size, bool useArial);

    // Where the tokens of the line go: the rectangles their pinyin and text are centred in,
    // and the boxes those strings take there (their advance, centred). A token without
    // pinyin has an empty pinyin box. No two boxes of a row overlap.
    struct Placement {
        QRectF pinyinRect;
        QRectF textRect;
        QRectF pinyinBox;
        QRectF textBox;
    };
    std::vector<Placement> LayoutLine(int size) const;

    static bool IsWide(QChar c) { return c.unicode() > 255; }
    static bool IsPunctuation(QChar c);
    static bool IsChineseCharacter(const QString& token);

    const QStringList& Tokens() const { return tokens_; }
    const QStringList& TokenPinyin() const { return tokenPinyin_; }
    const QStringList& Lines() const { return lines_; }
    // How many table scans this annotator made (each character is looked up once).
    int LookupCount() const { return lookups_; }

private:
    QString current_;
    QByteArray table_;
    QFile polyphones_;
    QStringList tokens_;
    QStringList tokenPinyin_;
    QStringList cacheCharacters_;
    QStringList cachePinyin_;
    QStringList lines_;
    QStringList pinyinLines_;
    mutable int lookups_ = 0;
};

// GBK bytes of the text; empty when a character has no GBK code.
QByteArray ToGbk(const QString& text);
QString FromGbk(const QByteArray& bytes);
