// Fuzz target for the edit box's text (vcl's TEdit on Qt's offscreen platform). The fuzz input
// gives a length limit, a text the program sets, and then pieces of UTF-16 (unpaired
// surrogates, U+FEFF, NUL and everything else included) that an input method commits, the
// player pastes or drops, each at a cursor the input chooses. After every step the box is held
// to these laws, on a model of its own (not the box's code):
// - the program's text comes back byte for byte, cut to the limit at its end;
// - a piece goes in at the cursor as it was given up to its first line break or NUL, less its
//   other control characters and its unpaired surrogates, and as much of its head as the limit
//   leaves room for; what the box held before stays, before and after it; the program's text is
//   kept in the same way;
// - the box never holds more characters (code points) than the limit, nor half of a pair;
// - the text the program reads is the UTF-8 of what the box holds.
//
// Input layout (FuzzedDataProvider): the limit (0 to 90, 0 meaning none); the program's text;
// then up to 12 steps, each a way in (commit, paste, drop), a cursor (a character index, taken
// modulo the length plus one) and a piece. A text is a length (0 to 100) and as many UTF-16
// units of two bytes each.

#include "FuzzCheck.h"
#include "vcl.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using mnemox::fuzz::Fail;
using mnemox::fuzz::Input;

class TFuzzForm : public vcl::TForm {
public:
    vcl::TEdit* Edit1;

    explicit TFuzzForm(vcl::TComponent* owner) : vcl::TForm(owner)
    {
        Name = "FuzzForm";
        SetBounds(0, 0, 400, 100);
        Edit1 = new vcl::TEdit(this);
        Edit1->Name = "Edit1";
        Edit1->SetBounds(8, 8, 380, 24);
    }
};

TFuzzForm* form = nullptr;

// ---- the model ----------------------------------------------------------------------------------

bool High(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool Low(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

std::u16string Units(const QString& text) { return text.toStdU16String(); }

QString Text(const std::u16string& units)
{
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

// The text up to its first line break or NUL, without its other control characters.
std::u16string FirstLine(const std::u16string& text)
{
    std::u16string out;
    for (const char16_t u : text) {
        if (u == 0 || u == u'\n' || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029)
            break;
        if (u >= 0x20 && (u < 0x7F || u > 0x9F))
            out += u;
    }
    return out;
}

// The text without its unpaired surrogates.
std::u16string Paired(const std::u16string& text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (High(text[i]) && i + 1 < text.size() && Low(text[i + 1])) {
            out += text[i];
            out += text[++i];
        } else if (!High(text[i]) && !Low(text[i])) {
            out += text[i];
        }
    }
    return out;
}

// Where each character (code point) begins, and the end.
std::vector<std::size_t> Starts(const std::u16string& text)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        starts.push_back(i);
        if (High(text[i]) && i + 1 < text.size() && Low(text[i + 1]))
            ++i;
    }
    starts.push_back(text.size());
    return starts;
}

std::size_t Characters(const std::u16string& text) { return Starts(text).size() - 1; }

std::u16string Head(const std::u16string& text, std::size_t characters)
{
    const auto starts = Starts(text);
    return text.substr(0, starts[std::min(characters, starts.size() - 1)]);
}

std::string Escaped(const std::u16string& text)
{
    std::string out = "\"";
    for (const char16_t u : text) {
        char buffer[8];
        if (u >= 0x20 && u < 0x7F && u != '\\' && u != '"')
            out += static_cast<char>(u);
        else {
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(u));
            out += buffer;
        }
    }
    return out + "\"";
}

std::u16string TakeText(FuzzedDataProvider& data)
{
    std::u16string units(data.ConsumeIntegralInRange<std::size_t>(0, 100), u'\0');
    for (char16_t& u : units)
        u = data.ConsumeIntegral<char16_t>();
    return units;
}

// ---- the laws -----------------------------------------------------------------------------------

void Check(const Input& in, const char* step, const std::u16string& expected, std::size_t limit)
{
    QLineEdit* line = static_cast<QLineEdit*>(form->Edit1->Widget());
    const std::u16string held = Units(line->text());
    if (held != Paired(held))
        Fail(in, "the box never holds half of a surrogate pair", std::string(step) + ": " + Escaped(held));
    if (limit > 0 && Characters(held) > limit)
        Fail(in, "the box never holds more characters than its limit",
             std::string(step) + ": " + std::to_string(Characters(held)) + " > " + std::to_string(limit));
    if (held != expected)
        Fail(in, "a text goes in as given, at the cursor, less what the limit cuts from its end",
             std::string(step) + ": the box holds " + Escaped(held) + ", expected " + Escaped(expected));
    const QByteArray utf8 = Text(held).toUtf8();
    if (form->Edit1->Text() != std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())))
        Fail(in, "the program reads the UTF-8 of what the box holds", std::string(step) + ": " + Escaped(held));
}

} // namespace

// Qt keeps caches (fonts, glyphs) that grow with the texts it has seen, and the application
// lives to the end: neither is a leak of the box.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new vcl::TApplication; // lives as long as the fuzzer
    vcl::Application->CreateForm(form);
    form->Visible = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const Input in{bytes, size};
    FuzzedDataProvider data(bytes, size);
    QLineEdit* line = static_cast<QLineEdit*>(form->Edit1->Widget());

    const std::size_t limit = data.ConsumeIntegralInRange<std::size_t>(0, 90);
    form->Edit1->MaxLength = static_cast<int>(limit);
    // The program's texts are UTF-8, which has no unpaired surrogates.
    const std::u16string programText = Paired(TakeText(data));
    const QByteArray utf8 = Text(programText).toUtf8();
    form->Edit1->Text = std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    std::u16string expected = limit > 0 ? Head(FirstLine(programText), limit) : FirstLine(programText);
    Check(in, "set by the program", expected, limit);

    for (int step = 0; step < 12 && data.remaining_bytes() > 0; ++step) {
        const int way = data.ConsumeIntegralInRange(0, 2);
        const auto starts = Starts(expected);
        const std::size_t cursor = starts[data.ConsumeIntegral<std::uint8_t>() % starts.size()];
        const std::u16string piece = TakeText(data);
        const std::size_t room = limit > 0 ? limit - Characters(expected) : piece.size();
        const std::u16string kept = Head(Paired(FirstLine(piece)), room);

        line->deselect();
        line->setCursorPosition(static_cast<int>(cursor));
        const char* name = nullptr;
        if (way == 0) {
            name = "commit";
            QInputMethodEvent event(QString(), {});
            event.setCommitString(Text(piece));
            QCoreApplication::sendEvent(line, &event);
        } else if (way == 1) {
            name = "paste";
            QGuiApplication::clipboard()->setText(Text(piece));
            line->paste();
        } else {
            name = "drop";
            QMimeData mime;
            mime.setText(Text(piece));
            const QPoint at = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(line, &enter);
            QDropEvent drop(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(line, &drop);
        }
        // A drop goes where the pointer is: the place is the box's, the rest the law's.
        std::size_t at = cursor;
        if (way == 2) {
            const std::u16string held = Units(line->text());
            for (const std::size_t start : starts) {
                if (expected.substr(0, start) + kept + expected.substr(start) == held) {
                    at = start;
                    break;
                }
            }
        }
        expected = expected.substr(0, at) + kept + expected.substr(at);
        Check(in, name, expected, limit);
    }
    return 0;
}
