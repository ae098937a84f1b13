#pragma once
// Builds expected record bytes by hand, item by item, in the stream's encodings, so
// byte-exact fixtures read like the record tables they check.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>

class RecordBuilder {
public:
    RecordBuilder& Int(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_.append(char(uint32_t(v) >> (8 * i)));
        return *this;
    }
    RecordBuilder& Byte(int v)
    {
        bytes_.append(char(v));
        return *this;
    }
    RecordBuilder& Color(int a, int r, int g, int b) { return Byte(a).Byte(r).Byte(g).Byte(b); }
    RecordBuilder& Point(int x, int y) { return Int(x).Int(y); }
    RecordBuilder& Rectangle(int x, int y, int w, int h) { return Int(x).Int(y).Int(w).Int(h); }
    // A string: int32 count of UTF-16 units, then the units.
    RecordBuilder& Text(const QString& s)
    {
        Int(int32_t(s.size()));
        for (QChar c : s)
            Byte(c.unicode() & 0xFF).Byte(c.unicode() >> 8);
        return *this;
    }
    // Floats and int texts are strings of their printed form, given here literally.
    RecordBuilder& FloatText(const char* text) { return Text(QString::fromLatin1(text)); }
    RecordBuilder& IntText(int v) { return Text(QString::number(v)); }
    RecordBuilder& IdentityMatrix()
    {
        Byte(1);
        for (const char* t : {"1.000000", "0.000000", "0.000000", "1.000000", "0.000000", "0.000000"})
            FloatText(t);
        return *this;
    }
    RecordBuilder& Raw(const QByteArray& b)
    {
        bytes_.append(b);
        return *this;
    }
    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};
