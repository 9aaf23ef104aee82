// Fuzz target for the checks of the calls a reader makes over the accessibility bus (vcl's
// CheckBusCall), against the game's real forms on Qt's offscreen platform. The fuzz input makes
// calls of any interface, member, path and arguments (of any D-Bus type and value), between
// which row 1's box opens or closes; each is checked, and the verdict is held to these laws, on
// a model of what Qt's bridge reads of a call (not the checks' code):
// - a call passed to the bridge has every argument the bridge reads, of the type it reads it as:
//   the bridge reads them unchecked, and a missing one crashes it;
// - a range passed to the bridge for its extents spans no more than the object's text: the bridge
//   goes over every offset of it;
// - no write to a text is passed to the bridge, which answers every write with true; a write (or
//   a move of an edit box's caret or selection) is answered by the box, false when the box takes
//   no input (it is hidden) or kept nothing, and then the box holds what it held;
// - a refusal is one of D-Bus's own errors, and says why.
// Each call passed is then made as the bridge makes it, through the object's accessible
// interfaces, so that the sanitizers see what the bridge would do with it.
//
// Input layout (FuzzedDataProvider): up to 8 calls, each: whether row 1's box opens or closes
// first, a path (one of the objects of the four windows, the application's root, or another),
// then mostly a method the bridge serves (or a property's Get, Set or GetAll) with arguments
// after its signature, one of them dropped, added or of another type; else an interface and a
// member (known ones, or bytes) and up to 7 arguments of any type. Values: ints near the text's
// ends, the limits, or any; strings from the names calls use, or bytes.

#include "FuzzCheck.h"
#include "Accessible.h"
#include "AccessibleCalls.h"
#include "Startup.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "vcl.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using mnemox::fuzz::Fail;
using mnemox::fuzz::Input;

std::vector<QString> paths; // every object of the four windows, and the application's root
std::vector<QString> interfaces;
std::vector<QString> members;

void Collect(QAccessibleInterface* accessible, int depth)
{
    if (!accessible || depth > 6)
        return;
    paths.push_back("/org/a11y/atspi/accessible/" + QString::number(QAccessible::uniqueId(accessible)));
    for (int i = 0; i < accessible->childCount(); ++i)
        Collect(accessible->child(i), depth + 1);
}

// ---- the model: what Qt's bridge reads of a call ---------------------------------------------

// The arguments the bridge's handler of a function reads, by index, with the type it reads each
// as (i int, u uint, b bool, s string, v variant); none for a function it reads nothing of.
struct Read {
    const char* interface;
    const char* function;
    const char* types; // of arguments 0, 1, ... ('.' for one it does not read)
};

const Read reads[] = {
    {"org.a11y.atspi.Accessible", "GetChildAtIndex", "i"},
    {"org.a11y.atspi.Application", "SetId", "..v"},
    {"org.a11y.atspi.Component", "Contains", "iiu"},
    {"org.a11y.atspi.Component", "GetAccessibleAtPoint", "iiu"},
    {"org.a11y.atspi.Component", "GetExtents", "u"},
    {"org.a11y.atspi.Component", "GetPosition", "u"},
    {"org.a11y.atspi.Action", "DoAction", "i"},
    {"org.a11y.atspi.Action", "GetName", "i"},
    {"org.a11y.atspi.Action", "GetDescription", "i"},
    {"org.a11y.atspi.Action", "GetKeyBinding", "i"},
    {"org.a11y.atspi.Text", "AddSelection", "ii"},
    {"org.a11y.atspi.Text", "GetAttributeRun", "ib"},
    {"org.a11y.atspi.Text", "GetAttributeValue", "is"},
    {"org.a11y.atspi.Text", "GetAttributes", "i"},
    {"org.a11y.atspi.Text", "GetBoundedRanges", "iiiiuuu"},
    {"org.a11y.atspi.Text", "GetCharacterAtOffset", "i"},
    {"org.a11y.atspi.Text", "GetCharacterExtents", "iu"},
    {"org.a11y.atspi.Text", "GetOffsetAtPoint", "iiu"},
    {"org.a11y.atspi.Text", "GetRangeExtents", "iiu"},
    {"org.a11y.atspi.Text", "GetSelection", "i"},
    {"org.a11y.atspi.Text", "GetText", "ii"},
    {"org.a11y.atspi.Text", "GetTextAfterOffset", "iu"},
    {"org.a11y.atspi.Text", "GetTextAtOffset", "iu"},
    {"org.a11y.atspi.Text", "GetTextBeforeOffset", "iu"},
    {"org.a11y.atspi.Text", "GetStringAtOffset", "iu"},
    {"org.a11y.atspi.Text", "RemoveSelection", "i"},
    {"org.a11y.atspi.Text", "SetCaretOffset", "i"},
    {"org.a11y.atspi.Text", "SetSelection", "iii"},
    {"org.a11y.atspi.Text", "ScrollSubstringTo", "iiu"},
    {"org.a11y.atspi.EditableText", "CopyText", "ii"},
    {"org.a11y.atspi.EditableText", "CutText", "ii"},
    {"org.a11y.atspi.EditableText", "DeleteText", "ii"},
    {"org.a11y.atspi.EditableText", "InsertText", "isi"},
    {"org.a11y.atspi.EditableText", "PasteText", "i"},
    {"org.a11y.atspi.EditableText", "SetTextContents", "s"},
    {"org.a11y.atspi.Value", "SetCurrentValue", "..v"},
};

