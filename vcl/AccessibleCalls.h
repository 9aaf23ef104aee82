#pragma once
// The calls a reader makes over the accessibility bus, checked before the platform's bridge acts
// on them. The bridge takes a call's arguments as it expects them, without looking: a call with
// too few arguments, or of other types, or with offsets far beyond the text, can crash the
// program or keep it busy for good, and it answers every write with true, whatever came of it.
// Every call is held here to what the bridge serves: its interface, member and signature, and
// the offsets, indexes and kinds it takes within what the object has.

#include <QList>
#include <QString>
#include <QVariant>

#include <cstddef>

class QAccessibleInterface;
class QDBusMessage;
class QDBusVirtualObject;
class QObject;

namespace vcl {

// What is done with a call.
struct TBusVerdict {
    enum TKind {
        Pass,   // to the bridge, which can act on it safely
        Refuse, // answered with the error `error`, saying `why`
        Write,  // a write to a text, or a move of an edit box's caret or selection, answered
                // with whether it took effect (AnswerTextWrite)
    };
    TKind kind = Pass;
    QString error;
    QString why;
};

// A method the bridge serves, as this program checks it: its interface, its member, the
// signature of what it takes, and what each argument is, one letter for each of the signature's:
//   -  anything of its type
//   o  an offset in the object's text, 0 to its character count
//   e  the end of a range in the text: an offset, or -1 for the text's end
//   c  a kind of coordinates: the screen's, the window's or the parent's (0 to 2)
//   b  a text boundary (0 to 6), g a text granularity (0 to 4), s a kind of scrolling (0 to 6)
//   x  the index of one of the object's children
//   n  the number of a selection, from 0
struct TBusMethod {
    const char* interface;
    const char* member;
    const char* signature;
    const char* arguments;
};

// Every method a call may name (the properties' interface aside, whose calls are checked against
// the properties the bridge serves).
const TBusMethod* BusMethods(std::size_t* count);

// Whether an argument, as Qt's D-Bus reading gives it, is of the basic type a signature names:
// i, u, s, b or v.
bool BusArgumentOfType(const QVariant& argument, char type);

// The D-Bus signature of the arguments as Qt's D-Bus reading gives them to the bridge.
QString BusSignature(const QList<QVariant>& arguments);

// The object a call is for, found by its path as the bridge finds it; none when there is none.
QAccessibleInterface* BusCallee(const QString& path);

// The verdict on a call to the given object (the one at its path).
TBusVerdict CheckBusCall(const QDBusMessage& call, QAccessibleInterface* callee);
TBusVerdict CheckBusCall(const QDBusMessage& call);

// Puts the checks before the bridge's own object: each call is checked, then passed to it,
// refused or answered. Whether an object registered on the bus is such a check.
QDBusVirtualObject* NewBusChecks(QDBusVirtualObject* bridge);
bool IsBusChecks(const QObject* object);

} // namespace vcl
