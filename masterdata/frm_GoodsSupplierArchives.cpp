/*
 * Edits suppliers in the code tree that the base class runs, with nineteen fields laid out in two
 * columns. The constructor builds the fields, the tab order and m_moves, a table of where Enter
 * and the arrow keys lead from a field. ShowRecord and FillRecord copy between the record and the
 * panel; the two lists are stored as index text, which ItemText turns into words for the print.
 * eventFilter deals with the lists first, then with keys in the fields of m_moves, and hands other
 * events to the base class.
 */
#include "frm_GoodsSupplierArchives.h"

#include "cls_DataSet.h"
#include "cls_GoodsSupplierArchives.h"
#include "dmd_POSDM.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "gui_MaterialPanel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

const QString kSupplierTitle = QStringLiteral("提示");

TCodeTreeTexts SupplierTexts()
{
    TCodeTreeTexts t;
    t.windowClass = QStringLiteral("TfrmGoodsSupplierArchives");
    t.caption = QStringLiteral("供应商档案管理");
    t.rootText = QStringLiteral("所有供应商");
    t.tableSuffix = QStringLiteral("gysda");
    t.codeStem = QStringLiteral("gysbm");
    t.layoutParam = QStringLiteral("Gysjb");
    t.layoutMissing = QStringLiteral("商品供应商级别长度未定义！");
    t.loadMisfitLabel = QStringLiteral("供应商编码：");
    t.enterMisfit = QStringLiteral("输入的商品供应商编码不符合编码级别定义！");
    t.saveMisfit = QStringLiteral("输入的供应商编码不符合编码级别定义！");
    t.parentMissing = QStringLiteral("输入供应商编码的上级编码不存在！\r\n无法保存！");
    t.saveFailed = QStringLiteral("保存供应商信息的过程中，出现异常错误。");
    t.childInUse = QStringLiteral("此供应商已有业务发生，不能增加次级供应商！");
    t.lastLevel = QStringLiteral("已到供应商级别定义的最末级！\r\n不能增加下一级商品供应商！");
    t.childExhausted = QStringLiteral("下一级供应商编码已用完！");
    t.siblingExhausted = QStringLiteral("下一级商品供应商编码已用完！");
    t.hasChildren = QStringLiteral("此商品供应商存在分类供应商！\r\n此供应商无法删除！");
    t.deleteQuestion = QStringLiteral("将删除选定的商品供应商！");
    t.deleteFailed = QStringLiteral("删除供应商信息时，出现异常错误。");
    t.printNoSelection = QStringLiteral("请先选择一个供应商！");
    t.printTitle = QStringLiteral("供应商档案");
    // One caption for each column of the SELECT in OpenPrintList, in the same order; a column
    // added there needs its caption here.
    t.printCaptions = QStringList{"编码", "供应商名称", "助字符", "供应商类别", "供应商类型",
                                  "注册资金", "资信材料", "邮政编码", "地址", "电话", "传真",
                                  "网址", "EMail", "开户行", "帐号", "税号", "法人", "联系人",
                                  "省内外"};
    return t;
}

TGoodsSupplierInfo &SupplierInfoOf(TCodeTreeDocuments &record)
{
    return static_cast<TGoodsSupplier &>(record).Info;
}

// The text of a stored list index as a CASE over the list's items, so the
// print needs no code tables: an index of no item ("-1") gives NULL.
QString ItemText(const QString &column, const QStringList &items)
{
    // For the items A and B this gives CASE f_gyslx WHEN '0' THEN 'A' WHEN '1' THEN 'B' END. The
    // items become quoted literals, so none of them may hold an apostrophe.
    QString sql = QStringLiteral("CASE %1").arg(column);
    for (int i = 0; i < items.size(); ++i)
        sql += QStringLiteral(" WHEN '%1' THEN '%2'").arg(i).arg(items[i]);
    return sql + QStringLiteral(" END");
}

QString IndexText(const QComboBox *list)
{
    return QString::number(list->currentIndex()); // -1 when it shows no item
}

void ShowIndex(QComboBox *list, const QString &index)
{
    bool ok = false;
    const int i = index.trimmed().toInt(&ok);
    // With three items, "2" selects the last one; "3", "-1" and text that is no number leave the
    // list without a choice, so what IndexText writes is read back unchanged.
    list->setCurrentIndex(ok && i >= 0 && i < list->count() ? i : -1);
}

} // namespace