// An argument of the type the bridge reads ('.': any).
bool Is(const QVariant& argument, char type) { return type == '.' || vcl::BusArgumentOfType(argument, type); }

std::string Describe(const QDBusMessage& call)
{
    return (call.path() + " " + call.interface() + "." + call.member() + "(" + vcl::BusSignature(call.arguments()) +
            ")")
        .toStdString();
}

QAccessible::TextBoundaryType Boundary(uint type)
{
    switch (type) {
    case 1:
    case 2:
        return QAccessible::WordBoundary;
    case 3:
    case 4:
        return QAccessible::SentenceBoundary;
    case 5:
    case 6:
        return QAccessible::LineBoundary;
    default:
        return QAccessible::CharBoundary;
    }
}

// The bridge's attributes: "name:value" pairs, each of which it splits and reads both halves of.
void ReadAttributes(const Input& in, const QDBusMessage& call, QAccessibleTextInterface* text, int offset)
{
    int start = 0;
    int end = 0;
    const QStringList attributes = text->attributes(offset, &start, &end).split(u';', Qt::SkipEmptyParts);
    for (const QString& attribute : attributes) {
        if (attribute.split(u':', Qt::SkipEmptyParts).size() < 2)
            Fail(in, "the attributes a text gives the bridge are name:value pairs", Describe(call));
    }
}

