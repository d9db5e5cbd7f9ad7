/*
 * Turns the active sheet of one workbook file into calls on a sink, a row, a column and a text for
 * a cell that holds something, and returns an empty text or the reason of a refusal. ParseWorkbook
 * chooses by the first bytes: a zip is read through TXlsxPackage, a compound file through
 * libfreexl, with TCompoundFile beside it to find the active sheet. The zip path reads
 * relationships, workbook, shared strings and styles before the sheet, because cells point into
 * those lists by index. Cells go out while the sheet is still being read, so a refusal can follow
 * cells already sent.
 */
#include "WorksheetParse.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <QtEndian>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <freexl.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <optional>

namespace {

// ------------------------------------------------------------ shared pieces

QString DisplayName(const QString &path)
{
    // Messages carry the file name without its folders. ParseWorkbook searches a message for this
    // same text to see whether the file is already named.
    return QFileInfo(path).fileName();
}

QString NotWorkbook(const QString &path)
{
    return NotWorkbookText(path);
}

QString Damaged(const QString &path)
{
    return WorkbookDamagedText(path);
}

// A number as the operator reads it in a spreadsheet: rounded to the fifteen
// significant digits a spreadsheet shows (0.1 + 0.2 is 0.3 there, not
// 0.30000000000000004), then integers without a fraction and others in the
// shortest form that gives the rounded value back.
QString NumberText(double exact)
{
    // NaN and infinity become an empty text, which both cell loops treat as nothing to send.
    if (!std::isfinite(exact))
        return QString();
    // Rounding goes through text: 15 digits are printed and parsed back, so the shortest form
    // printed below has no more digits than that.
    const double value = QString::number(exact, 'g', 15).toDouble();
    // The bound keeps the cast within qint64. Minus zero passes here too and comes out as 0.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Fixed notation would give long runs of digits or zeros here, so the exponent form is used:
    // 2.5e-10 stays "2.5e-10". Zero was already handled as an integer above.
    if (std::fabs(value) >= 1e15 || std::fabs(value) < 1e-9)
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// How a cell's number format wants its number shown: None leaves it a number, DateTime adds hour
// and minute to the day.
enum class TDateKind { None, Date, DateTime };

// A worksheet's serial day number as the date text of the tables.
QString SerialDateText(double serial, bool date1904, TDateKind kind)
{
    // A serial outside the range is shown as the plain number instead of a date. The test comes
    // first, so the cast to whole days below works on a small finite value.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return NumberText(serial);
    // The whole part is the day and the fraction the time of day: 45000.5 is noon of day 45000.
    qint64 days = qint64(std::floor(serial));
    QDate base;
    if (date1904) {
        // In the 1904 system serial 0 is 1 January 1904 itself, with no correction for a missing
        // day.
        base = QDate(1904, 1, 1);
    } else {
        // The 1900 system counts a 29 February 1900 that never was.
        base = days < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    }
    // In the 1900 system serial 59 gives 28 February 1900, and both 60 (the day that never was)
    // and 61 give 1 March.
    const QDate date = base.addDays(days);
    if (kind == TDateKind::Date)
        return date.toString(QStringLiteral("yyyyMMdd"));
    // To the second, against the serial's binary fraction; the minute is then
    // cut, not rounded, so 23:59:59 stays on its day.
    const qint64 seconds = std::min<qint64>(std::llround((serial - double(days)) * 24 * 60 * 60),
                                            24 * 60 * 60 - 1);
    // Integer division drops the seconds: 45000.5 leaves 43200 seconds and gives 202303151200. The
    // cap of 86399 above keeps a fraction that rounds up to a full day at 2359 of its own date.
    return QDateTime(date, QTime(0, 0)).addSecs(seconds / 60 * 60).toString(QStringLiteral("yyyyMMddHHmm"));
}

// ------------------------------------------------------------------ .xlsx

// Reads the parts of an .xlsx package through one open zip, counting what
// every part unpacks to against the one limit.
class TXlsxPackage
{
public:
    // Nothing is opened here. Until Open has succeeded the name table is empty, so Has finds no
    // part and Read reports damage.
    TXlsxPackage(const QString &path, qint64 limit) : m_path(path), m_zip(path), m_limit(limit) {}

    bool Open()
    {
        // Set before the members are listed, so that their names are decoded as UTF-8.
        m_zip.setFileNameCodec("UTF-8");
        if (!m_zip.open(QuaZip::mdUnzip))
            return false;
        const QList<QuaZipFileInfo64> members = m_zip.getFileInfoList64();
        // An empty list alone would not tell a failed listing from an archive without members; the
        // error code does.
        if (m_zip.getZipError() != UNZ_OK)
            return false;
        // Parts are looked up without regard to case, but the zip is asked for the stored
        // spelling. Of two names that differ in case alone, the later one wins.
        for (const QuaZipFileInfo64 &m : members)
            m_names.insert(m.name.toLower(), m.name);
        return true;
    }

    bool Has(const QString &part) const { return m_names.contains(part.toLower()); }

    // Token reader over the XML of one part, fed chunk by chunk as it is
    // unpacked. Next() gives false at the end of the part and on any error;
    // refused then holds a refusal of our own (a DTD, the size limit).
    struct TXml
    {
        QXmlStreamReader xml;
        // Hands the next unpacked chunk to xml. added tells whether bytes came; a text returned is
        // a refusal.
        std::function<QString(bool &added)> feed;
        // Read puts this before the parse callback's own result.
        QString refused;
        // Once set, Next gives false from then on, so nested loops such as Text inside a cell all
        // unwind without reading further.
        bool ended = false;

        bool Next()
        {
            if (ended)
                return false;
            for (;;) {
                const QXmlStreamReader::TokenType t = xml.readNext();
                if (t == QXmlStreamReader::DTD) {
                    // Refused at the declaration itself, before any content that could use
                    // entities declared in it.
                    refused = QStringLiteral("Excel文件含有DTD声明，拒绝读取");
                    break;
                }
                // Running out of input is an error QXmlStreamReader can recover from: after
                // addData the next readNext goes on where it stopped. The reader begins without
                // data, so the first chunk is fetched this way too.
                if (t == QXmlStreamReader::Invalid &&
                    xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                    bool added = false;
                    // At the end of the part feed adds nothing and refuses nothing. The error then
                    // stands, the loop ends, and Read reports a document cut short as damaged.
                    refused = feed(added);
                    if (refused.isEmpty() && added)
                        continue;
                }
                if (t == QXmlStreamReader::Invalid || t == QXmlStreamReader::EndDocument)
                    break;
                return true;
            }
            ended = true;
            return false;
        }

        // xml.name() is the local name, so elements written with a namespace prefix match as well.
        bool IsStart(QStringView name) const
        {
            return xml.tokenType() == QXmlStreamReader::StartElement && xml.name() == name;
        }
        bool IsEnd(QStringView name) const
        {
            return xml.tokenType() == QXmlStreamReader::EndElement && xml.name() == name;
        }
        // A missing attribute gives an empty text, which toInt turns into 0. Callers rely on this,
        // for instance for a cell without a style.
        QString Attr(QLatin1StringView name) const { return xml.attributes().value(name).toString(); }

        // The text of the current element up to its end tag, nested markup
        // left out but its text kept.
        QString Text()
        {
            QString text;
            const QString name = xml.name().toString();
            // Counts the open elements, the current one included. The matching end tag is consumed
            // here, so a caller that keeps its own depth must not count this element.
            int depth = 1;
            while (Next()) {
                // One text can arrive as several tokens, for example around a CDATA section, so
                // the pieces are joined.
                if (xml.tokenType() == QXmlStreamReader::Characters)
                    text += xml.text();
                else if (xml.tokenType() == QXmlStreamReader::StartElement)
                    ++depth;
                else if (xml.tokenType() == QXmlStreamReader::EndElement && --depth == 0)
                    break;
            }
            return text;
        }

        // Rich text (<si>, <is>): the <t> texts of the runs, phonetic runs
        // (<rPh>) left out, up to the end tag of the current element.
        QString RichText()
        {
            QString text;
            int depth = 1;
            // The depth of the open <rPh>, or 0 outside one. In
            // <si><r><t>A</t></r><rPh><t>b</t></rPh></si> it is 2 while "b" passes, so the result
            // is "A".
            int phonetic = 0;
            while (Next()) {
                if (xml.tokenType() == QXmlStreamReader::StartElement) {
                    ++depth;
                    if (xml.name() == u"rPh")
                        phonetic = depth;
                    else if (xml.name() == u"t" && !phonetic) {
                        text += Text();
                        // Text has already consumed </t>, so the end tag branch will not see it
                        // and the count is taken back here.
                        --depth;
                    }
                } else if (xml.tokenType() == QXmlStreamReader::EndElement) {
                    // Compared before depth goes down, while depth is still that of the element
                    // being closed.
                    if (phonetic == depth)
                        phonetic = 0;
                    if (--depth == 0)
                        break;
                }
            }
            return text;
        }
    };

    // Runs parse over the part's XML. Returns an empty text, or the refusal.
    template <typename Parse>
    QString Read(const QString &part, Parse parse)
    {
        const QString name = m_names.value(part.toLower());
        // A part missing from the archive is damage at this point; callers for whom a part is
        // optional ask Has first.
        if (name.isEmpty() || !m_zip.setCurrentFile(name))
            return Damaged(m_path);
        QuaZipFile in(&m_zip);
        if (!in.open(QIODevice::ReadOnly))
            return Damaged(m_path);
        QByteArray chunk(64 * 1024, Qt::Uninitialized);
        TXml x;
        // Runs from Next while parse is working. It captures locals of this call by reference, so
        // x must not outlive it.
        x.feed = [&](bool &added) -> QString {
            added = false;
            const qint64 n = in.read(chunk.data(), chunk.size());
            if (n < 0)
                return Damaged(m_path);
            // Counts the bytes really unpacked, and the sum carries over from part to part, so
            // many small parts reach the limit as one large part does. The test follows the read,
            // so at most one chunk goes past it: with a limit of 100000 the second full chunk, at
            // 131072, is refused.
            m_unpacked += n;
            if (m_unpacked > m_limit)
                return QStringLiteral("Excel文件解压后超过%1字节的上限，拒绝读取").arg(m_limit);
            if (n > 0) {
                // Copied, because the next read overwrites the chunk.
                x.xml.addData(QByteArray(chunk.constData(), n));
                added = true;
            }
            return QString();
        };
        const QString e = parse(x);
        // When Next stops on a refusal, the callback sees just the end of its loop and may report
        // damage from a half-read value. The refusal is the real reason, so it is tested first.
        if (!x.refused.isEmpty())
            return x.refused;
        if (!e.isEmpty())
            return e;
        // A callback that ran to its end returns an empty text even when the XML broke off. That
        // error shows up here.
        if (x.xml.hasError() || in.getZipError() != UNZ_OK)
            return Damaged(m_path);
        return QString();
    }

private:
    QString m_path;
    QuaZip m_zip;
    QHash<QString, QString> m_names; // lower-case name -> stored name
    qint64 m_limit;
    // Not reset between Read calls, since the limit is for the package as a whole.
    qint64 m_unpacked = 0;
};

// "xl/worksheets/sheet1.xml" from a relationship target seen from baseDir.
QString ResolvePart(const QString &baseDir, const QString &target)
{
    QString t = target;
    // A target with a leading slash counts from the package root; names in the zip carry no such
    // slash.
    if (t.startsWith(u'/'))
        return t.mid(1);
    // From baseDir "xl" the target "../docProps/app.xml" becomes "docProps/app.xml". A ".." at the
    // root is ignored, so the result does not climb out of the package.
    QStringList parts = baseDir.isEmpty() ? QStringList() : baseDir.split(u'/');
    for (const QString &p : t.split(u'/')) {
        if (p == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (p != u"." && !p.isEmpty()) {
            parts.append(p);
        }
    }
    return parts.join(u'/');
}

struct TRelation
{
    QString type;
    // Already resolved to a part name, ready for Has and Read.
    QString target;
};

// Fills out by relationship Id. baseDir is the folder of the part that owns the relationships, not
// of the .rels part, because targets are relative to the owner. A repeated Id replaces the earlier
// entry.
QString ReadRelations(TXlsxPackage &pkg, const QString &part, const QString &baseDir,
                      QHash<QString, TRelation> &out)
{
    return pkg.Read(part, [&](TXlsxPackage::TXml &x) {
        while (x.Next())
            if (x.IsStart(u"Relationship"))
                out.insert(x.Attr(QLatin1String("Id")),
                           {x.Attr(QLatin1String("Type")), ResolvePart(baseDir, x.Attr(QLatin1String("Target")))});
        return QString();
    });
}

// Whether a number format shows a date: a y or d outside quoted text,
// brackets and escapes ("yyyy-mm-dd", "d/m/yy h:mm"). Formats of a time of
// day alone stay numbers.
TDateKind FormatDateKind(const QString &code)
{
    bool date = false;
    bool time = false;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (quoted) {
            quoted = c != u'"';
            continue;
        }
        // Quoted text is skipped up to its closing quote. After a backslash, underscore or star
        // the next character is a literal, a width or a fill, so it is stepped over too.
        if (c == u'"')
            quoted = true;
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i;
        else if (c == u'[') {
            // Without this the d of "[Red]0" would make a number a date. The loop stops on the
            // bracket and the for steps past it; an unclosed bracket runs to the end of the code.
            while (i < code.size() && code.at(i) != u']')
                ++i;
        } else if (c == u'y' || c == u'd')
            date = true;
        else if (c == u'h' || c == u's')
            time = true;
    }
    // An m counts for neither, as it stands for months as well as minutes. "h:mm" is therefore
    // None, "d/m/yy h:mm" DateTime.
    if (!date)
        return TDateKind::None;
    return time ? TDateKind::DateTime : TDateKind::Date;
}

// Built-in formats are referred to by id without a format code in the styles part, so their kind
// has to come from the id. Ids not listed count as plain numbers.
TDateKind BuiltInDateKind(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
        (id >= 50 && id <= 58))
        return TDateKind::Date;
    if (id == 22)
        return TDateKind::DateTime;
    return TDateKind::None;
}

// Appends one kind for each <xf> of <cellXfs>, in order; a cell's s attribute is the index into
// this list.
QString ReadStyles(TXlsxPackage &pkg, const QString &part, std::vector<TDateKind> &styles)
{
    return pkg.Read(part, [&](TXlsxPackage::TXml &x) {
        // Custom formats stand before <cellXfs> in the part, so this table is filled by the time
        // it is looked up.
        QHash<int, TDateKind> custom;
        // Other lists of the part hold <xf> elements as well. Counting those would shift the
        // indexes the cells use.
        bool inXfs = false;
        while (x.Next()) {
            if (x.IsStart(u"numFmt")) {
                custom.insert(x.Attr(QLatin1String("numFmtId")).toInt(), FormatDateKind(x.Attr(QLatin1String("formatCode"))));
            } else if (x.IsStart(u"cellXfs")) {
                inXfs = true;
            } else if (x.IsEnd(u"cellXfs")) {
                inXfs = false;
            } else if (inXfs && x.IsStart(u"xf")) {
                const int id = x.Attr(QLatin1String("numFmtId")).toInt();
                // A format code given in the file goes before the built-in meaning of its id.
                styles.push_back(custom.contains(id) ? custom.value(id) : BuiltInDateKind(id));
            }
        }
        return QString();
    });
}

// Cells name these texts by position, so an empty <si> is appended as an empty text to keep the
// later indexes right.
QString ReadSharedStrings(TXlsxPackage &pkg, const QString &part, QStringList &strings)
{
    return pkg.Read(part, [&](TXlsxPackage::TXml &x) {
        while (x.Next())
            if (x.IsStart(u"si"))
                strings.append(x.RichText());
        return QString();
    });
}

// "BC12" as column 55 and row 12; false for anything else.
bool ParseCellRef(QStringView ref, int &row, int &column)
{
    int c = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        const char16_t ch = ref[i].toUpper().unicode();
        // Testing c before the multiplication keeps a long run of letters from overflowing the
        // int.
        if (ch < u'A' || ch > u'Z' || c > 16384)
            return false;
        // Base 26 with digits from 1 to 26: for "BC", B gives 2 and C gives 2 * 26 + 3 = 55.
        c = c * 26 + (ch - u'A' + 1);
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    // The rest must be one whole number, so "A1:B2" fails, as does a reference without letters (c
    // is 0). The upper bounds are the size of an .xlsx sheet.
    if (!ok || c < 1 || c > 16384 || r < 1 || r > 1048576)
        return false;
    // Written on success alone; after a failure the caller's values are unchanged.
    row = r;
    column = c;
    return true;
}

// The sink is first called in the last step, the reading of the sheet part. A refusal from any
// earlier part returns before a cell is sent.
QString ReadXlsx(const QString &path, const TWorkbookSink &sheet, qint64 limit)
{
    // It starts like a zip archive; one that will not open is damaged.
    TXlsxPackage pkg(path, limit);
    if (!pkg.Open())
        return Damaged(path);

    // The workbook part is named by the package's relationships.
    QHash<QString, TRelation> rootRels;
    // The usual name, kept when the package has no relationships or none of them names a workbook.
    QString workbook = QStringLiteral("xl/workbook.xml");
    if (pkg.Has(QStringLiteral("_rels/.rels"))) {
        if (const QString e = ReadRelations(pkg, QStringLiteral("_rels/.rels"), QString(), rootRels);
            !e.isEmpty())
            return e;
        // Just the end of the type is compared, because the strict and the transitional form of
        // the format use different URIs with the same ending.
        for (const TRelation &r : std::as_const(rootRels))
            if (r.type.endsWith(QLatin1String("/officeDocument")))
                workbook = r.target;
    }
    // A sound zip without a workbook is some other kind of file, so it is refused as such and not
    // as damaged.
    if (!pkg.Has(workbook))
        return NotWorkbook(path);
    const QString baseDir = workbook.contains(u'/') ? workbook.left(workbook.lastIndexOf(u'/'))
                                                     : QString();
    // For "xl/workbook.xml" baseDir is "xl" and this gives "xl/_rels/workbook.xml.rels".
    const QString relsPart = baseDir + QStringLiteral("/_rels/") +
                             workbook.mid(workbook.lastIndexOf(u'/') + 1) + QStringLiteral(".rels");

    // Relationship Ids in the order of the sheets in the workbook; activeTab is an index into this
    // list.
    QStringList sheetIds;
    int activeTab = 0;
    bool date1904 = false;
    if (const QString e = pkg.Read(workbook,
                                   [&](TXlsxPackage::TXml &x) {
                                       while (x.Next()) {
                                           if (x.IsStart(u"workbookView"))
                                               activeTab = x.Attr(QLatin1String("activeTab")).toInt();
                                           else if (x.IsStart(u"workbookPr"))
                                               date1904 = x.Attr(QLatin1String("date1904")) == u"1" ||
                                                          x.Attr(QLatin1String("date1904")) == u"true";
                                           else if (x.IsStart(u"sheet"))
                                               sheetIds.append(x.xml.attributes()
                                                                   .value(QLatin1String("r:id"))
                                                                   .toString());
                                       }
                                       return QString();
                                   });
        !e.isEmpty())
        return e;
    if (sheetIds.isEmpty())
        return Damaged(path);
    // A missing activeTab reads as 0, and one outside the list falls back to the first sheet.
    if (activeTab < 0 || activeTab >= sheetIds.size())
        activeTab = 0;

    QHash<QString, TRelation> rels;
    if (pkg.Has(relsPart))
        if (const QString e = ReadRelations(pkg, relsPart, baseDir, rels); !e.isEmpty())
            return e;
    // An unknown Id gives an empty relation, whose empty target is refused as damage below.
    const QString sheetPart = rels.value(sheetIds.at(activeTab)).target;
    if (sheetPart.isEmpty() || !pkg.Has(sheetPart))
        return Damaged(path);

    QStringList strings;
    std::vector<TDateKind> styles;
    // Both lists have to be complete before the sheet is read. Either part may be absent: without
    // styles numbers stay numbers, without shared strings a cell that refers to one is damage.
    for (const TRelation &r : std::as_const(rels)) {
        if (r.type.endsWith(QLatin1String("/sharedStrings")) && pkg.Has(r.target)) {
            if (const QString e = ReadSharedStrings(pkg, r.target, strings); !e.isEmpty())
                return e;
        } else if (r.type.endsWith(QLatin1String("/styles")) && pkg.Has(r.target)) {
            if (const QString e = ReadStyles(pkg, r.target, styles); !e.isEmpty())
                return e;
        }
    }

    return pkg.Read(sheetPart, [&](TXlsxPackage::TXml &x) -> QString {
        // The position of the last cell. Rows and cells may leave out their r attribute, and then
        // follow on from it.
        int row = 0;
        int column = 0;
        while (x.Next()) {
            if (x.IsStart(u"row")) {
                const int r = x.Attr(QLatin1String("r")).toInt();
                // A row without a usable number comes after the previous one: 6 after row 5, or 1
                // at the start.
                row = r > 0 ? r : row + 1;
                column = 0;
                continue;
            }
            if (!x.IsStart(u"c"))
                continue;
            const QString ref = x.Attr(QLatin1String("r"));
            // The default is the cell right of the last one; a reference, when present, overrides
            // both row and column.
            int r = row;
            int c = column + 1;
            if (!ref.isEmpty() && !ParseCellRef(ref, r, c))
                return Damaged(path);
            // Reached by a cell without a reference that stands before any row.
            if (r < 1)
                r = 1;
            row = r;
            column = c;
            const QString type = x.Attr(QLatin1String("t"));
            const int style = x.Attr(QLatin1String("s")).toInt();
            QString value;
            bool hasValue = false;
            bool formula = false;
            QString inlineText;
            // 1 stands for the open <c>. <v> and <is> are consumed with their end tags by Text and
            // RichText and so leave it alone; <f> and other elements raise it until their end tag.
            int depth = 1;
            // Next also ends this loop when the XML fails inside the cell. Read then returns a
            // refusal, whatever the rest of this callback does.
            while (depth > 0 && x.Next()) {
                if (x.xml.tokenType() == QXmlStreamReader::StartElement) {
                    if (x.xml.name() == u"v") {
                        value = x.Text();
                        hasValue = true;
                    } else if (x.xml.name() == u"is") {
                        inlineText = x.RichText();
                    } else if (x.xml.name() == u"f") {
                        formula = true;
                        ++depth;
                    } else {
                        ++depth;
                    }
                } else if (x.xml.tokenType() == QXmlStreamReader::EndElement) {
                    --depth;
                }
            }
            // A formula written without its result (<v> missing, or empty
            // where only a text result may be empty): nothing to read until a
            // spreadsheet program computes it.
            if (formula && type != u"inlineStr" &&
                (!hasValue || (type != u"str" && value.trimmed().isEmpty()))) {
                // The sink may leave this callback unset; cell is called without such a test and
                // must be set.
                if (sheet.uncomputed)
                    sheet.uncomputed(r, c);
                continue;
            }
            QString text;
            if (type == u"s") {
                bool ok = false;
                const int index = value.toInt(&ok);
                // A cell whose index has no text refuses the file instead of being left out
                // unnoticed.
                if (!hasValue || !ok || index < 0 || index >= strings.size())
                    return Damaged(path);
                text = strings.at(index);
            } else if (type == u"inlineStr") {
                text = inlineText;
            } else if (type == u"str" || type == u"e") {
                // A formula's text result, or an error value such as #DIV/0!, goes out as it is
                // written.
                text = value;
            } else if (type == u"b") {
                text = hasValue ? (value.trimmed() == u"1" ? QStringLiteral("TRUE")
                                                            : QStringLiteral("FALSE"))
                                : QString();
            } else if (type == u"d") {
                // "2024-03-05T08:30:00" becomes 202403050830, and a time of midnight leaves the
                // date alone, 20240305. A value that is no ISO date is passed on unchanged.
                const QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
                text = !dt.isValid() ? value
                       : dt.time() == QTime(0, 0)
                           ? dt.date().toString(QStringLiteral("yyyyMMdd"))
                           : dt.toString(QStringLiteral("yyyyMMddHHmm"));
            } else if (hasValue) {
                // The remaining types are read as numbers. A cell with a style but no value does
                // not get here and keeps an empty text.
                bool ok = false;
                const double number = value.trimmed().toDouble(&ok);
                if (!ok)
                    return Damaged(path);
                // A style index outside the list counts as no date format. With "yyyy-mm-dd" the
                // value 45000 is sent as 20230315, without a date format as 45000.
                const TDateKind kind =
                    style >= 0 && size_t(style) < styles.size() ? styles[size_t(style)] : TDateKind::None;
                text = kind == TDateKind::None ? NumberText(number)
                                               : SerialDateText(number, date1904, kind);
            }
            if (!text.isEmpty())
                sheet.cell(r, c, text);
        }
        return QString();
    });
}

// ------------------------------------------------------------------- .xls

// "2003-01-15" as "20030115", "2003-01-15 08:30:00" as "200301150830".
QString XlsDateText(const char *text)
{
    QString t = QString::fromUtf8(text);
    t.remove(u'-');
    // A date alone is 8 characters once the dashes are gone. Anything longer has a time, cut to 12
    // characters so that the seconds drop off.
    if (t.size() > 8) {
        t.remove(u' ').remove(u':');
        t.truncate(12);
    }
    return t;
}

// ------------------------------------------------------ the compound file

// Reads one stream of a compound (OLE2) file, every offset and chain checked
// against the file's size, so a damaged file gives nothing instead of a read
// out of bounds.
class TCompoundFile
{
public:
    // Keeps a reference to the bytes, not a copy, so data must outlive this object.
    explicit TCompoundFile(const QByteArray &data) : m_data(data) {}

