/*
 * Matches each call that arrives on the accessibility bus against a table of methods and a table
 * of properties, and decides whether the bridge gets it. A call enters at handleMessage, which
 * asks CheckBusCall for a verdict: the object is found from the path, then the interface, the
 * member, the argument types and the argument ranges are checked, each step relying on the one
 * before. A passed call goes on to the bridge, a refused one gets an error reply, and a write is
 * answered through AnswerTextWrite. Nothing is remembered between calls but the bridge; character
 * and child counts are read from the object each time.
 */
#include "AccessibleCalls.h"

#include "Accessible.h"
#include "Edit.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstring>
#include <iterator>

namespace vcl {

namespace {

constexpr char accessible[] = "org.a11y.atspi.Accessible";
constexpr char application[] = "org.a11y.atspi.Application";
constexpr char component[] = "org.a11y.atspi.Component";
constexpr char action[] = "org.a11y.atspi.Action";
constexpr char text[] = "org.a11y.atspi.Text";
constexpr char editableText[] = "org.a11y.atspi.EditableText";
constexpr char introspectable[] = "org.freedesktop.DBus.Introspectable";
constexpr char peer[] = "org.freedesktop.DBus.Peer";
constexpr char properties[] = "org.freedesktop.DBus.Properties";

// What the bridge serves of the interfaces this program's objects have, in Qt 6.4 to 6.8 (a
// method that a release does not serve is answered by it as unknown). The program shows no
// tables, values or selections: calls to those interfaces are refused.
constexpr TBusMethod methods[] = {
    {accessible, "GetChildAtIndex", "i", "x"},
    {accessible, "GetChildren", "", ""},
    {accessible, "GetIndexInParent", "", ""},
    {accessible, "GetRelationSet", "", ""},
    {accessible, "GetRole", "", ""},
    {accessible, "GetRoleName", "", ""},
    {accessible, "GetLocalizedRoleName", "", ""},
    {accessible, "GetState", "", ""},
    {accessible, "GetAttributes", "", ""},
    {accessible, "GetApplication", "", ""},
    {accessible, "GetInterfaces", "", ""},
    {accessible, "GetAccessibleId", "", ""},

    {application, "GetLocale", "u", "-"},
    {application, "GetApplicationBusAddress", "", ""},

    {component, "Contains", "iiu", "--c"},
    {component, "GetAccessibleAtPoint", "iiu", "--c"},
    {component, "GetExtents", "u", "c"},
    {component, "GetPosition", "u", "c"},
    {component, "GetSize", "", ""},
    {component, "GetLayer", "", ""},
    {component, "GetMDIZOrder", "", ""},
    {component, "GrabFocus", "", ""},
    {component, "GetAlpha", "", ""},
    {component, "SetExtents", "iiiiu", "----c"},
    {component, "SetPosition", "iiu", "--c"},
    {component, "SetSize", "ii", "--"},

    {action, "GetDescription", "i", "-"},
    {action, "GetName", "i", "-"},
    {action, "GetKeyBinding", "i", "-"},
    {action, "GetActions", "", ""},
    {action, "DoAction", "i", "-"},

    {text, "GetText", "ii", "oe"},
    {text, "SetCaretOffset", "i", "o"},
    {text, "GetTextBeforeOffset", "iu", "ob"},
    {text, "GetTextAtOffset", "iu", "ob"},
    {text, "GetTextAfterOffset", "iu", "ob"},
    {text, "GetStringAtOffset", "iu", "og"},
    {text, "GetCharacterAtOffset", "i", "o"},
    {text, "GetAttributeValue", "is", "o-"},
    {text, "GetAttributes", "i", "o"},
    {text, "GetAttributeRun", "ib", "o-"},
    {text, "GetDefaultAttributes", "", ""},
    {text, "GetDefaultAttributeSet", "", ""},
    {text, "GetCharacterExtents", "iu", "oc"},
    {text, "GetOffsetAtPoint", "iiu", "--c"},
    {text, "GetNSelections", "", ""},
    {text, "GetSelection", "i", "n"},
    {text, "AddSelection", "ii", "oo"},
    {text, "RemoveSelection", "i", "n"},
    {text, "SetSelection", "iii", "noo"},
    {text, "GetRangeExtents", "iiu", "oec"},
    {text, "GetBoundedRanges", "iiiiuuu", "----c--"},
    {text, "ScrollSubstringTo", "iiu", "oos"},

    // Answered by our edit boxes themselves (AnswerTextWrite), as their own interface writes.
    {editableText, "SetTextContents", "s", "-"},
    {editableText, "InsertText", "isi", "---"},
    {editableText, "CopyText", "ii", "--"},
    {editableText, "CutText", "ii", "--"},
    {editableText, "DeleteText", "ii", "--"},
    {editableText, "PasteText", "i", "-"},

    {introspectable, "Introspect", "", ""},
    {peer, "Ping", "", ""},
    {peer, "GetMachineId", "", ""},
};

// The properties the bridge serves, each through its own interface's handler.
struct TProperty {
    const char* interface;
    const char* name;
    bool writable;
};

// The one writable entry is an int, and CheckProperties tests a new value for just that type.
// Another writable property of a different type needs its own test there.
constexpr TProperty served[] = {
    {accessible, "Name", false},       {accessible, "Description", false}, {accessible, "Parent", false},
    {accessible, "ChildCount", false}, {accessible, "HelpText", false},    {action, "NActions", false},
    {text, "CharacterCount", false},   {text, "CaretOffset", false},       {application, "ToolkitName", false},
    {application, "Version", false},   {application, "Id", true},
};

// Both strings must match the same entry: Name is found under the Accessible interface, but asking
// for it under Text gives null.
const TProperty* PropertyOf(const QString& interface, const QString& name)
{
    for (const TProperty& p : served) {
        if (interface == QLatin1String(p.interface) && name == QLatin1String(p.name))
            return &p;
    }
    return nullptr;
}

// The count is compared first, which keeps signature[i] within the string. One letter stands for
// one argument, so this works for signatures of single-letter types only: an array such as "ai"
// would count as two arguments.
bool Takes(const QList<QVariant>& arguments, const char* signature)
{
    if (arguments.size() != static_cast<qsizetype>(std::strlen(signature)))
        return false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (!BusArgumentOfType(arguments.at(i), signature[i]))
            return false;
    }
    return true;
}

// The error goes out under its D-Bus name, since a reply carries a string and not Qt's enum value.
TBusVerdict Refused(QDBusError::ErrorType error, const QString& why)
{
    return {TBusVerdict::Refuse, QDBusError::errorString(error), why};
}

QString Called(const QString& interface, const QString& member)
{
    return interface + u'.' + member;
}

TBusVerdict WrongArguments(const QString& called, const char* signature, const QList<QVariant>& arguments)
{
    // The three texts are filled in by one call of arg, so a percent sign in a name sent by the
    // caller is not taken for a later placeholder.
    return Refused(QDBusError::InvalidArgs, QStringLiteral("%1 takes (%2), not (%3)")
                                                .arg(called, QLatin1String(signature), BusSignature(arguments)));
}

// Whether one argument is within what the object has, by its letter in TBusMethod::arguments.
bool Within(char what, qint64 value, int characters, int children)
{
    // An offset may equal the character count, the place after the last character, while a child's
    // index may not equal the child count. With 5 characters, 'o' takes 0 to 5 and refuses 6; with
    // 3 children, 'x' takes 0 to 2, and with none it refuses every index.
    switch (what) {
    case 'o':
        return value >= 0 && value <= characters;
    case 'e':
        return value == -1 || (value >= 0 && value <= characters);
    case 'c':
        return value >= 0 && value <= 2;
    case 'b':
    case 's':
        return value >= 0 && value <= 6;
    case 'g':
        return value >= 0 && value <= 4;
    case 'x':
        return value >= 0 && value < children;
    case 'n':
        return value >= 0;
    default:
        return true;
    }
}

// Judges Get, Set and GetAll by the served properties instead of the method table. The arguments
// are read by position only after Takes has confirmed their number and types.
TBusVerdict CheckProperties(const QString& member, const QList<QVariant>& arguments)
{
    const QString called = Called(QLatin1String(properties), member);
    if (member == QLatin1String("GetAll")) {
        if (!Takes(arguments, "s"))
            return WrongArguments(called, "s", arguments);
        // The bridge reads the property's name from the call, which has none here.
        return Refused(QDBusError::NotSupported, QStringLiteral("the properties are read one at a time, with Get"));
    }
    const bool set = member == QLatin1String("Set");
    if (!set && member != QLatin1String("Get"))
        return Refused(QDBusError::UnknownMethod, QStringLiteral("no method %1").arg(called));
    const char* signature = set ? "ssv" : "ss";
    if (!Takes(arguments, signature))
        return WrongArguments(called, signature, arguments);
    const QString interface = arguments.at(0).toString();
    const QString name = arguments.at(1).toString();
    const TProperty* property = PropertyOf(interface, name);
    if (!property)
        return Refused(QDBusError::UnknownProperty, QStringLiteral("no property %1").arg(Called(interface, name)));
    // A read of a known property needs no further check; the empty verdict is a Pass.
    if (!set)
        return {};
    if (!property->writable)
        return Refused(QDBusError::PropertyReadOnly, QStringLiteral("%1 is read-only").arg(Called(interface, name)));
    // The signature's 'v' shows only that a variant came, not what is in it, so the wrapper is
    // opened here. An Id sent as an int passes; the same number sent as a uint is refused.
    if (arguments.at(2).value<QDBusVariant>().variant().metaType() != QMetaType::fromType<int>())
        return Refused(QDBusError::InvalidArgs, QStringLiteral("%1 is an int").arg(Called(interface, name)));
    return {};
}

// Returns a pointer into the static table, or null. The flag is set as soon as one row has the
// interface, so on null the caller can tell an unknown member from an unknown interface.
const TBusMethod* MethodOf(const QString& interface, const QString& member, bool* knownInterface)
{
    *knownInterface = false;
    for (const TBusMethod& m : methods) {
        if (interface != QLatin1String(m.interface))
            continue;
        *knownInterface = true;
        if (member == QLatin1String(m.member))
            return &m;
    }
    return nullptr;
}

// One of our edit boxes, whose caret and selection a reader's call moves as the box's own
// interface does, answered with whether it took effect (the bridge answers true whatever).
bool OurBox(QAccessibleInterface* callee)
{
    // A null callee, an object that is no widget and a widget without a control all end as false.
    // The control's own widget must be this very one, so that a different widget for which
    // FromWidget finds the same control does not count as the box.
    auto* widget = callee ? qobject_cast<QWidget*>(callee->object()) : nullptr;
    const TControl* control = widget ? TControl::FromWidget(widget) : nullptr;
    return control && control->Widget() == widget && dynamic_cast<const TEdit*>(control);
}

// Lists the Text methods that change something. A member not named here is left to the bridge even
// when the object is one of our edit boxes.
bool MovesCaretOrSelection(const QString& interface, const QString& member)
{
    return interface == QLatin1String(text) &&
           (member == QLatin1String("SetCaretOffset") || member == QLatin1String("SetSelection") ||
            member == QLatin1String("AddSelection") || member == QLatin1String("RemoveSelection"));
}

// A reader's check that the object is there: the connection answers it whatever the object.
bool AboutTheConnection(const QString& interface)
{
    // These calls are let through without a callee, so what follows in CheckBusCall has to cope
    // with a null one.
    return interface == QLatin1String(introspectable) || interface == QLatin1String(peer);
}

// Puts the checks before the bridge: every call is checked first, and only what the bridge can
// take safely reaches it.
class BusChecks : public QDBusVirtualObject {
public:
    // The bridge becomes the parent in Qt's object tree, so the check is deleted with it and needs
    // no other owner.
    explicit BusChecks(QDBusVirtualObject* bridge) : QDBusVirtualObject(bridge), bridge_(bridge) {}

