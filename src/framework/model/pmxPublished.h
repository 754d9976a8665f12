#pragma once

#include "tarveno_export.h"
// Published properties: the run-time type information that the object editor
// lists in its property sheet and that edit snapshots save and restore.
//
// Every class with published properties derives from TPMXPublishedObject,
// puts PMX_CLASS(Class) first in its body and defines its class information
// once, in its source file, with PMX_PUBLISHED:
//
//     // header
//     class TPMXTaskBar : public TPMXGanttBar {
//         PMX_CLASS(TPMXTaskBar)
//     public:
//         int getProgress() const;
//         void SetProgress(int a);
//         bool FLocked = false;
//         ...
//     };
//     // source
//     PMX_PUBLISHED(TPMXTaskBar, TPMXGanttBar,
//         pmxProperty("Progress", &TPMXTaskBar::getProgress, &TPMXTaskBar::SetProgress),
//         pmxProperty("Locked", &TPMXTaskBar::FLocked))
//
// A getter is a data member or a member function without arguments (const
// or not); a setter is a data member, a member function with one argument,
// or nullptr for a read-only property. The kind follows from the getter's
// type:
//
//     bool, enumerations             tkEnumeration (value = ordinal)
//     other integers (TColor too)    tkInteger
//     float, double (TDateTime too)  tkFloat
//     QString                        tkString
//     T* with T a published class    tkClass
//
// A class inherits the properties of its base; a property declared again
// under the same name (compared without regard to case) replaces the base's.
// Names are looked up without regard to case.
//
// Snapshots (TPMXPropertySnapshot) hold the published state of one object:
// every stored property that has a setter, in declaration order (base class
// first), class properties as the reference, or, for properties marked
// `subObject()`, as a nested snapshot of the referenced object's own
// published state (the way a font is kept inside its owner). Reading a
// snapshot back calls the setters in the same order. A snapshot holds plain
// pointers for class properties: the objects must outlive it (elements
// are never freed while the plan is open, see pmxGanttEntities.h).

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

#include "Exceptions.h"

// Kinds of published properties, named as the component library names them.
// The object editor has type editors for tkInteger, tkFloat, tkString and
// tkClass only; tkEnumeration (Booleans included) is listed and streamed but
// not edited.
enum TTypeKind { tkUnknown, tkInteger, tkEnumeration, tkFloat, tkString, tkClass };

class TPMXPublishedObject;
class TPMXClassInfo;

// A property value: integers and ordinals as qint64, floats as double,
// strings, object references (nullptr is an empty reference).
using TPMXPropValue = std::variant<std::monostate, qint64, double, QString, TPMXPublishedObject *>;

// Raised for an unknown property name, a write to a read-only property, or a
// value of the wrong kind (also an object of the wrong class).
class TARVENO_EXPORT EPropertyError : public tarveno::Exception {
    using tarveno::Exception::Exception;
};

// One published property. Built with pmxProperty (or by hand for computed
// properties: Get and Set may be any callables).
struct TARVENO_EXPORT TPMXPropInfo {
    QString Name;
    TTypeKind Kind = tkUnknown;
    // tkEnumeration: the names of the ordinal values 0, 1, ... (may be empty).
    QStringList EnumNames;
    // tkClass: the declared class of the referenced object (resolved on
    // use, so that a class may have properties of its own class).
    const TPMXClassInfo *(*PropClassOf)() = nullptr;
    // False: left out of snapshots.
    bool Stored = true;
    // tkClass: snapshots keep the referenced object's own state, not the
    // reference (the object belongs to the owner of the property).
    bool SubObject = false;
    std::function<TPMXPropValue(const TPMXPublishedObject &)> Get;
    // Empty for a read-only property.
    std::function<void(TPMXPublishedObject &, const TPMXPropValue &)> Set;

    bool IsReadOnly() const { return !Set; }
    const TPMXClassInfo *PropClass() const { return PropClassOf ? PropClassOf() : nullptr; }

    // Modifiers for the declaration list.
    TPMXPropInfo &withEnumNames(const QStringList &names) { EnumNames = names; return *this; }
    TPMXPropInfo &notStored() { Stored = false; return *this; }
    TPMXPropInfo &subObject() { SubObject = true; return *this; }
};

