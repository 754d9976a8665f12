/*
 * Builds each published class's property tables and uses them to read, write, save and restore
 * object state by property name. A name is looked up in the class information that the object's
 * virtual getClassInfo answers, and the access then runs through the Get and Set callables of the
 * property found. The typed accessors check the property's kind first and then share the untyped
 * GetPropValue and SetPropValue. Snapshots skip those helpers: they walk the declared order and
 * call Get and Set directly. The tables are built once per class and only read afterwards, so the
 * property pointers handed out stay valid.
 */
#include "pmxPublished.h"

#include "Canvas.h"

#include <algorithm>

using namespace tarveno;

// FDeclared and FSorted hold pointers into FOwn and into the FOwn of the parent classes. FOwn must
// therefore not grow or be reassigned after this constructor, and the parent's information must
// outlive this one.
TPMXClassInfo::TPMXClassInfo(const char *className, const TPMXClassInfo *parent,
                             std::vector<TPMXPropInfo> ownProperties)
    : FName(QString::fromLatin1(className)), FParent(parent), FOwn(std::move(ownProperties))
{
    // Inherited properties first, in their order; a property declared again
    // takes the place of the inherited one.
    if (FParent)
        FDeclared = FParent->FDeclared;
    // Replacing in place keeps the inherited position: a parent with A, B and own properties b, C
    // give A, b, C. Setters of a restored snapshot therefore run in the base's order even for a
    // property declared again.
    for (const TPMXPropInfo &p : FOwn) {
        auto same = std::find_if(FDeclared.begin(), FDeclared.end(), [&](const TPMXPropInfo *q) {
            return q->Name.compare(p.Name, Qt::CaseInsensitive) == 0;
        });
        if (same != FDeclared.end())
            *same = &p;
        else
            FDeclared.push_back(&p);
    }
    // Sorted only after the replacements, so both lists hold the same properties and no two names
    // in them compare equal.
    FSorted = FDeclared;
    std::stable_sort(FSorted.begin(), FSorted.end(), [](const TPMXPropInfo *a, const TPMXPropInfo *b) {
        return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0;
    });
}

// Compares addresses, which works because each class has a single static information object. The
// walk starts at this class itself, so a class inherits from itself.
bool TPMXClassInfo::InheritsFrom(const TPMXClassInfo &base) const
{
    for (const TPMXClassInfo *c = this; c; c = c->FParent)
        if (c == &base)
            return true;
    return false;
}

// A linear search. A property declared again is found in its derived form, since it has taken the
// inherited one's slot in FDeclared.
const TPMXPropInfo *TPMXClassInfo::FindProperty(const QString &name) const
{
    for (const TPMXPropInfo *p : FDeclared)
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    return nullptr;
}

// The end of every parent chain built by PMX_PUBLISHED: its null parent stops the walk in
// InheritsFrom, and its empty list is where inherited properties start from.
const TPMXClassInfo &TPMXPublishedObject::staticClassInfo()
{
    static const TPMXClassInfo info("TPMXPublishedObject", nullptr, {});
    return info;
}

const TPMXClassInfo &TPMXPublishedObject::getClassInfo() const
{
    return staticClassInfo();
}

// ---- TPMXPublishedFont ----------------------------------------------------------

// Declared in this order so that a snapshot read back sets the size before
// the exact height.
PMX_PUBLISHED(TPMXPublishedFont, TPMXPublishedObject,
              pmxProperty("Name", &TPMXPublishedFont::getName, &TPMXPublishedFont::setName),
              pmxProperty("Size", &TPMXPublishedFont::getSize, &TPMXPublishedFont::setSize),
              pmxProperty("Height", &TPMXPublishedFont::getHeight, &TPMXPublishedFont::setHeight),
              pmxProperty("Color", &TPMXPublishedFont::getColor, &TPMXPublishedFont::setColor),
              pmxProperty("Orientation", &TPMXPublishedFont::getOrientation, &TPMXPublishedFont::setOrientation),
              pmxProperty("Bold", &TPMXPublishedFont::getBold, &TPMXPublishedFont::setBold),
              pmxProperty("Italic", &TPMXPublishedFont::getItalic, &TPMXPublishedFont::setItalic),
              pmxProperty("Underline", &TPMXPublishedFont::getUnderline, &TPMXPublishedFont::setUnderline))

TPMXPublishedFont::TPMXPublishedFont(std::function<TFont *()> font) : FFont(std::move(font)) {}

TPMXPublishedFont::~TPMXPublishedFont() = default;

// Changes the font object the owner currently answers, not which object that is.
void TPMXPublishedFont::Assign(const TFont &value)
{
    if (TFont *f = font())
        f->Assign(value);
}

QString TPMXPublishedFont::getName() const
{
    const TFont *f = font();
    return f ? f->Name : QString();
}

void TPMXPublishedFont::setName(const QString &value)
{
    if (TFont *f = font())
        f->Name = value;
}