    // The named stream of the root storage; empty when there is none.
    QByteArray Stream(const QString &name)
    {
        // The size test also covers the fixed header offsets read below and in ReadFat, the last
        // of which ends at byte 512.
        if (m_data.size() < 512 || !m_data.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
            return QByteArray();
        const int shift = U16(0x1E);
        const int miniShift = U16(0x20);
        // Sectors are 512 bytes (shift 9) or 4096 (shift 12). Small sectors must be 64 bytes
        // (shift 6), which MiniChain has written in as a constant.
        if ((shift != 9 && shift != 12) || miniShift != 6)
            return QByteArray();
        m_sectorSize = qint64(1) << shift;
        if (!ReadFat())
            return QByteArray();
        const QByteArray directory = Chain(U32(0x30), m_fat, -1);
        const quint32 cutoff = U32(0x38);
        QByteArray miniStream;
        std::vector<quint32> miniFat;
        // Entries are 128 bytes long; an incomplete one at the end is not read.
        for (qsizetype e = 0; e + 128 <= directory.size(); e += 128) {
            const char *entry = directory.constData() + e;
            const int type = quint8(entry[0x42]);
            const quint32 start = qFromLittleEndian<quint32>(entry + 0x74);
            const qint64 size = qFromLittleEndian<quint32>(entry + 0x78);
            // The first entry must be the root. Its chain holds the small streams, so it is loaded
            // along with their allocation table before a later entry can need MiniChain.
            if (e == 0) {
                if (type != 5)
                    return QByteArray();
                miniStream = Chain(start, m_fat, size);
                const QByteArray miniFatBytes = Chain(U32(0x3C), m_fat, -1);
                for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
                    miniFat.push_back(qFromLittleEndian<quint32>(miniFatBytes.constData() + i));
                continue;
            }
            // The length is in bytes and includes the closing zero: "Workbook" has 18, and 18 / 2
            // - 1 gives its 8 characters. The upper bound is the size of the name field.
            const int nameBytes = qFromLittleEndian<quint16>(entry + 0x40);
            if (type != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            const QString entryName =
                QString::fromUtf16(reinterpret_cast<const char16_t *>(entry), nameBytes / 2 - 1);
            if (entryName.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // Streams below the cutoff lie in 64-byte pieces inside the root's stream, larger ones
            // in sectors of the file.
            if (size >= cutoff)
                return Chain(start, m_fat, size);
            return MiniChain(start, miniFat, miniStream, size);
        }
        return QByteArray();
    }

private:
    // Neither this nor U16 checks its offset; callers must keep it inside the data.
    quint32 U32(qsizetype at) const { return qFromLittleEndian<quint32>(m_data.constData() + at); }
    quint16 U16(qsizetype at) const { return qFromLittleEndian<quint16>(m_data.constData() + at); }

    // Whole sectors after the first 512 bytes. A sector number below this count can be read in
    // full, which the chain loops rely on; the data must have at least 512 bytes.
    qint64 SectorCount() const { return (m_data.size() - 512) / m_sectorSize; }

    bool ReadFat()
    {
        std::vector<quint32> fatSectors;
        // The header itself has room for the first 109 FAT sector numbers.
        for (int i = 0; i < 109; ++i)
            fatSectors.push_back(U32(0x4C + i * 4));
        // Further FAT sectors are listed in the DIFAT chain, the last entry
        // of each of its sectors naming the next.
        quint32 difat = U32(0x44);
        // guard ends a chain that loops back on itself: it cannot have more links than the file
        // has sectors. The end marker is larger than a sector number and fails the first test.
        for (qint64 guard = 0; difat < quint32(SectorCount()) && guard < SectorCount(); ++guard) {
            const qint64 at = 512 + qint64(difat) * m_sectorSize;
            const qint64 entries = m_sectorSize / 4;
            // Stops one short, as the last entry is the link: a 512-byte sector gives 127 FAT
            // sectors and the next DIFAT sector.
            for (qint64 i = 0; i + 1 < entries; ++i)
                fatSectors.push_back(U32(at + i * 4));
            difat = U32(at + (entries - 1) * 4);
        }
        for (const quint32 sector : fatSectors) {
            // Unused slots hold a number beyond the file and are passed over.
            if (sector >= quint32(SectorCount()))
                continue;
            const qint64 at = 512 + qint64(sector) * m_sectorSize;
            for (qint64 i = 0; i < m_sectorSize; i += 4)
                m_fat.push_back(U32(at + i));
        }
        return !m_fat.empty();
    }

    // The sectors of a chain joined, cut to size (size < 0: the whole chain).
    QByteArray Chain(quint32 sector, const std::vector<quint32> &fat, qint64 size) const
    {
        QByteArray out;
        // The range test protects the append below, and guard stops a chain that runs in a circle.
        for (qint64 guard = 0; sector < quint32(SectorCount()) && guard <= SectorCount(); ++guard) {
            out.append(m_data.constData() + 512 + qint64(sector) * m_sectorSize, m_sectorSize);
            if (size >= 0 && out.size() >= size)
                break;
            // A sector without an entry in the table ends the chain as the end marker would.
            sector = sector < fat.size() ? fat[sector] : 0xFFFFFFFEu;
        }
        // For 1000 bytes in 512-byte sectors two are joined, 1024 bytes, and cut to 1000. A chain
        // that ends early gives fewer bytes and no error.
        if (size >= 0)
            out.truncate(size);
        return out;
    }

    // The same walk as Chain, in 64-byte pieces of a stream already in memory. The size is
    // required here: 100 bytes take two pieces, cut from 128.
    static QByteArray MiniChain(quint32 sector, const std::vector<quint32> &miniFat,
                                const QByteArray &miniStream, qint64 size)
    {
        QByteArray out;
        const qint64 count = miniStream.size() / 64;
        for (qint64 guard = 0; sector < quint32(count) && guard <= count && out.size() < size; ++guard) {
            out.append(miniStream.constData() + qint64(sector) * 64, 64);
            sector = sector < miniFat.size() ? miniFat[sector] : 0xFFFFFFFEu;
        }
        out.truncate(size);
        return out;
    }

    const QByteArray &m_data;
    qint64 m_sectorSize = 512;
    // Entry n is the number of the sector that follows sector n in its chain.
    std::vector<quint32> m_fat;
};

QString ReadXls(const QString &path, const TWorkbookSink &sheet)
{
    const void *handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    // Closes the handle on every return below, also when opening failed but left a handle.
    struct TClose
    {
        const void *h;
        ~TClose()
        {
            if (h)
                freexl_close(h);
        }
    } closer{handle};
    // A header libfreexl does not recognise means another kind of file; other failures count as
    // damage.
    if (opened != FREEXL_OK || !handle)
        return opened == FREEXL_INVALID_CFBF_HEADER ? NotWorkbook(path) : Damaged(path);

    unsigned int info = 0;
    // Asked before any sheet is touched, so a file with a password gets its own message instead of
    // the one for damage.
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return QStringLiteral("Excel文件设有密码，无法读取：%1").arg(DisplayName(path));
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
        return Damaged(path);
    // libfreexl does not say which sheet the workbook shows; its window
    // record does.
    unsigned int active = 0;
    {
        // The file is read a second time, whole, for this one number. If that fails the first
        // sheet is taken.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            active = unsigned(std::max(0, XlsActiveSheet(file.readAll())));
    }
    // info still holds the sheet count from the query above.
    if (active >= info)
        active = 0;
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(active)) != FREEXL_OK)
        return Damaged(path);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        return Damaged(path);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            // One unreadable cell refuses the file, though the cells before it have been sent.
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                return Damaged(path);
            QString text;
            switch (v.type) {
            case FREEXL_CELL_INT:
                text = QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = NumberText(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                text = QString::fromUtf8(v.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
                text = XlsDateText(v.value.text_value);
                break;
            case FREEXL_CELL_TIME:
                // A time of day keeps the text libfreexl gives, as it has no date to join.
                text = QString::fromUtf8(v.value.text_value);
                break;
            default:
                break;
            }
            // Empty cells and types without a case above are not sent. libfreexl counts from 0,
            // the sink from 1.
            if (!text.isEmpty())
                sheet.cell(int(r) + 1, int(c) + 1, text);
        }
    }
    return QString();
}

} // namespace

QString WorkbookDamagedText(const QString &path)
{
    return QStringLiteral("Excel文件已损坏，无法读取：%1").arg(DisplayName(path));
}

QString NotWorkbookText(const QString &path)
{
    return QStringLiteral("所选文件不是Excel工作簿：%1").arg(DisplayName(path));
}

// The index of the sheet the workbook shows, counted from 0. A file without the stream or the
// record also gives 0, so the caller cannot tell that from the first sheet.
int XlsActiveSheet(const QByteArray &compoundFile)
{
    TCompoundFile file(compoundFile);
    // Older workbooks name the stream "Book", tried when this one is missing or empty.
    QByteArray book = file.Stream(QStringLiteral("Workbook"));
    if (book.isEmpty())
        book = file.Stream(QStringLiteral("Book"));
    // The globals substream runs from the first BOF to its EOF (0x000A).
    for (qsizetype at = 0; at + 4 <= book.size();) {
        const quint16 type = qFromLittleEndian<quint16>(book.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(book.constData() + at + 2);
        if (type == 0x000A)
            break;
        // The index is the two bytes at offset 10 of the record, hence the 12 bytes required both
        // by its length and by the data left.
        if (type == 0x003D && length >= 12 && at + 4 + 12 <= book.size())
            return qFromLittleEndian<quint16>(book.constData() + at + 4 + 10);
        // A record is a 4-byte head and its body, so even an empty one moves on. A length past the
        // end of the stream ends the loop.
        at += 4 + length;
    }
    return 0;
}

// maxUnpackedBytes applies to the .xlsx path; ReadXls does not take it.
QString ParseWorkbook(const QString &path, qint64 maxUnpackedBytes, const TWorkbookSink &sink)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法打开文件：%1").arg(DisplayName(path));
    // The content decides, not the file's extension. A file shorter than a signature matches
    // neither and is refused as no workbook.
    const QByteArray magic = file.read(8);
    // Both readers open the file again by its path.
    file.close();
    QString error;
    if (magic.startsWith("PK\x03\x04"))
        error = ReadXlsx(path, sink, maxUnpackedBytes);
    else if (magic == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        error = ReadXls(path, sink);
    else
        error = NotWorkbook(path);
    // Some refusals, such as those for a DTD or the size limit, do not name the file; the name is
    // added here, and not twice.
    if (!error.isEmpty() && !error.contains(DisplayName(path)))
        error += QStringLiteral("：") + DisplayName(path);
    return error;
}