// Does what the bridge does with a call it is passed, through the object's interfaces.
void AsTheBridge(const Input& in, const QDBusMessage& call, QAccessibleInterface* callee)
{
    QString interface = call.interface();
    QString function = call.member();
    const QList<QVariant> args = call.arguments();
    if (interface == QLatin1String("org.freedesktop.DBus.Properties")) {
        if (args.size() < 2 || !Is(args.at(0), 's') || !Is(args.at(1), 's'))
            Fail(in, "a property's call passed to the bridge names its interface and property", Describe(call));
        interface = args.at(0).toString();
        function = call.member() + args.at(1).toString();
    }
    for (const Read& read : reads) {
        if (interface != QLatin1String(read.interface) || function != QLatin1String(read.function))
            continue;
        for (int i = 0; read.types[i]; ++i) {
            if (read.types[i] == '.')
                continue;
            if (i >= args.size())
                Fail(in, "a call passed to the bridge has every argument the bridge reads",
                     Describe(call) + " to " + read.function);
            if (!Is(args.at(i), read.types[i]))
                Fail(in, "a call passed to the bridge has each argument of the type the bridge reads",
                     Describe(call) + " to " + read.function);
        }
    }
    if (interface == QLatin1String("org.a11y.atspi.EditableText"))
        Fail(in, "no write is passed to the bridge, which answers every write with true", Describe(call));
    if (!callee)
        return;
    const auto at = [&](int i) { return args.value(i).toInt(); };
    if (interface == QLatin1String("org.a11y.atspi.Accessible") && function == QLatin1String("GetChildAtIndex")) {
        if (at(0) >= 0)
            (void)callee->child(at(0));
        return;
    }
    QAccessibleTextInterface* text = callee->textInterface();
    if (interface != QLatin1String("org.a11y.atspi.Text") || !text)
        return;
    const int count = text->characterCount();
    int start = 0;
    int end = 0;
    if (function == QLatin1String("GetText")) {
        (void)text->text(at(0), at(1) == -1 ? count : at(1));
    } else if (function == QLatin1String("GetRangeExtents")) {
        const int last = at(1) == -1 ? count : at(1);
        if (static_cast<qint64>(last) - at(0) > static_cast<qint64>(count) + 1)
            Fail(in, "a range passed to the bridge for its extents spans no more than the text",
                 Describe(call) + ": from " + std::to_string(at(0)) + " to " + std::to_string(last) + " of " +
                     std::to_string(count));
        for (int i = at(0); i <= last; ++i)
            (void)text->characterRect(i);
    } else if (function == QLatin1String("GetCharacterExtents")) {
        (void)text->characterRect(at(0));
    } else if (function == QLatin1String("GetTextAtOffset") || function == QLatin1String("GetCharacterAtOffset") ||
               function == QLatin1String("GetStringAtOffset")) {
        (void)text->textAtOffset(at(0), Boundary(args.value(1).toUInt()), &start, &end);
    } else if (function == QLatin1String("GetTextBeforeOffset")) {
        (void)text->textBeforeOffset(at(0), Boundary(args.value(1).toUInt()), &start, &end);
    } else if (function == QLatin1String("GetTextAfterOffset")) {
        (void)text->textAfterOffset(at(0), Boundary(args.value(1).toUInt()), &start, &end);
    } else if (function == QLatin1String("GetAttributes") || function == QLatin1String("GetAttributeRun") ||
               function == QLatin1String("GetAttributeValue")) {
        ReadAttributes(in, call, text, at(0));
    } else if (function == QLatin1String("GetSelection")) {
        text->selection(at(0), &start, &end);
    } else if (function == QLatin1String("SetSelection")) {
        text->setSelection(at(0), at(1), at(2));
    } else if (function == QLatin1String("AddSelection")) {
        text->setSelection(text->selectionCount(), at(0), at(1));
    } else if (function == QLatin1String("RemoveSelection")) {
        text->removeSelection(at(0));
    } else if (function == QLatin1String("SetCaretOffset")) {
        text->setCursorPosition(at(0));
    } else if (function == QLatin1String("GetOffsetAtPoint")) {
        (void)text->offsetAtPoint(QPoint(at(0), at(1)));
    } else if (function == QLatin1String("ScrollSubstringTo")) {
        text->scrollToSubstring(at(0), at(1));
    }
}

// ---- the calls --------------------------------------------------------------------------------

int AnInt(FuzzedDataProvider& data)
{
    switch (data.ConsumeIntegralInRange(0, 9)) {
    case 0:
        return 0;
    case 1:
        return -1;
    case 2:
        return -5;
    case 3:
        return INT_MAX;
    case 4:
        return INT_MIN;
    case 5:
        return data.ConsumeIntegralInRange(0, 90);
    default:
        return data.ConsumeIntegral<int>();
    }
}

QString AString(FuzzedDataProvider& data)
{
    static const char* const names[] = {
        "org.a11y.atspi.Text", "org.a11y.atspi.Accessible", "org.a11y.atspi.EditableText", "org.a11y.atspi.Application",
        "org.a11y.atspi.Action", "Name", "CharacterCount", "CaretOffset", "TextContents", "RangeExtents", "Id",
        "ChildAtIndex", "NActions", "", "x"};
    if (data.ConsumeBool())
        return QString::fromLatin1(names[data.ConsumeIntegralInRange<std::size_t>(0, std::size(names) - 1)]);
    return QString::fromStdString(data.ConsumeRandomLengthString(40));
}