// Size goes through the font's own conversion methods, while Height below is the stored field
// itself.
int TPMXPublishedFont::getSize() const
{
    const TFont *f = font();
    return f ? f->Size() : 0;
}

void TPMXPublishedFont::setSize(int value)
{
    if (TFont *f = font())
        f->SetSize(value);
}

int TPMXPublishedFont::getHeight() const
{
    const TFont *f = font();
    return f ? f->Height : 0;
}

void TPMXPublishedFont::setHeight(int value)
{
    if (TFont *f = font())
        f->Height = value;
}

int TPMXPublishedFont::getColor() const
{
    const TFont *f = font();
    return f ? int(f->Color) : 0;
}

void TPMXPublishedFont::setColor(int value)
{
    if (TFont *f = font())
        f->Color = TColor(value);
}

int TPMXPublishedFont::getOrientation() const
{
    const TFont *f = font();
    return f ? f->Orientation : 0;
}

void TPMXPublishedFont::setOrientation(int value)
{
    if (TFont *f = font())
        f->Orientation = value;
}

namespace {

// Tests the pointer here so that the style getters read False when there is no font.
bool hasStyle(const TFont *f, TFontStyle s) { return f && f->Style.Contains(s); }

void putStyle(TFont *f, TFontStyle s, bool on)
{
    if (f)
        f->Style.Set(s, on);
}

} // namespace

bool TPMXPublishedFont::getBold() const { return hasStyle(font(), fsBold); }
void TPMXPublishedFont::setBold(bool value) { putStyle(font(), fsBold, value); }
bool TPMXPublishedFont::getItalic() const { return hasStyle(font(), fsItalic); }
void TPMXPublishedFont::setItalic(bool value) { putStyle(font(), fsItalic, value); }
bool TPMXPublishedFont::getUnderline() const { return hasStyle(font(), fsUnderline); }
void TPMXPublishedFont::setUnderline(bool value) { putStyle(font(), fsUnderline, value); }

namespace pmxPublishedDetail {
// Reached from fromValue when the variant holds no alternative that fits the setter's type, or an
// object of the wrong class.
void throwWrongKind(const QString &propName)
{
    throw EPropertyError(QStringLiteral("Invalid value for property %1").arg(propName));
}
} // namespace pmxPublishedDetail

namespace {

const TPMXPropInfo &requireProp(const TPMXPublishedObject &obj, const QString &name)
{
    const TPMXPropInfo *p = obj.getClassInfo().FindProperty(name);
    if (!p)
        throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(name));
    return *p;
}

// Checks the declared kind before a getter or setter runs, so a mismatched call raises without
// touching the object. An unknown name is reported first, by requireProp.
const TPMXPropInfo &requireKind(const TPMXPublishedObject &obj, const QString &name,
                                std::initializer_list<TTypeKind> kinds)
{
    const TPMXPropInfo &p = requireProp(obj, name);
    if (std::find(kinds.begin(), kinds.end(), p.Kind) == kinds.end())
        throw EPropertyError(QStringLiteral("Invalid property type: %1").arg(name));
    return p;
}

} // namespace

const std::vector<const TPMXPropInfo *> &GetPropList(const TPMXPublishedObject &obj)
{
    return obj.getClassInfo().Properties();
}

const TPMXPropInfo *GetPropInfo(const TPMXPublishedObject &obj, const QString &name)
{
    return obj.getClassInfo().FindProperty(name);
}

// A property without a getter reads as the empty alternative (monostate) and raises nothing.
TPMXPropValue GetPropValue(const TPMXPublishedObject &obj, const TPMXPropInfo &prop)
{
    return prop.Get ? prop.Get(obj) : TPMXPropValue{};
}

// Writes by name and the typed setters all end here, so this one test covers read-only properties
// for them.
void SetPropValue(TPMXPublishedObject &obj, const TPMXPropInfo &prop, const TPMXPropValue &value)
{
    if (!prop.Set)
        throw EPropertyError(QStringLiteral("Property %1 is read-only").arg(prop.Name));
    prop.Set(obj, value);
}

TPMXPropValue GetPropValue(const TPMXPublishedObject &obj, const QString &name)
{
    return GetPropValue(obj, requireProp(obj, name));
}

void SetPropValue(TPMXPublishedObject &obj, const QString &name, const TPMXPropValue &value)
{
    SetPropValue(obj, requireProp(obj, name), value);
}

// The fallback to 0 matters for properties built by hand, whose Get may answer another alternative
// than their Kind promises.
qint64 GetOrdProp(const TPMXPublishedObject &obj, const QString &name)
{
    const TPMXPropValue v = GetPropValue(obj, requireKind(obj, name, {tkInteger, tkEnumeration}));
    const qint64 *i = std::get_if<qint64>(&v);
    return i ? *i : 0;
}

void SetOrdProp(TPMXPublishedObject &obj, const QString &name, qint64 value)
{
    SetPropValue(obj, requireKind(obj, name, {tkInteger, tkEnumeration}), TPMXPropValue(value));
}

