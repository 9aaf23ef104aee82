#pragma once
// Texts cross into Qt (UTF-16) unchanged: a leading U+FEFF is a character like any other, not
// a byte-order mark to be dropped (as QString::fromUtf8 and QString::fromUtf16 would).

#include <string>

class QString;

namespace vcl {

QString ToQString(const std::string& utf8);
QString ToQString(const std::u16string& utf16);
// Back to the program's UTF-8, every character kept (a NUL too).
std::string ToStdString(const QString& text);

// The number of characters (code points) of a text, a surrogate pair counting once.
int CodePointCount(const QString& text);
// Where the character `characters` characters into the text begins, in UTF-16 units (a character
// outside the Basic Multilingual Plane takes two); the text's end past its last.
int UnitOf(const QString& text, int characters);

// The text without its unpaired surrogates; `pos` (a place in the text) moves with it.
QString WithoutLoneSurrogates(const QString& text, int* pos = nullptr);

} // namespace vcl