    QString introspect(const QString& path) const override { return bridge_ ? bridge_->introspect(path) : QString(); }

    // Returning true tells Qt that the message has been dealt with. Each branch that sends its own
    // reply must therefore return true, or the caller could be answered a second time.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const TBusVerdict verdict = CheckBusCall(message);
        switch (verdict.kind) {
        case TBusVerdict::Pass:
            break;
        case TBusVerdict::Refuse:
            connection.send(message.createErrorReply(verdict.error, verdict.why));
            return true;
        case TBusVerdict::Write:
            // When AnswerTextWrite has no answer, false is sent, so the caller still gets the
            // boolean reply it waits for.
            connection.send(message.createReply(AnswerTextWrite(message).value_or(false)));
            return true;
        }
        return bridge_ && bridge_->handleMessage(message, connection);
    }

private:
    // Becomes null by itself when the bridge is destroyed; introspect then gives an empty text and
    // handleMessage reports the call as not handled.
    QPointer<QDBusVirtualObject> bridge_;
};

} // namespace

const TBusMethod* BusMethods(std::size_t* count)
{
    *count = std::size(methods);
    return methods;
}

// Types are compared exactly, without conversion: an int where 'u' is named is refused, even if it
// is 0. A letter without a case here is false, so a table row that uses a new letter would have
// all its calls refused until the case is added.
bool BusArgumentOfType(const QVariant& argument, char type)
{
    switch (type) {
    case 'i':
        return argument.metaType() == QMetaType::fromType<int>();
    case 'u':
        return argument.metaType() == QMetaType::fromType<uint>();
    case 's':
        return argument.metaType() == QMetaType::fromType<QString>();
    case 'b':
        return argument.metaType() == QMetaType::fromType<bool>();
    case 'v':
        return argument.metaType() == QMetaType::fromType<QDBusVariant>();
    default:
        return false;
    }
}