// The class information of one published class: its name, its base and its
// properties. One static instance per class, made on first use.
class TARVENO_EXPORT TPMXClassInfo {
public:
    TPMXClassInfo(const char *className, const TPMXClassInfo *parent,
                  std::vector<TPMXPropInfo> ownProperties);
    TPMXClassInfo(const TPMXClassInfo &) = delete;
    TPMXClassInfo &operator=(const TPMXClassInfo &) = delete;

    const QString &ClassName() const { return FName; }
    const TPMXClassInfo *ClassParent() const { return FParent; }
    // True for this class and every class derived from `base`.
    bool InheritsFrom(const TPMXClassInfo &base) const;

    // Every property of the class (own and inherited), sorted by name without
    // regard to case.
    const std::vector<const TPMXPropInfo *> &Properties() const { return FSorted; }
    // The same properties in declaration order, base class first.
    const std::vector<const TPMXPropInfo *> &DeclaredProperties() const { return FDeclared; }
    // nullptr when there is no such property.
    const TPMXPropInfo *FindProperty(const QString &name) const;

private:
    QString FName;
    const TPMXClassInfo *FParent;
    std::vector<TPMXPropInfo> FOwn;
    std::vector<const TPMXPropInfo *> FDeclared;
    std::vector<const TPMXPropInfo *> FSorted;
};

// Puts the class-information members into a class body; leaves the access
// at public. The class information itself is defined by PMX_PUBLISHED.
#define PMX_CLASS(Cls)                                                                   \
public:                                                                                  \
    static const TPMXClassInfo &staticClassInfo();                                       \
    const TPMXClassInfo &getClassInfo() const override { return Cls::staticClassInfo(); }

// Defines Cls::staticClassInfo with the class's own published properties.
#define PMX_PUBLISHED(Cls, Base, ...)                                                    \
    const TPMXClassInfo &Cls::staticClassInfo()                                          \
    {                                                                                    \
        static const TPMXClassInfo info(#Cls, &Base::staticClassInfo(),                  \
                                        std::vector<TPMXPropInfo>{__VA_ARGS__});         \
        return info;                                                                     \
    }

// Root of the classes with published properties.
class TARVENO_EXPORT TPMXPublishedObject {
public:
    virtual ~TPMXPublishedObject() = default;

    static const TPMXClassInfo &staticClassInfo();
    virtual const TPMXClassInfo &getClassInfo() const;

    QString ClassName() const { return getClassInfo().ClassName(); }
    bool InheritsFrom(const TPMXClassInfo &base) const { return getClassInfo().InheritsFrom(base); }
};

// ---- A font as a published object -------------------------------------------

namespace tarveno { struct TFont; }

// A font published the way the component library publishes one: "Name"
// (string), "Size" (points), "Height" (pixels; negative: the em height),
// "Color", "Orientation" (integers), "Bold", "Italic", "Underline"
// (Booleans), each read from and written to the TFont that `font` answers.
// The function is asked at every access, so an owner that replaces its font
// object is followed; the font belongs to the owner. With no font the values
// read as 0, False or empty and writes change nothing. An owner publishes it
// as a sub-object property (subObject()), so that a snapshot keeps the
// font's values, and the object editor edits it with its font editor.
class TARVENO_EXPORT TPMXPublishedFont : public TPMXPublishedObject {
    PMX_CLASS(TPMXPublishedFont)
public:
    explicit TPMXPublishedFont(std::function<tarveno::TFont *()> font = {});
    ~TPMXPublishedFont() override;
    TPMXPublishedFont(const TPMXPublishedFont &) = delete;
    TPMXPublishedFont &operator=(const TPMXPublishedFont &) = delete;

    tarveno::TFont *font() const { return FFont ? FFont() : nullptr; }
    // Copies every value of `value` into the font.
    void Assign(const tarveno::TFont &value);

    QString getName() const;
    void setName(const QString &value);
    int getSize() const;
    void setSize(int value);
    int getHeight() const;
    void setHeight(int value);
    int getColor() const;
    void setColor(int value);
    int getOrientation() const;
    void setOrientation(int value);
    bool getBold() const;
    void setBold(bool value);
    bool getItalic() const;
    void setItalic(bool value);
    bool getUnderline() const;
    void setUnderline(bool value);

private:
    std::function<tarveno::TFont *()> FFont;
};