double GetFloatProp(const TPMXPublishedObject &obj, const QString &name)
{
    const TPMXPropValue v = GetPropValue(obj, requireKind(obj, name, {tkFloat}));
    const double *d = std::get_if<double>(&v);
    return d ? *d : 0.0;
}

// Only tkFloat passes, so an integer property raises here even though the value might convert. The
// untyped SetPropValue is looser the other way: a float property made by pmxProperty also takes a
// qint64.
void SetFloatProp(TPMXPublishedObject &obj, const QString &name, double value)
{
    SetPropValue(obj, requireKind(obj, name, {tkFloat}), TPMXPropValue(value));
}

QString GetStrProp(const TPMXPublishedObject &obj, const QString &name)
{
    const TPMXPropValue v = GetPropValue(obj, requireKind(obj, name, {tkString}));
    const QString *s = std::get_if<QString>(&v);
    return s ? *s : QString();
}

void SetStrProp(TPMXPublishedObject &obj, const QString &name, const QString &value)
{
    SetPropValue(obj, requireKind(obj, name, {tkString}), TPMXPropValue(value));
}

TPMXPublishedObject *GetObjectProp(const TPMXPublishedObject &obj, const QString &name)
{
    const TPMXPropValue v = GetPropValue(obj, requireKind(obj, name, {tkClass}));
    TPMXPublishedObject *const *o = std::get_if<TPMXPublishedObject *>(&v);
    return o ? *o : nullptr;
}

// A null value clears the reference. For properties made by pmxProperty, an object that is not of
// the setter's class raises EPropertyError.
void SetObjectProp(TPMXPublishedObject &obj, const QString &name, TPMXPublishedObject *value)
{
    SetPropValue(obj, requireKind(obj, name, {tkClass}), TPMXPropValue(value));
}

// For a Boolean property, 1 gives "True", while 2 and -1 lie outside the two names and give "2"
// and "-1".
QString GetEnumName(const TPMXPropInfo &prop, qint64 value)
{
    if (value >= 0 && value < prop.EnumNames.size())
        return prop.EnumNames.at(int(value));
    return QString::number(value);
}

TPMXPropertySnapshot TPMXPropertySnapshot::Write(const TPMXPublishedObject &obj)
{
    TPMXPropertySnapshot s;
    for (const TPMXPropInfo *p : obj.getClassInfo().DeclaredProperties()) {
        if (!p->Stored || !p->Get)
            continue;
        // Handled before the setter test below, because a sub-object is restored through its own
        // properties and needs no setter. An empty reference still gets an entry, with Sub null,
        // so the entry list keeps its shape.
        if (p->Kind == tkClass && p->SubObject) {
            Entry e{p->Name, TPMXPropValue{}, nullptr};
            const TPMXPropValue v = p->Get(obj);
            if (TPMXPublishedObject *const *o = std::get_if<TPMXPublishedObject *>(&v); o && *o)
                e.Sub = std::make_shared<TPMXPropertySnapshot>(Write(**o));
            s.FEntries.push_back(std::move(e));
            continue;
        }
        // A read-only value could not be put back by Read, so it is not saved.
        if (!p->Set)
            continue;
        s.FEntries.push_back(Entry{p->Name, p->Get(obj), nullptr});
    }
    return s;
}

// Properties are looked up again by name, so the target may be of another class than the one
// saved. If a setter throws, the entries before it stay applied.
void TPMXPropertySnapshot::Read(TPMXPublishedObject &obj) const
{
    const TPMXClassInfo &info = obj.getClassInfo();
    for (const Entry &e : FEntries) {
        const TPMXPropInfo *p = info.FindProperty(e.Name);
        if (!p)
            continue;
        if (p->Kind == tkClass && p->SubObject) {
            if (!e.Sub)
                continue;
            // Fetches the object that is there now and restores into it; the reference itself is
            // never replaced.
            const TPMXPropValue v = p->Get(obj);
            if (TPMXPublishedObject *const *o = std::get_if<TPMXPublishedObject *>(&v); o && *o)
                e.Sub->Read(**o);
            continue;
        }
        if (p->Set)
            p->Set(obj, e.Value);
    }
}

// Compares entry by entry in saved order, with names case-sensitive here. Object references
// compare by address but sub-objects by content, and a NaN value makes a snapshot unequal even to
// itself.
bool TPMXPropertySnapshot::operator==(const TPMXPropertySnapshot &other) const
{
    if (FEntries.size() != other.FEntries.size())
        return false;
    for (std::size_t i = 0; i < FEntries.size(); ++i) {
        const Entry &a = FEntries[i];
        const Entry &b = other.FEntries[i];
        // Requires both Sub pointers to be set or both null, so the dereference of b.Sub below is
        // valid whenever a.Sub is set.
        if (a.Name != b.Name || a.Value != b.Value || bool(a.Sub) != bool(b.Sub))
            return false;
        if (a.Sub && !(*a.Sub == *b.Sub))
            return false;
    }
    return true;
}