QString BusSignature(const QList<QVariant>& arguments)
{
    QString signature;
    for (const QVariant& argument : arguments) {
        // Arrays and structures come from Qt still packed in a QDBusArgument, which has to be
        // asked for the signature of its content.
        if (argument.metaType() == QMetaType::fromType<QDBusArgument>()) {
            signature += argument.value<QDBusArgument>().currentSignature();
            continue;
        }
        // A type unknown to Qt's D-Bus has no signature and gives null; it shows as a question
        // mark in the message. An int followed by a string gives "is".
        const char* type = QDBusMetaType::typeToSignature(argument.metaType());
        signature += type ? QLatin1String(type) : QLatin1String("?");
    }
    return signature;
}

QAccessibleInterface* BusCallee(const QString& path)
{
    QAccessibleInterface* callee = nullptr;
    // The root is tested first because its path also splits into six parts, but its last part is a
    // word and not a number.
    if (path == QLatin1String("/org/a11y/atspi/accessible/root")) {
        callee = qApp ? QAccessible::queryAccessibleInterface(qApp) : nullptr;
    } else {
        const QStringList parts = path.split(u'/');
        // The path begins with a slash, so the first part is empty:
        // "/org/a11y/atspi/accessible/12" gives six parts, and the id 12 is the one at index 5.
        if (parts.size() == 6)
            callee = QAccessible::accessibleInterface(parts.at(5).toUInt());
    }
    // An interface may still be found after its object has gone; isValid tells, and such a one is
    // treated as no object.
    return callee && callee->isValid() ? callee : nullptr;
}