QVariant AnArgument(FuzzedDataProvider& data)
{
    switch (data.ConsumeIntegralInRange(0, 15)) {
    case 0:
    case 1:
    case 2:
        return AnInt(data);
    case 3:
    case 4:
        return static_cast<uint>(AnInt(data));
    case 5:
    case 6:
        return AString(data);
    case 7:
        return data.ConsumeBool();
    case 8:
        return data.ConsumeFloatingPoint<double>();
    case 9:
        return static_cast<qlonglong>(data.ConsumeIntegral<std::int64_t>());
    case 10:
        return QVariant::fromValue(static_cast<short>(data.ConsumeIntegral<std::int16_t>()));
    case 11:
        return QVariant::fromValue(data.ConsumeIntegral<std::uint8_t>());
    case 12:
        return QVariant::fromValue(QDBusVariant(data.ConsumeBool() ? QVariant(AnInt(data)) : QVariant(AString(data))));
    case 13:
        return QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root")));
    case 14:
        return QStringList{AString(data), AString(data)};
    default: {
        QDBusArgument reference;
        reference.beginStructure();
        reference << AString(data) << QDBusObjectPath(QStringLiteral("/org/a11y/atspi/null"));
        reference.endStructure();
        return QVariant::fromValue(reference);
    }
    }
}

// An argument of the given type of a signature, its value near what the calls take.
QVariant OfType(FuzzedDataProvider& data, char type)
{
    switch (type) {
    case 'i':
        return AnInt(data);
    case 'u':
        return data.ConsumeBool() ? data.ConsumeIntegralInRange<uint>(0, 8) : static_cast<uint>(AnInt(data));
    case 's':
        return AString(data);
    case 'b':
        return data.ConsumeBool();
    case 'v':
        return QVariant::fromValue(QDBusVariant(data.ConsumeBool() ? QVariant(AnInt(data)) : QVariant(AString(data))));
    default:
        return AnArgument(data);
    }
}

// The arguments of a call made after a method's signature: as it says, or one short, one too
// many, or one of another type.
QList<QVariant> AfterSignature(FuzzedDataProvider& data, const char* signature)
{
    QList<QVariant> args;
    for (int i = 0; signature[i]; ++i)
        args.push_back(OfType(data, signature[i]));
    switch (data.ConsumeIntegralInRange(0, 5)) {
    case 0:
        if (!args.isEmpty())
            args.removeLast();
        break;
    case 1:
        args.push_back(AnArgument(data));
        break;
    case 2:
        if (!args.isEmpty())
            args[data.ConsumeIntegralInRange<qsizetype>(0, args.size() - 1)] = AnArgument(data);
        break;
    default:
        break;
    }
    return args;
}

QString OneOf(FuzzedDataProvider& data, const std::vector<QString>& known)
{
    const std::size_t pick = data.ConsumeIntegralInRange<std::size_t>(0, known.size());
    return pick < known.size() ? known[pick] : QString::fromStdString(data.ConsumeRandomLengthString(60));
}

// The texts of the four windows' edit boxes, to tell what a write did.
std::vector<std::string> Boxes()
{
    return {Form1->Edit1->Text(), Form1->Edit2->Text(), Form1->Edit3->Text(), Form1->Edit4->Text(),
            Form1->Edit5->Text()};
}

void CheckWrite(const Input& in, const QDBusMessage& call)
{
    vcl::TEdit* const edits[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4, Form1->Edit5};
    std::vector<bool> shown;
    for (vcl::TEdit* edit : edits)
        shown.push_back(edit->Widget()->isVisible());
    const std::vector<std::string> before = Boxes();
    const bool answer = vcl::AnswerTextWrite(call).value_or(false);
    const std::vector<std::string> after = Boxes();
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (!shown[i] && after[i] != before[i])
            Fail(in, "a hidden box takes no write", Describe(call) + ": " + before[i] + " -> " + after[i]);
    }
    if (!answer && after != before)
        Fail(in, "a write answered false changed nothing", Describe(call));
}

} // namespace

