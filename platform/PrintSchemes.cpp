/*
 * Loads print dictionaries, bill kinds, bill schemes and report schemes from the database, and
 * writes bill schemes back. Each loader checks the connection and reads through one TReader, whose
 * single query is reused from SELECT to SELECT; the indexes read afterwards must match the column
 * order of the SQL. SaveBillScheme does all its statements in one transaction that is undone if a
 * step fails. Errors are returned as message text and an empty text means success; for schemes,
 * success with an empty optional means that no project was found.
 */
#include "PrintSchemes.h"

#include "PrintData.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// A data item number beyond this is a damaged row, not a dictionary entry.
constexpr int kMaxDataNo = 1000;

// Holds one query for several SELECTs: a new Select replaces the result of the previous one, so
// its rows must be read out first. Rows can be walked forward only, which spares keeping the ones
// already passed.
class TReader
{
public:
    explicit TReader(const QSqlDatabase &db) : m_query(db) { m_query.setForwardOnly(true); }

    // Runs one SELECT; false with the error kept when it fails.
    bool Select(const QString &sql, const QVariantList &params)
    {
        if (!m_query.prepare(sql)) {
            m_error = m_query.lastError().text();
            return false;
        }
        for (const QVariant &p : params)
            m_query.addBindValue(p);
        if (!m_query.exec()) {
            m_error = m_query.lastError().text();
            return false;
        }
        return true;
    }
    bool Next() { return m_query.next(); }
    QString Str(int i) const { return m_query.value(i).toString(); }
    int Int(int i) const { return m_query.value(i).toInt(); }
    double Num(int i) const { return m_query.value(i).toDouble(); }
    // Reads four consecutive columns from i on as two corners. Corners stored the wrong way round
    // are swapped: (50, 40) and (10, 20) give left 10, top 20, width 40, height 20.
    QRectF Rect(int i) const
    {
        return QRectF(QPointF(Num(i), Num(i + 1)), QPointF(Num(i + 2), Num(i + 3))).normalized();
    }
    QString Error(const QString &what) const
    {
        return QStringLiteral("读取%1失败：%2").arg(what, m_error);
    }

private:
    QSqlQuery m_query;
    QString m_error;
};

QString CheckOpen(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.isOpen())
        return QStringLiteral("读取打印方案失败：数据库没有打开");
    return QString();
}

// Makes a list indexed by DataNo. Numbers 1 and 3 give four entries, with 0 and 2 empty, so a
// name's place is its number and not its row. A repeated number keeps the row read last. names is
// cleared only once the SELECT has succeeded.
bool ReadNames(TReader &r, const QString &table, const QString &source, QStringList *names)
{
    if (!r.Select(
            QStringLiteral("SELECT DataNo, DataName FROM %1 WHERE SourceName = ? ORDER BY DataNo")
                .arg(table),
            {source}))
        return false;
    names->clear();
    while (r.Next()) {
        // Skipping such rows also bounds the padding below: the list cannot exceed 1001 entries,
        // whatever number a row holds.
        const int no = r.Int(0);
        if (no < 0 || no > kMaxDataNo)
            continue;
        while (names->size() <= no)
            names->append(QString());
        (*names)[no] = r.Str(1);
    }
    return true;
}

} // namespace

// Text without a comma is taken whole as the family. Otherwise items 2 to 5, counted from 0, are
// family, size, bold and italic, and items 0 and 1 are not used: "0,0,Arial,12,1,0" gives Arial,
// 12 points, bold. Missing trailing items read as 0, and a negative size becomes 0.
TFontSpec ParseFontSpec(const QString &spec)
{
    TFontSpec f;
    const QStringList items = spec.split(u',');
    if (items.size() == 1) {
        f.family = spec.trimmed();
        return f;
    }
    auto item = [&](int i) { return i < items.size() ? items.at(i).trimmed() : QString(); };
    f.family = item(2);
    f.pointSize = qMax(0.0, item(3).toDouble());
    f.bold = item(4).toInt() != 0;
    f.italic = item(5).toInt() != 0;
    return f;
}

