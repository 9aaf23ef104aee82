#pragma once
// Property-like members: `Edit1->Visible = false;`, `int x = Button1->Width;`.
// A property holds its owner and forwards reads and writes to the owner's
// getter and setter, so a component keeps one source of truth for each value.

#include <string>
#include <utility>

namespace vcl {

template <class T, class Owner, T (Owner::*Get)() const, void (Owner::*Set)(T)>
class Property {
public:
    explicit Property(Owner* owner) : owner_(owner) {}
    Property(const Property&) = delete;

    operator T() const { return (owner_->*Get)(); }
    T operator()() const { return (owner_->*Get)(); }

    Property& operator=(T value)
    {
        (owner_->*Set)(std::move(value));
        return *this;
    }
    // Assigning one property from another copies the value, never the owner.
    Property& operator=(const Property& other) { return *this = other(); }
    template <class U, class O, U (O::*G)() const, void (O::*S)(U)>
    Property& operator=(const Property<U, O, G, S>& other)
    {
        return *this = static_cast<T>(other());
    }

    friend bool operator==(const Property& a, const T& b) { return a() == b; }
    // Two properties compare by their values; without this, `a != b` could be read either way
    // round through the comparison with a value.
    friend bool operator==(const Property& a, const Property& b) { return a() == b(); }

private:
    Owner* owner_;
};

// A read-only property.
template <class T, class Owner, T (Owner::*Get)() const>
class ReadOnlyProperty {
public:
    explicit ReadOnlyProperty(const Owner* owner) : owner_(owner) {}
    ReadOnlyProperty(const ReadOnlyProperty&) = delete;
    ReadOnlyProperty& operator=(const ReadOnlyProperty&) = delete;

    operator T() const { return (owner_->*Get)(); }
    T operator()() const { return (owner_->*Get)(); }

private:
    const Owner* owner_;
};

} // namespace vcl

// Declares a property `Name` of `Type` backed by `Get<Name>` and `Set<Name>` of `Owner`.
#define VCL_PROPERTY(Type, Owner, Name) \
    ::vcl::Property<Type, Owner, &Owner::Get##Name, &Owner::Set##Name> Name{this}
#define VCL_READONLY(Type, Owner, Name) \
    ::vcl::ReadOnlyProperty<Type, Owner, &Owner::Get##Name> Name{this}