// Qt keeps caches that grow with the texts it has seen, and the application lives to the end.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new vcl::TApplication; // lives as long as the fuzzer
    StartUp();
    Form1->Visible = true;
    for (const vcl::TForm* form : {static_cast<const vcl::TForm*>(Form1), static_cast<const vcl::TForm*>(shufflemessage),
                                   static_cast<const vcl::TForm*>(Form3), static_cast<const vcl::TForm*>(Form4)})
        Collect(QAccessible::queryAccessibleInterface(form->Widget()), 0);
    paths.push_back(QStringLiteral("/org/a11y/atspi/accessible/root"));
    paths.push_back(QStringLiteral("/org/a11y/atspi/accessible/12"));
    std::size_t count = 0;
    const vcl::TBusMethod* methods = vcl::BusMethods(&count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!interfaces.empty() && interfaces.back() == QLatin1String(methods[i].interface))
            continue;
        interfaces.push_back(QLatin1String(methods[i].interface));
    }
    interfaces.push_back(QStringLiteral("org.freedesktop.DBus.Properties"));
    interfaces.push_back(QStringLiteral("org.a11y.atspi.Table"));
    interfaces.push_back(QString());
    for (std::size_t i = 0; i < count; ++i)
        members.push_back(QLatin1String(methods[i].member));
    for (const char* member : {"Get", "Set", "GetAll", "GetName", "GetCharacterCount", "SetId", "SetCaretOffset"})
        members.push_back(QLatin1String(member));
    return 0;
}

// Every input starts from the same game: row 1's box open with a sentence, the others empty and
// closed, the clipboard empty.
void Reset()
{
    if (!Form1->Edit1->Widget()->isVisible())
        Form1->Button1->Click();
    for (vcl::TEdit* edit : {Form1->Edit2, Form1->Edit3, Form1->Edit4, Form1->Edit5})
        edit->Text = std::string();
    Form1->Edit1->Text = std::string("one two three four five");
    QGuiApplication::clipboard()->clear();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const Input in{bytes, size};
    FuzzedDataProvider data(bytes, size);
    Reset();
    for (int n = 0; n < 8 && data.remaining_bytes() > 0; ++n) {
        if (data.ConsumeIntegralInRange(0, 7) == 0)
            Form1->Button1->Click(); // row 1's box opens or closes
        const QString path = OneOf(data, paths);
        QString interface;
        QString member;
        QList<QVariant> args;
        if (data.ConsumeIntegralInRange(0, 3) > 0) {
            // A method the bridge serves, or a property's call, with arguments after its signature.
            std::size_t count = 0;
            const vcl::TBusMethod* methods = vcl::BusMethods(&count);
            static const vcl::TBusMethod propertyCalls[] = {
                {"org.freedesktop.DBus.Properties", "Get", "ss", "--"},
                {"org.freedesktop.DBus.Properties", "Set", "ssv", "---"},
                {"org.freedesktop.DBus.Properties", "GetAll", "s", "-"},
            };
            const std::size_t pick = data.ConsumeIntegralInRange<std::size_t>(0, count + std::size(propertyCalls) - 1);
            const vcl::TBusMethod& method = pick < count ? methods[pick] : propertyCalls[pick - count];
            interface = QLatin1String(method.interface);
            member = QLatin1String(method.member);
            args = AfterSignature(data, method.signature);
        } else {
            interface = OneOf(data, interfaces);
            member = OneOf(data, members);
            const int argc = data.ConsumeIntegralInRange(0, 7);
            for (int i = 0; i < argc; ++i)
                args.push_back(AnArgument(data));
        }
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral(":1.1"), path.isEmpty() ? "/" : path,
                                                           interface, member.isEmpty() ? "Get" : member);
        call.setArguments(args);

        QAccessibleInterface* callee = vcl::BusCallee(call.path());
        const vcl::TBusVerdict verdict = vcl::CheckBusCall(call, callee);
        switch (verdict.kind) {
        case vcl::TBusVerdict::Pass:
            AsTheBridge(in, call, callee);
            break;
        case vcl::TBusVerdict::Refuse:
            if (!verdict.error.startsWith(QLatin1String("org.freedesktop.DBus.Error.")) || verdict.why.isEmpty())
                Fail(in, "a refusal is one of D-Bus's own errors and says why",
                     Describe(call) + ": " + verdict.error.toStdString());
            break;
        case vcl::TBusVerdict::Write:
            if (call.interface() != QLatin1String("org.a11y.atspi.EditableText") &&
                !(call.interface() == QLatin1String("org.a11y.atspi.Text") && callee &&
                  callee->role() == QAccessible::EditableText))
                Fail(in, "only a write to a text, or a move in an edit box, is answered by the box", Describe(call));
            CheckWrite(in, call);
            break;
        }
    }
    return 0;
}