// kind may match any of three columns; the first row in InvKind order wins when several do.
// Without a match kind itself serves as the source name, so data items can still be found under
// it. dict is written only on success.
QString LoadPrintDictionary(const QSqlDatabase &db, const QString &kind, TPrintDictionary *dict)
{
    if (QString e = CheckOpen(db); !e.isEmpty())
        return e;
    TReader r(db);
    TPrintDictionary d;
    d.sourceName = kind;
    if (!r.Select(
            QStringLiteral("SELECT InvKind, SourceName FROM tbPrnInv "
                           "WHERE InvKind = ? OR InvName = ? OR SourceName = ? ORDER BY InvKind"),
            {kind, kind, kind}))
        return r.Error(QStringLiteral("打印单据种类"));
    if (r.Next()) {
        d.invKind = r.Str(0);
        d.sourceName = r.Str(1);
    }
    if (!ReadNames(r, QStringLiteral("tbPrnCellData"), d.sourceName, &d.cellNames) ||
        !ReadNames(r, QStringLiteral("tbPrnFormData"), d.sourceName, &d.formNames))
        return r.Error(QStringLiteral("打印数据项"));
    *dict = d;
    return QString();
}

// Picks one project, then reads its cells, columns, lines and labels by the pair of kind and
// project number. The optional is emptied first, so it is empty after an error too; only the
// returned text tells an error from a kind without a project.
QString LoadBillScheme(const QSqlDatabase &db, const QString &invKind,
                       std::optional<TBillScheme> *scheme)
{
    scheme->reset();
    if (QString e = CheckOpen(db); !e.isEmpty())
        return e;
    const QString what = QStringLiteral("单据打印方案");
    TReader r(db);
    if (!r.Select(
            QStringLiteral("SELECT PrjNo, CurPrj, PrjName, InvWidth, InvHeight, InvPaperSize, "
                           "InvOrientation, InvTop, InvLeft FROM tbPrnProject "
                           "WHERE InvKind = ? ORDER BY PrjNo"),
            {invKind}))
        return r.Error(what);
    std::optional<TBillProject> chosen;
    while (r.Next()) {
        // The first row is kept as a fallback, and a later one replaces it only if marked current;
        // the first marked row ends the loop. CurPrj values 0, 1, 1 for projects 1, 2, 3 choose
        // project 2, while 0, 0, 0 choose project 1.
        if (chosen && r.Int(1) == 0)
            continue;
        TBillProject p;
        p.invKind = invKind;
        p.prjNo = r.Int(0);
        p.name = r.Str(2);
        p.width = r.Num(3);
        p.height = r.Num(4);
        p.paperSize = r.Int(5);
        p.orientation = r.Int(6);
        p.top = r.Num(7);
        p.left = r.Num(8);
        const bool current = r.Int(1) != 0;
        chosen = p;
        if (current)
            break;
    }
    if (!chosen)
        return QString();

    TBillScheme s;
    s.project = *chosen;
    const QVariantList key{invKind, chosen->prjNo};
    if (!r.Select(
            QStringLiteral("SELECT DataNo, CellLTX, CellLTY, CellRBX, CellRBY, CellAlign, CellFont "
                           "FROM tbPrnCell WHERE InvKind = ? AND PrjNo = ? ORDER BY CellNo"),
            key))
        return r.Error(what);
    while (r.Next())
        s.cells << TBillCell{r.Int(0), r.Rect(1), r.Int(5), r.Str(6)};

    if (!r.Select(
            QStringLiteral("SELECT ColNo, DataNo, FormLTX, FormLTY, FormRBX, FormRBY, FormRows, "
                           "ColLeft, ColAlign, ColFont FROM tbPrnFormCol "
                           "WHERE InvKind = ? AND PrjNo = ? ORDER BY ColNo"),
            key))
        return r.Error(what);
    while (r.Next())
        s.columns << TBillFormCol{r.Int(0), r.Int(1), r.Rect(2), r.Int(6),
                                  r.Num(7), r.Int(8), r.Str(9)};

    if (!r.Select(
            QStringLiteral("SELECT BeginX, BeginY, EndX, EndY, LineWidth, LineColor FROM tbPrnLine "
                           "WHERE InvKind = ? AND PrjNo = ? ORDER BY PrnLineNo"),
            key))
        return r.Error(what);
    while (r.Next())
        s.lines << TPrintSchemeLine{QPointF(r.Num(0), r.Num(1)), QPointF(r.Num(2), r.Num(3)), r.Int(4),
                             r.Int(5)};

    if (!r.Select(
            QStringLiteral("SELECT LabelText, LabelLTX, LabelLTY, LabelRBX, LabelRBY, LabelAlign, "
                           "LabelFont FROM tbPrnLabel WHERE InvKind = ? AND PrjNo = ? "
                           "ORDER BY LabelNo"),
            key))
        return r.Error(what);
    while (r.Next())
        s.labels << TBillLabel{r.Str(0), r.Rect(1), r.Int(5), r.Str(6)};

    *scheme = s;
    return QString();
}