// The order of the checks matters: the object must be known before its counts are read, and the
// argument types before the values are. The first check that fails decides the error the caller
// sees.
TBusVerdict CheckBusCall(const QDBusMessage& call, QAccessibleInterface* callee)
{
    if (call.type() != QDBusMessage::MethodCallMessage)
        return {};
    const QString interface = call.interface();
    const QString member = call.member();
    const QList<QVariant> arguments = call.arguments();
    // A call without an interface is the connection's own introspection, or nothing the bridge
    // serves.
    if (interface.isEmpty() && member == QLatin1String("Introspect") && arguments.isEmpty())
        return {};
    if (!AboutTheConnection(interface) && !callee)
        return Refused(QDBusError::UnknownObject, QStringLiteral("no object at %1").arg(call.path()));
    // Must come before the method lookup, as the table has no rows for this interface and would
    // have it refused as unknown.
    if (interface == QLatin1String(properties))
        return CheckProperties(member, arguments);
    bool knownInterface = false;
    const TBusMethod* method = MethodOf(interface, member, &knownInterface);
    const QString called = Called(interface, member);
    if (!method)
        return Refused(knownInterface ? QDBusError::UnknownMethod : QDBusError::UnknownInterface,
                       QStringLiteral("no method %1").arg(called));
    // Has to stay ahead of the loop below, which indexes the row's two strings by the number of
    // arguments. Each row must also have as many argument letters as signature letters.
    if (!Takes(arguments, method->signature))
        return WrongArguments(called, method->signature, arguments);
    // An object without text counts as having 0 characters, so offset 0 is within its range and 1
    // is not.
    const QAccessibleTextInterface* textInterface = callee ? callee->textInterface() : nullptr;
    const int characters = textInterface ? textInterface->characterCount() : 0;
    const int children = callee ? callee->childCount() : 0;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const char what = method->arguments[i];
        // An unsigned value is widened to 64 bits, so 4294967295 stays that large and fails a
        // range such as 0 to 2 rather than wrapping to a negative int. Strings and booleans are
        // converted too, but their letter is '-', so the result is ignored.
        const qint64 value = method->signature[i] == 'u' ? qint64(arguments.at(i).toUInt()) : arguments.at(i).toInt();
        // For GetText(0, 9) on a text of 5 characters, argument 1 passes and argument 2 is
        // refused, since 9 is neither -1 nor within 0 to 5. The message counts arguments from 1.
        if (!Within(what, value, characters, children))
            return Refused(QDBusError::InvalidArgs,
                           QStringLiteral("%1: argument %2 (%3) is beyond the object's %4 characters and %5 children")
                               .arg(called)
                               .arg(i + 1)
                               .arg(value)
                               .arg(characters)
                               .arg(children));
    }
    // The bridge's answer to this one is of a type it never registered with Qt's D-Bus, which
    // cannot send it: the caller would wait for an answer that never comes.
    if (interface == QLatin1String(text) && member == QLatin1String("GetBoundedRanges"))
        return Refused(QDBusError::NotSupported, QStringLiteral("%1 is not served").arg(called));
    // EditableText calls are writes whatever the object, so the bridge does not get them. Caret
    // and selection calls are writes only on our edit boxes; on other texts they fall through to
    // the bridge.
    if (interface == QLatin1String(editableText) || (MovesCaretOrSelection(interface, member) && OurBox(callee)))
        return {TBusVerdict::Write, {}, {}};
    return {};
}

TBusVerdict CheckBusCall(const QDBusMessage& call)
{
    // The object is looked up anew for each call, as it may have gone since the reader learned its
    // path.
    return CheckBusCall(call, BusCallee(call.path()));
}

// The result belongs to the bridge, its parent; the caller need not delete it.
QDBusVirtualObject* NewBusChecks(QDBusVirtualObject* bridge)
{
    return new BusChecks(bridge);
}

bool IsBusChecks(const QObject* object)
{
    // BusChecks has no Q_OBJECT of its own, so qobject_cast cannot name it and the C++ cast is
    // used. A null object gives false.
    return dynamic_cast<const BusChecks*>(object) != nullptr;
}

} // namespace vcl