TfrmGoodsSupplierArchives::TfrmGoodsSupplierArchives(QWidget *parent)
    : TCodeTreeArchive(SupplierTexts(), true, parent)
{
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    int cell = 0;
    auto place = [&](const QString &label, QWidget *field) {
        // Two label and field pairs share a row: cell 5 gives row 2 and column 2, with the label
        // in column 2 and the field in column 3.
        const int row = cell / 2, col = (cell % 2) * 2;
        grid->addWidget(new QLabel(label, panel), row, col, Qt::AlignRight);
        grid->addWidget(field, row, col + 1);
        ++cell;
    };
    auto edit = [&](const QString &label, const char *name, int maxLength) {
        auto *e = new QLineEdit(panel);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        place(label, e);
        return e;
    };
    auto list = [&](const QString &label, const char *name, const QStringList &items) {
        auto *c = new QComboBox(panel);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        // Adding items to an empty combo box selects the first one, so the choice is taken back to
        // none.
        c->setCurrentIndex(-1);
        place(label, c);
        return c;
    };
    // The code takes as many characters as the supplier worksheet and the table do.
    EdtGysbm = edit(QStringLiteral("供应商编码： "), "EdtGysbm", 20);
    CmbGyslx = list(QStringLiteral("供应商类型："), "CmbGyslx", SupplierTypeItems());
    EdtGysmc = edit(QStringLiteral("供应商名称： "), "EdtGysmc", 60);
    EdtGyslb = edit(QStringLiteral("供应商类别： "), "EdtGyslb", 16);
    EdtZjf = edit(QStringLiteral("助字符： "), "EdtZjf", 20);
    EdtZxcl = edit(QStringLiteral("资信材料： "), "EdtZxcl", 20);
    EdtKhh = edit(QStringLiteral("开户行： "), "EdtKhh", 30);
    EdtSh = edit(QStringLiteral("税    号： "), "EdtSh", 20);
    EdtZh = edit(QStringLiteral("帐    号： "), "EdtZh", 20);
    EdtZczj = edit(QStringLiteral("注册资金： "), "EdtZczj", 20);
    EdtDz = edit(QStringLiteral("地    址： "), "EdtDz", 30);
    EdtHttp = edit(QStringLiteral("网    址： "), "EdtHttp", 30);
    EdtEMail = edit(QStringLiteral("E_Mail ： "), "EdtEMail", 30);
    EdtDh = edit(QStringLiteral("电    话： "), "EdtDh", 20);
    EdtCz = edit(QStringLiteral("传  真： "), "EdtCz", 20);
    EdtYzbm = edit(QStringLiteral("邮政编码： "), "EdtYzbm", 6);
    CmbSnw = list(QStringLiteral("省内外： "), "CmbSnw", SupplierProvinceItems());
    EdtFr = edit(QStringLiteral("法    人： "), "EdtFr", 8);
    EdtLxr = edit(QStringLiteral("联系人： "), "EdtLxr", 16);
    grid->setRowStretch(grid->rowCount(), 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // This order gives the tab sequence, the neighbours in m_moves and the list passed to
    // BuildEditing. The first and last places must stay outside the loop over the plain fields,
    // which reads i - 1 and i + 1.
    const QList<QWidget *> order{EdtGysbm, CmbGyslx, EdtGysmc, EdtGyslb, EdtZjf, EdtZxcl, EdtKhh,
                                 EdtSh,    EdtZh,    EdtZczj,  EdtDz,    EdtHttp, EdtEMail, EdtDh,
                                 EdtCz,    EdtYzbm,  CmbSnw,   EdtFr,    EdtLxr};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    for (QLineEdit *e : {EdtGysbm, EdtYzbm})
        AcceptNumberOnly(e);
    for (QLineEdit *e : {EdtGysmc, EdtZjf, EdtGyslb, EdtZczj, EdtZxcl, EdtDz, EdtDh, EdtCz, EdtHttp,
                         EdtEMail, EdtKhh, EdtZh, EdtSh, EdtFr, EdtLxr})
        DropApostrophe(e);

    // The plain fields move along the tab order; the contact block moves as
    // it is laid out. Enter in the code walks and Enter in the contact saves
    // (the code-tree core).
    for (QLineEdit *e : {EdtGysmc, EdtGyslb, EdtZjf, EdtZxcl, EdtKhh, EdtSh, EdtZh, EdtZczj, EdtDz,
                         EdtHttp, EdtEMail}) {
        // For EdtGysmc i is 2: Enter and Down lead to EdtGyslb, Up leads back to CmbGyslx, and
        // Left and Right stay with the caret.
        const int i = int(order.indexOf(e));
        m_moves[e] = {order[i + 1], nullptr, nullptr, order[i - 1], order[i + 1]};
    }
    m_moves[CmbGyslx] = {EdtGysmc};
    // The targets stand in the order Enter, Left, Right, Up, Down; from the telephone, Left leads
    // nowhere.
    m_moves[EdtDh] = {EdtCz, nullptr, EdtCz, EdtEMail, EdtYzbm};
    m_moves[EdtCz] = {EdtYzbm, EdtDh, EdtYzbm, EdtEMail, CmbSnw};
    m_moves[EdtYzbm] = {CmbSnw, EdtCz, CmbSnw, EdtDh, EdtFr};
    m_moves[CmbSnw] = {EdtFr};
    m_moves[EdtFr] = {EdtLxr, CmbSnw, EdtLxr, EdtYzbm, nullptr};
    m_moves[EdtLxr] = {nullptr, EdtFr, nullptr, CmbSnw, nullptr};
    // The drop-down list is a widget of its own, so key presses in it reach this filter only when
    // it is installed there too.
    for (QComboBox *list : {CmbGyslx, CmbSnw})
        list->view()->installEventFilter(this);

    BuildEditing(panel, order,
                 {{QStringLiteral("增加同级别供应商"), tgAddSibling},
                  {QStringLiteral("增加下一级供应商"), tgAdd},
                  {QStringLiteral("删除供应商"), tgDelete}});
}

std::unique_ptr<TCodeTreeDocuments> TfrmGoodsSupplierArchives::NewRecord() const
{
    CreatePOSDM();
    return std::make_unique<TGoodsSupplier>(POSDM->POSelect, g_sArchivePeriod);
}

void TfrmGoodsSupplierArchives::ClearPanel()
{
    for (QLineEdit *e : {EdtGysbm, EdtGysmc, EdtZjf, EdtGyslb, EdtZczj, EdtZxcl, EdtYzbm, EdtDz,
                         EdtDh, EdtCz, EdtHttp, EdtEMail, EdtKhh, EdtZh, EdtSh, EdtFr, EdtLxr})
        e->clear();
    CmbGyslx->setCurrentIndex(-1);
    CmbSnw->setCurrentIndex(-1);
}

void TfrmGoodsSupplierArchives::ShowRecord(TCodeTreeDocuments &record)
{
    const TGoodsSupplierInfo &i = SupplierInfoOf(record);
    EdtGysbm->setText(i.f_gysbm);
    EdtGysmc->setText(i.f_gysmc);
    EdtZjf->setText(i.f_zjf);
    EdtGyslb->setText(i.f_gyslb);
    EdtZczj->setText(i.f_zczj);
    EdtZxcl->setText(i.f_zxcl);
    EdtYzbm->setText(i.f_yzbm);
    EdtDz->setText(i.f_dz);
    EdtDh->setText(i.f_dh);
    EdtCz->setText(i.f_cz);
    EdtHttp->setText(i.f_http);
    EdtEMail->setText(i.f_email);
    EdtKhh->setText(i.f_khh);
    EdtZh->setText(i.f_zh);
    EdtSh->setText(i.f_sh);
    EdtFr->setText(i.f_fr);
    EdtLxr->setText(i.f_lxr);
    ShowIndex(CmbSnw, i.f_snw);
    ShowIndex(CmbGyslx, i.f_gyslx);
}

void TfrmGoodsSupplierArchives::FillRecord(TCodeTreeDocuments &record, const QString &code, int level)
{
    // Each typed field but the code goes through this, so outer blanks never reach the record.
    auto text = [](const QLineEdit *e) { return e->text().trimmed(); };
    TGoodsSupplierInfo &i = SupplierInfoOf(record);
    i.f_gysbm = code;
    i.f_gysmc = text(EdtGysmc);
    i.f_zjf = text(EdtZjf);
    i.f_gyslb = text(EdtGyslb);
    i.f_zczj = text(EdtZczj);
    i.f_zxcl = text(EdtZxcl);
    i.f_yzbm = text(EdtYzbm);
    i.f_dz = text(EdtDz);
    i.f_dh = text(EdtDh);
    i.f_cz = text(EdtCz);
    i.f_http = text(EdtHttp);
    i.f_email = text(EdtEMail);
    i.f_khh = text(EdtKhh);
    i.f_zh = text(EdtZh);
    i.f_sh = text(EdtSh);
    i.f_fr = text(EdtFr);
    i.f_lxr = text(EdtLxr);
    i.f_snw = IndexText(CmbSnw);
    i.f_gyslx = IndexText(CmbGyslx);
    i.f_jb = QString::number(level);
    i.f_mj = QStringLiteral("1");
}

bool TfrmGoodsSupplierArchives::InUseForDelete(const QString &code)
{
    if (!IsSupplierInUse(g_sArchivePeriod, code))
        return false;
    Prompt::Message(QStringLiteral("此供应商已有业务发生，不能删除供应商！"), kSupplierTitle,
                    Prompt::Icon::Information);
    return true;
}

// Same test as for a deletion, but silent: the text for this case is handed to the base class as
// childInUse.
bool TfrmGoodsSupplierArchives::InUseForChild(const QString &code)
{
    return IsSupplierInUse(g_sArchivePeriod, code);
}

void TfrmGoodsSupplierArchives::OpenPrintList(TDataSet &data, const QString &prefix)
{
    // The arg() call with three strings fills all markers in one pass, so a percent sign inside an
    // item's text is not taken for a marker.
    QString sql = QStringLiteral("SELECT f_gysbm, f_gysmc, f_zjf, f_gyslb, %1 AS name2, f_zczj, "
                                 "f_zxcl, f_yzbm, f_dz, f_dh, f_cz, f_http, f_email, f_khh, f_zh, "
                                 "f_sh, f_fr, f_lxr, %2 AS name1 FROM %3")
                      .arg(ItemText(QStringLiteral("f_gyslx"), SupplierTypeItems()),
                           ItemText(QStringLiteral("f_snw"), SupplierProvinceItems()),
                           PeriodTable(g_sArchivePeriod, QStringLiteral("gysda")));
    QVariantList params;
    if (!prefix.isEmpty()) {
        // Takes the supplier and everything below it: prefix "01" binds 2 and "01", which matches
        // 01, 0101 and 0102 but not 02. An empty prefix lists the whole table.
        sql += QStringLiteral(" WHERE substr(f_gysbm, 1, ?) = ?");
        params << int(prefix.size()) << prefix;
    }
    sql += QStringLiteral(" ORDER BY f_gysbm");
    data.Open(sql, params);
}

bool TfrmGoodsSupplierArchives::eventFilter(QObject *watched, QEvent *event)
{
    // A list drops down as it is entered: Enter there chooses the entry and
    // moves on, as Enter on the closed list does (not a second Enter).
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        for (QComboBox *dropped : {CmbGyslx, CmbSnw})
            if (watched == dropped->view() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
                // Runs after the current event, when the list has taken the entry and closed;
                // moving the focus at once would come before that. The QPointer covers a field
                // that is destroyed in between.
                QTimer::singleShot(0, this, [to = QPointer<QWidget>(m_moves.value(dropped).enter)] {
                    if (to)
                        to->setFocus(Qt::TabFocusReason);
                });
                // False lets the list handle the key itself, which is what chooses the entry.
                return false;
            }
    }
    auto *list = qobject_cast<QComboBox *>(watched);
    // Focus that returns when the drop-down closes has the popup reason and is left out, or the
    // list would open again at once. A mouse click is left out too, as it opens the list by
    // itself.
    const auto dropsDown = [](Qt::FocusReason r) {
        return r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::OtherFocusReason;
    };
    if (list && event->type() == QEvent::FocusIn
        && dropsDown(static_cast<QFocusEvent *>(event)->reason())) {
        // Entering a list drops it down, on its first item when none is chosen.
        if (list->currentIndex() < 0)
            list->setCurrentIndex(0);
        list->showPopup();
        return false;
    }
    // A double click moves on as Enter does, and is consumed so that the list does not act on it.
    if (list && event->type() == QEvent::MouseButtonDblClick) {
        m_moves.value(list).enter->setFocus();
        return true;
    }
    if (event->type() != QEvent::KeyPress || !m_moves.contains(watched))
        return TCodeTreeArchive::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const TMoves moves = m_moves.value(watched);
    auto *edit = qobject_cast<QLineEdit *>(watched);
    QWidget *to = nullptr;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The contact has an entry without an Enter target; Enter there belongs to the base class,
        // which saves.
        if (watched == SaveField())
            return TCodeTreeArchive::eventFilter(watched, event);
        to = moves.enter;
        break;
    case Qt::Key_Left:
        // The caret must first reach the edge of the text: in "abc", Left leaves at position 0 and
        // Right at position 3. A list has no caret and skips this test.
        if (!edit || edit->cursorPosition() == 0)
            to = moves.left;
        break;
    case Qt::Key_Right:
        if (!edit || edit->cursorPosition() == edit->text().size())
            to = moves.right;
        break;
    // Up and Down change the choice in a list, so they never leave it.
    case Qt::Key_Up: to = list ? nullptr : moves.up; break;
    case Qt::Key_Down: to = list ? nullptr : moves.down; break;
    default: break;
    }
    if (!to)
        return false;
    // The Tab reason makes a list drop down through the branch above and makes a line edit select
    // its text.
    to->setFocus(Qt::TabFocusReason);
    return true;
}