// Chooses as LoadBillScheme does, with F_DefPrj as the mark: the first marked scheme of the form,
// else the one with the lowest F_PrjID.
QString LoadReportScheme(const QSqlDatabase &db, int formId, std::optional<TReportScheme> *scheme)
{
    scheme->reset();
    if (QString e = CheckOpen(db); !e.isEmpty())
        return e;
    const QString what = QStringLiteral("报表打印方案");
    TReader r(db);
    if (!r.Select(
            QStringLiteral("SELECT F_PrjID, F_DefPrj, F_PrjName, F_Rows, F_FormTop, F_FormBottom, "
                           "F_FormLeft, F_FormRight, F_ColHeadFont, F_DataFont FROM tbStdPrnPrj "
                           "WHERE F_FormID = ? ORDER BY F_PrjID"),
            {formId}))
        return r.Error(what);
    std::optional<TReportScheme> chosen;
    while (r.Next()) {
        if (chosen && r.Int(1) == 0)
            continue;
        TReportScheme s;
        s.formId = formId;
        s.prjId = r.Int(0);
        s.name = r.Str(2);
        s.rows = qMax(0, r.Int(3));
        s.top = r.Num(4);
        s.bottom = r.Num(5);
        s.left = r.Num(6);
        s.right = r.Num(7);
        s.colHeadFont = r.Str(8);
        s.dataFont = r.Str(9);
        const bool def = r.Int(1) != 0;
        chosen = s;
        if (def)
            break;
    }
    if (!chosen)
        return QString();

    TReportScheme s = *chosen;
    const QVariantList key{formId, s.prjId};
    // Hidden lines are dropped by the SELECT itself, and so are rows whose F_Visible is NULL,
    // since the comparison is not true for them. The last column is the distance from this end of
    // the page; the foot query reads F_BottomDist in its place.
    if (!r.Select(QStringLiteral(
                      "SELECT F_Content, F_Font, F_Align, F_LRDist, F_TopDist FROM tbStdPrnHead "
                      "WHERE F_FormID = ? AND F_PrjID = ? AND F_Visible <> 0 ORDER BY F_Index"),
                  key))
        return r.Error(what);
    while (r.Next())
        s.heads << TReportSchemeLine{r.Str(0), r.Str(1), r.Int(2), r.Num(3), r.Num(4)};

    if (!r.Select(QStringLiteral(
                      "SELECT F_Content, F_Font, F_Align, F_LRDist, F_BottomDist FROM tbStdPrnFoot "
                      "WHERE F_FormID = ? AND F_PrjID = ? AND F_Visible <> 0 ORDER BY F_Index"),
                  key))
        return r.Error(what);
    while (r.Next())
        s.foots << TReportSchemeLine{r.Str(0), r.Str(1), r.Int(2), r.Num(3), r.Num(4)};

    if (!r.Select(
            QStringLiteral("SELECT F_Col, F_ColWidth, F_ColAlign, F_HeadColAlign FROM tbStdPrnCol "
                           "WHERE F_FormID = ? AND F_PrjID = ? ORDER BY F_Col"),
            key))
        return r.Error(what);
    while (r.Next())
        s.cols << TReportSchemeCol{r.Int(0), r.Num(1), r.Int(2), r.Int(3)};

    *scheme = s;
    return QString();
}