// ---- Reading and writing properties by name -------------------------------
// All raise EPropertyError for an unknown name or a value of the wrong kind;
// the setters also for a read-only property.

// The properties of obj's class, sorted by name.
TARVENO_EXPORT const std::vector<const TPMXPropInfo *> &GetPropList(const TPMXPublishedObject &obj);
// nullptr when obj's class has no property of that name.
TARVENO_EXPORT const TPMXPropInfo *GetPropInfo(const TPMXPublishedObject &obj, const QString &name);

TARVENO_EXPORT TPMXPropValue GetPropValue(const TPMXPublishedObject &obj, const QString &name);
TARVENO_EXPORT void SetPropValue(TPMXPublishedObject &obj, const QString &name, const TPMXPropValue &value);
TARVENO_EXPORT TPMXPropValue GetPropValue(const TPMXPublishedObject &obj, const TPMXPropInfo &prop);
TARVENO_EXPORT void SetPropValue(TPMXPublishedObject &obj, const TPMXPropInfo &prop, const TPMXPropValue &value);

// tkInteger and tkEnumeration.
TARVENO_EXPORT qint64 GetOrdProp(const TPMXPublishedObject &obj, const QString &name);
TARVENO_EXPORT void SetOrdProp(TPMXPublishedObject &obj, const QString &name, qint64 value);
// tkFloat.
TARVENO_EXPORT double GetFloatProp(const TPMXPublishedObject &obj, const QString &name);
TARVENO_EXPORT void SetFloatProp(TPMXPublishedObject &obj, const QString &name, double value);
// tkString.
TARVENO_EXPORT QString GetStrProp(const TPMXPublishedObject &obj, const QString &name);
TARVENO_EXPORT void SetStrProp(TPMXPublishedObject &obj, const QString &name, const QString &value);
// tkClass.
TARVENO_EXPORT TPMXPublishedObject *GetObjectProp(const TPMXPublishedObject &obj, const QString &name);
TARVENO_EXPORT void SetObjectProp(TPMXPublishedObject &obj, const QString &name, TPMXPublishedObject *value);

// The name of an ordinal value of an enumeration property; the number in
// decimal when the property has no name for it.
TARVENO_EXPORT QString GetEnumName(const TPMXPropInfo &prop, qint64 value);

// ---- Snapshots --------------------------------------------------------------

// The published state of an object, saved to be put back later (the object
// editor's undo).
class TARVENO_EXPORT TPMXPropertySnapshot {
public:
    // One property: its name and value, and a sub-object's own state.
    struct Entry {
        QString Name;
        TPMXPropValue Value;
        // Set for sub-object properties: the sub-object's own state.
        std::shared_ptr<const TPMXPropertySnapshot> Sub;
    };

    // Saves the published state of obj (see the top of this file).
    static TPMXPropertySnapshot Write(const TPMXPublishedObject &obj);
    // Restores it into obj through the setters, in the order saved. Entries
    // whose property obj's class lacks are skipped; a sub-object property
    // whose object is now empty is skipped.
    void Read(TPMXPublishedObject &obj) const;

    const std::vector<Entry> &Entries() const { return FEntries; }
    bool operator==(const TPMXPropertySnapshot &other) const;

private:
    std::vector<Entry> FEntries;
};

// ---- Declaring properties ---------------------------------------------------

namespace pmxPublishedDetail {

template <class T>
struct IsPublishedPointer : std::false_type {};
template <class T>
struct IsPublishedPointer<T *> : std::bool_constant<std::is_base_of_v<TPMXPublishedObject, T>> {};

template <class M>
struct MemberClass;
template <class C, class T>
struct MemberClass<T C::*> { using type = C; };
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...)> { using type = C; };
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...) const> { using type = C; };

template <class C, class G>
decltype(auto) invokeGet(G getter, const C &obj)
{
    if constexpr (std::is_member_object_pointer_v<G>)
        return (obj.*getter);
    else
        return (const_cast<C &>(obj).*getter)();
}

template <class S>
struct SetterArg;
template <class C, class R, class A>
struct SetterArg<R (C::*)(A)> { using type = std::decay_t<A>; };

