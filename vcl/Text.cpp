/*
 * Converts texts between standard strings and QString, and walks QStrings by character. A high
 * surrogate directly followed by a low one is one character; a lone surrogate counts as one too,
 * except in WithoutLoneSurrogates, which drops it.
 */
#include "Text.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

namespace vcl {

QString ToQString(const std::string& utf8)
{
    // ConvertInitialBom: a leading U+FEFF is decoded as a character, not skipped.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

QString ToQString(const std::u16string& utf16)
{
    // The explicit length keeps a NUL inside the text from ending it.
    return QString(reinterpret_cast<const QChar*>(utf16.data()), static_cast<qsizetype>(utf16.size()));
}

std::string ToStdString(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

int CodePointCount(const QString& text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The length is tested before the next unit is read, so a high surrogate that ends the
        // text counts alone.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

int UnitOf(const QString& text, int characters)
{
    int unit = 0;
    // With "a", a surrogate pair and "b", two characters in gives 1 + 2 = 3, the unit where "b"
    // begins.
    for (int n = 0; n < characters && unit < text.size(); ++n)
        unit += text.at(unit).isHighSurrogate() && unit + 1 < text.size() && text.at(unit + 1).isLowSurrogate() ? 2 : 1;
    return unit;
}

QString WithoutLoneSurrogates(const QString& text, int* pos)
{
    QString kept;
    kept.reserve(text.size());
    int newPos = pos ? *pos : 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool pairStart = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (pairStart) {
            kept += c;
            kept += text.at(++i);
        } else if (c.isSurrogate()) {
            // Compared with the place as given, not as moved: a lone surrogate at 1 turns place 3
            // into 2, one at 3 leaves it.
            if (pos && i < *pos)
                --newPos;
        } else {
            kept += c;
        }
    }
    if (pos)
        *pos = newPos;
    return kept;
}

} // namespace vcl