// ---------------------------------------------------------------------------
// Editing bill schemes

namespace {

// Rolls the transaction on db back unless Commit() was reached.
class TSchemeTransaction
{
public:
    // Copies of a QSqlDatabase share one connection, so a rollback here undoes the work done
    // through the caller's db.
    explicit TSchemeTransaction(QSqlDatabase db) : m_db(std::move(db)) {}
    ~TSchemeTransaction()
    {
        if (m_open)
            m_db.rollback();
    }
    bool Begin()
    {
        // m_open stays false when the transaction cannot start, so the destructor does not roll
        // back something that never began.
        m_open = m_db.transaction();
        return m_open;
    }
    bool Commit()
    {
        // A failed commit leaves m_open set, so the destructor still rolls back.
        if (!m_db.commit())
            return false;
        m_open = false;
        return true;
    }

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

// Prepares, binds by position and executes, for the counting SELECTs and the writes alike.
// Preparing drops the former statement and its result, so a value needed later must be read from q
// before the next Run.
bool Run(QSqlQuery &q, const QString &sql, const QVariantList &params, QString *error)
{
    if (!q.prepare(sql)) {
        *error = q.lastError().text();
        return false;
    }
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

} // namespace

QString LoadBillKinds(const QSqlDatabase &db, QList<TPrintBillKind> *kinds)
{
    if (QString e = CheckOpen(db); !e.isEmpty())
        return e;
    TReader r(db);
    if (!r.Select(QStringLiteral("SELECT InvKind, InvName FROM tbPrnInv ORDER BY InvKind"), {}))
        return r.Error(QStringLiteral("打印单据种类"));
    // Cleared only after the SELECT has succeeded, so the caller's list survives a failed load.
    kinds->clear();
    while (r.Next())
        kinds->append(TPrintBillKind{r.Str(0), r.Str(1)});
    return QString();
}

// Replaces the stored scheme whole: the project row is updated or inserted, and the rows of the
// four item tables are deleted and written again from s. Items removed from s thus vanish without
// being tracked. A failing return after Begin leaves the undoing to the destructor of t.
QString SaveBillScheme(const QSqlDatabase &db, const TBillScheme &s)
{
    if (QString e = CheckOpen(db); !e.isEmpty())
        return e;
    const TBillProject &p = s.project;
    const QVariantList key{p.invKind, p.prjNo};
    QString error;
    TSchemeTransaction t(db);
    if (!t.Begin())
        return QStringLiteral("保存打印方案失败：%1").arg(db.lastError().text());
    // Declared after t and so destroyed before it: the query is gone by the time a rollback runs.
    QSqlQuery q(db);
    auto fail = [&] { return QStringLiteral("保存打印方案失败：%1").arg(error); };

    if (!Run(q, QStringLiteral("SELECT COUNT(*) FROM tbPrnProject WHERE InvKind = ? AND PrjNo = ?"),
             key, &error))
        return fail();
    q.next();
    const bool exists = q.value(0).toInt() > 0;
    if (exists) {
        // CurPrj is not among these columns: saving an existing project does not change which one
        // is current.
        if (!Run(q,
                 QStringLiteral("UPDATE tbPrnProject SET PrjName = ?, InvWidth = ?, InvHeight = ?, "
                                "InvPaperSize = ?, InvOrientation = ?, InvTop = ?, InvLeft = ? "
                                "WHERE InvKind = ? AND PrjNo = ?"),
                 {p.name, p.width, p.height, p.paperSize, p.orientation, p.top, p.left, p.invKind,
                  p.prjNo},
                 &error))
            return fail();
    } else {
        if (!Run(q,
                 QStringLiteral("SELECT COUNT(*) FROM tbPrnProject WHERE InvKind = ? AND CurPrj <> 0"),
                 {p.invKind}, &error))
            return fail();
        q.next();
        // A new project becomes current only if its kind has no current one yet: the first project
        // saved for a kind gets 1, and a second gets 0 while the first is still marked.
        const int current = q.value(0).toInt() > 0 ? 0 : 1;
        if (!Run(q,
                 QStringLiteral("INSERT INTO tbPrnProject (InvKind, PrjNo, CurPrj, PrjName, "
                                "InvWidth, InvHeight, InvPaperSize, InvOrientation, InvTop, "
                                "InvLeft, InvPkg) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                 {p.invKind, p.prjNo, current, p.name, p.width, p.height, p.paperSize,
                  p.orientation, p.top, p.left},
                 &error))
            return fail();
    }
    // The old rows must go before the new ones are written. Both carry the same kind and project
    // number, so a later delete would take the new rows too.
    for (const char *table : {"tbPrnCell", "tbPrnFormCol", "tbPrnLine", "tbPrnLabel"})
        if (!Run(q,
                 QStringLiteral("DELETE FROM %1 WHERE InvKind = ? AND PrjNo = ?")
                     .arg(QLatin1String(table)),
                 key, &error))
            return fail();
    // Cells are numbered from 1 in list order, and loading sorts by that number, so they come back
    // in the order of s.cells. Lines and labels work the same way, each with its own count.
    int no = 0;
    for (const TBillCell &c : s.cells) {
        const QRectF r = c.rect.normalized();
        if (!Run(q,
                 QStringLiteral("INSERT INTO tbPrnCell (InvKind, PrjNo, CellNo, DataNo, CellLTX, "
                                "CellLTY, CellRBX, CellRBY, CellAlign, CellPkg, CellFont) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                 {p.invKind, p.prjNo, ++no, c.dataNo, r.left(), r.top(), r.right(), r.bottom(),
                  c.align, c.font},
                 &error))
            return fail();
    }
    // Columns keep their own colNo instead of a running number. Loading sorts by it, so the order
    // of s.columns survives only where it follows colNo.
    for (const TBillFormCol &c : s.columns) {
        const QRectF r = c.frame.normalized();
        if (!Run(q,
                 QStringLiteral("INSERT INTO tbPrnFormCol (InvKind, PrjNo, ColNo, DataNo, FormLTX, "
                                "FormLTY, FormRBX, FormRBY, FormRows, ColLeft, ColAlign, ColPkg, "
                                "ColFont) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                 {p.invKind, p.prjNo, c.colNo, c.dataNo, r.left(), r.top(), r.right(), r.bottom(),
                  c.formRows, c.colLeft, c.align, c.font},
                 &error))
            return fail();
    }
    no = 0;
    for (const TPrintSchemeLine &l : s.lines)
        if (!Run(q,
                 QStringLiteral("INSERT INTO tbPrnLine (InvKind, PrjNo, PrnLineNo, BeginX, BeginY, "
                                "EndX, EndY, LineWidth, LineColor, LinePkg) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                 {p.invKind, p.prjNo, ++no, l.begin.x(), l.begin.y(), l.end.x(), l.end.y(),
                  l.width, l.color},
                 &error))
            return fail();
    no = 0;
    for (const TBillLabel &l : s.labels) {
        const QRectF r = l.rect.normalized();
        if (!Run(q,
                 QStringLiteral("INSERT INTO tbPrnLabel (InvKind, PrjNo, LabelNo, LabelText, "
                                "LabelLTX, LabelLTY, LabelRBX, LabelRBY, LabelAlign, LabelPkg, "
                                "LabelFont) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                 {p.invKind, p.prjNo, ++no, l.text, r.left(), r.top(), r.right(), r.bottom(),
                  l.align, l.font},
                 &error))
            return fail();
    }
    // On failure the message is built before the destructor of t rolls back, so it carries the
    // error of the commit itself.
    if (!t.Commit())
        return QStringLiteral("保存打印方案失败：%1").arg(db.lastError().text());
    return QString();
}