template <class V>
constexpr TTypeKind kindOf()
{
    if constexpr (std::is_same_v<V, bool> || std::is_enum_v<V>)
        return tkEnumeration;
    else if constexpr (std::is_integral_v<V>)
        return tkInteger;
    else if constexpr (std::is_floating_point_v<V>)
        return tkFloat;
    else if constexpr (std::is_same_v<V, QString>)
        return tkString;
    else if constexpr (IsPublishedPointer<V>::value)
        return tkClass;
    else
        static_assert(sizeof(V) == 0, "type cannot be published");
}

template <class V>
TPMXPropValue toValue(const V &v)
{
    if constexpr (std::is_same_v<V, bool>)
        return qint64(v ? 1 : 0);
    else if constexpr (std::is_enum_v<V>)
        return qint64(static_cast<std::underlying_type_t<V>>(v));
    else if constexpr (std::is_integral_v<V>)
        return qint64(v);
    else if constexpr (std::is_floating_point_v<V>)
        return double(v);
    else if constexpr (std::is_same_v<V, QString>)
        return v;
    else
        return static_cast<TPMXPublishedObject *>(const_cast<std::remove_const_t<std::remove_pointer_t<V>> *>(v));
}

[[noreturn]] TARVENO_EXPORT void throwWrongKind(const QString &propName);

template <class V>
V fromValue(const TPMXPropValue &value, const QString &propName)
{
    if constexpr (kindOf<V>() == tkEnumeration || kindOf<V>() == tkInteger) {
        const qint64 *p = std::get_if<qint64>(&value);
        if (!p)
            throwWrongKind(propName);
        if constexpr (std::is_same_v<V, bool>)
            return *p != 0;
        else
            return static_cast<V>(*p);
    } else if constexpr (kindOf<V>() == tkFloat) {
        if (const double *d = std::get_if<double>(&value))
            return static_cast<V>(*d);
        if (const qint64 *i = std::get_if<qint64>(&value))
            return static_cast<V>(*i);
        throwWrongKind(propName);
    } else if constexpr (kindOf<V>() == tkString) {
        const QString *s = std::get_if<QString>(&value);
        if (!s)
            throwWrongKind(propName);
        return *s;
    } else {
        TPMXPublishedObject *const *o = std::get_if<TPMXPublishedObject *>(&value);
        if (!o && !std::holds_alternative<std::monostate>(value))
            throwWrongKind(propName);
        TPMXPublishedObject *obj = o ? *o : nullptr;
        if (!obj)
            return nullptr;
        auto *typed = dynamic_cast<V>(obj);
        if (!typed)
            throwWrongKind(propName);
        return typed;
    }
}

template <class V>
const TPMXClassInfo *classOf()
{
    return &std::remove_const_t<std::remove_pointer_t<V>>::staticClassInfo();
}

} // namespace pmxPublishedDetail

// A property read through `getter` and written through `setter` (nullptr:
// read-only). See the top of this file for what they may be.
template <class G, class S = std::nullptr_t>
TPMXPropInfo pmxProperty(const QString &name, G getter, S setter = nullptr)
{
    using namespace pmxPublishedDetail;
    using C = typename MemberClass<G>::type;
    using V = std::remove_cvref_t<decltype(invokeGet<C>(getter, std::declval<const C &>()))>;
    TPMXPropInfo info;
    info.Name = name;
    info.Kind = kindOf<V>();
    if constexpr (IsPublishedPointer<V>::value)
        info.PropClassOf = &classOf<V>;
    if constexpr (std::is_same_v<V, bool>)
        info.EnumNames = QStringList{QStringLiteral("False"), QStringLiteral("True")};
    info.Get = [getter](const TPMXPublishedObject &obj) -> TPMXPropValue {
        return toValue<V>(invokeGet<C>(getter, static_cast<const C &>(obj)));
    };
    if constexpr (!std::is_null_pointer_v<S>) {
        using SC = typename MemberClass<S>::type;
        QString propName = name;
        info.Set = [setter, propName](TPMXPublishedObject &obj, const TPMXPropValue &value) {
            if constexpr (std::is_member_object_pointer_v<S>) {
                using F = std::remove_cvref_t<decltype(std::declval<SC &>().*setter)>;
                static_cast<SC &>(obj).*setter = fromValue<F>(value, propName);
            } else {
                using A = typename SetterArg<S>::type;
                (static_cast<SC &>(obj).*setter)(fromValue<A>(value, propName));
            }
        };
    }
    return info;
}
