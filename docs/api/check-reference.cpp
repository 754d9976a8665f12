// check-reference XML_DIR: reads the API reference as Doxygen wrote it in XML
// and prints a line for each thing a reader would miss, exiting 1 when there
// is one:
//  - a class or struct without a description (neither brief nor detailed),
//    save one nested in the private part of another (not in the API);
//  - a member whose brief is a section separator ("---- storage ----") or a
//    heading meant for the block below ("SIGNALS. Each event ...");
//  - a main page without text.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <cstdio>
#include <utility>

namespace {

struct Compound {
    QString kind;
    QString name;
    QString file;
    QString brief;
    QString detailed;
    struct Member {
        QString name;
        QString brief;
    };
    QList<Member> members;
    // The files of the classes nested in its private part.
    QStringList privateInner;
};

// The text of the element the reader stands on, its markup left out; the
// dashes Doxygen made of "--" and "---" are elements of their own.
QString textOf(QXmlStreamReader &xml)
{
    QString text;
    for (int depth = 1; depth > 0 && !xml.atEnd();) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == u"ndash")
                text += QChar(0x2013);
            else if (xml.name() == u"mdash")
                text += QChar(0x2014);
        } else if (xml.isEndElement()) {
            --depth;
        } else if (xml.isCharacters()) {
            text += xml.text();
        }
    }
    return text.simplified();
}

Compound readCompound(const QString &path)
{
    Compound c;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return c;
    QXmlStreamReader xml(&file);
    bool inMember = false;
    Compound::Member member;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"memberdef") {
            c.members.append(member);
            inMember = false;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        if (name == u"compounddef") {
            c.kind = xml.attributes().value(QLatin1StringView("kind")).toString();
        } else if (name == u"memberdef") {
            member = {};
            inMember = true;
        } else if (name == u"compoundname") {
            c.name = textOf(xml);
        } else if (name == u"name" && inMember) {
            member.name = textOf(xml);
        } else if (name == u"briefdescription") {
            (inMember ? member.brief : c.brief) = textOf(xml);
        } else if (name == u"detaileddescription" && !inMember) {
            c.detailed = textOf(xml);
        } else if (name == u"detaileddescription" || name == u"inbodydescription" || name == u"enumvalue") {
            // A member's own text, and the values of an enumeration (which
            // have names and briefs of their own).
            xml.skipCurrentElement();
        } else if (name == u"innerclass") {
            if (xml.attributes().value(QLatin1StringView("prot")) == u"private")
                c.privateInner << xml.attributes().value(QLatin1StringView("refid")).toString() + QStringLiteral(".xml");
        } else if (name == u"location" && !inMember) {
            c.file = xml.attributes().value(QLatin1StringView("file")).toString();
        }
    }
    return c;
}

bool isSeparator(const QString &brief)
{
    // Dashes (Doxygen makes "--" an en dash and "---" an em dash), equals
    // signs, stars; or a heading in capitals that ends in a stop or a colon.
    static const QRegularExpression separator(QStringLiteral(u"^([-\u2013\u2014=*~_] ?){2,}"));
    static const QRegularExpression heading(QStringLiteral("^[A-Z][A-Z'/-]+( [A-Z][A-Z'/-]+)*[.:]( |$)"));
    return separator.match(brief).hasMatch() || heading.match(brief).hasMatch();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: check-reference XML_DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QStringList problems;
    bool mainPage = false;
    const QStringList files = dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    QList<std::pair<QString, Compound>> compounds;
    QStringList privateInner;
    for (const QString &name : files) {
        if (name == u"index.xml" || name == u"Doxyfile.xml")
            continue;
        compounds.append({name, readCompound(dir.filePath(name))});
        privateInner << compounds.back().second.privateInner;
    }
    for (const auto &[name, c] : std::as_const(compounds)) {
        if (privateInner.contains(name))
            continue;
        if (c.kind == u"page" && c.name == u"index") {
            mainPage = !c.detailed.isEmpty();
            continue;
        }
        const bool isClass = c.kind == u"class" || c.kind == u"struct" || c.kind == u"union";
        if (isClass && c.brief.isEmpty() && c.detailed.isEmpty())
            problems << QStringLiteral("undescribed class %1 (%2)").arg(c.name, c.file);
        for (const Compound::Member &m : c.members)
            if (isSeparator(m.brief))
                problems << QStringLiteral("separator brief %1::%2: \"%3\"").arg(c.name, m.name, m.brief.left(60));
    }
    if (!mainPage)
        problems << QStringLiteral("the main page is empty");
    problems.removeDuplicates();
    for (const QString &p : problems)
        std::printf("%s\n", qPrintable(p));
    return problems.isEmpty() ? 0 : 1;
}
