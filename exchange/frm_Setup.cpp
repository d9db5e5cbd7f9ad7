/*
 * Edits the exchange state the caller hands in, working on it by reference. The constructor fills
 * the fields from that state, in one of two shapes: a head office gets partners and dates, a
 * branch gets only the head office's address and telephone. Confirm writes the fields back, and
 * done decides whether the dialog may close. Reloading the partners and accepting the data items
 * change the state at once, before Confirm, so leaving by 返 回 does not undo them. The list shows
 * only partners not yet done, so its rows reach the partner records through shown_.
 */
#include "frm_Setup.h"

#include "frm_CsSetup.h"
#include "frm_InputCalendar.h"
#include "frm_ZbSetup.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "gui_DialogRunner.h"
#include "gui_FocusChain.h"
#include "gui_Lamp.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// A stored YYYYMMDD date as the field shows it, today for none.
QString ShownDate(const QString &date)
{
    // The format is matched strictly: "20260205" is shown as "2026.02.05", while an empty string
    // or an impossible day such as "20260231" gives an invalid date and so today.
    QDate d = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    if (!d.isValid())
        d = QDate::currentDate();
    return d.toString(QStringLiteral("yyyy.MM.dd"));
}
} // namespace

// Keeps a reference to state, so the caller's object must outlive the dialog.
TfrmSetup::TfrmSetup(TExchangeState &state, const QString &commIni, const QString &ownCode,
                     QWidget *owner)
    : QDialog(owner), state_(state), ini_(commIni), ownCode_(ownCode)
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("通讯设置"));
    auto *grid = new QGridLayout(this);
    // Sets the lamp member through the reference and returns the label, so that a branch can later
    // hide the text together with its lamp.
    auto lampRow = [&](TLamp *&lamp, const QString &text, int row, int column) {
        lamp = new TLamp(this);
        auto *label = new QLabel(text, this);
        grid->addWidget(lamp, row, column);
        grid->addWidget(label, row, column + 1);
        return label;
    };
    lampRow(lampModem, QStringLiteral("MODEM方式通讯"), 0, 0);
    lampRow(lampTcp, QStringLiteral("TCP/IP方式通讯"), 0, 2);
    QLabel *one = lampRow(lampOne, QStringLiteral("单仓库通讯"), 1, 0);
    QLabel *all = lampRow(lampAll, QStringLiteral("多仓库通讯"), 1, 2);
    auto *form = new QFormLayout;
    cbxName = new QComboBox(this);
    edtCode = new QLineEdit(this);
    edtIp = new QLineEdit(this);
    edtTel = new QLineEdit(this);
    // Builds one date field with its picker button and hands both back through the references. The
    // length limit of 10 just fits "2026.02.05", and the button takes no focus, so clicking it
    // leaves the focus where it was.
    auto dateField = [this](const QString &date, const char *name, QLineEdit *&edit,
                            QToolButton *&button) {
        auto *field = new QWidget(this);
        auto *row = new QHBoxLayout(field);
        row->setContentsMargins(0, 0, 0, 0);
        edit = new QLineEdit(ShownDate(date), field);
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(10);
        button = new QToolButton(field);
        button->setText(QStringLiteral("…"));
        button->setFocusPolicy(Qt::NoFocus);
        row->addWidget(edit, 1);
        row->addWidget(button);
        QLineEdit *target = edit;
        // Captures copies of the pointers, since the reference parameters are gone by the time the
        // button is clicked.
        connect(button, &QToolButton::clicked, this, [this, target, button] {
            auto *picker = new TfrmInputCalendar(this, target, true);
            picker->move(button->mapToGlobal(QPoint(0, button->height())));
            ExecDialog(picker);
        });
        return field;
    };
    QWidget *startField = dateField(state.startDate, "edtStart", edtStart, btnStart);
    QWidget *endField = dateField(state.endDate, "edtEnd", edtEnd, btnEnd);
    if (state.headOffice) {
        form->addRow(QStringLiteral("仓库名称"), cbxName);
        form->addRow(QStringLiteral("编    码"), edtCode);
    }
    form->addRow(QStringLiteral("IP  地址"), edtIp);
    form->addRow(QStringLiteral("电话号码"), edtTel);
    if (state.headOffice) {
        form->addRow(QStringLiteral("起始日期"), startField);
        form->addRow(QStringLiteral("结束日期"), endField);
    }
    grid->addLayout(form, 2, 0, 1, 4);
    pnlLine = new TConnectionLine(this);
    grid->addWidget(pnlLine, 3, 0, 1, 4);
    btnItems = new QPushButton(QStringLiteral("通讯数据设置"), this);
    btnOk = new QPushButton(QStringLiteral("确 定"), this);
    btnBack = new QPushButton(QStringLiteral("返 回"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnItems);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnBack);
    grid->addLayout(buttons, 4, 0, 1, 4);
    // Enter moves on from field to field; a branch's hidden ones are passed over.
    new TFocusChain(this, {cbxName, edtCode, edtIp, edtTel, edtStart, edtEnd, btnOk}, false);

    if (state.headOffice) {
        // Runs before the combo's signal is connected below, so FillPartners has to show the first
        // partner by its own call.
        FillPartners();
    } else {
        // At a branch the name, code and date widgets were given to no layout but are still
        // children of the dialog; left visible, they would be drawn over its top left corner.
        for (QWidget *w : std::initializer_list<QWidget *>{lampOne, lampAll, one, all, cbxName, edtCode,
                                                           startField, endField, btnItems})
            w->hide();
        // A branch starts from the stored communication settings, not from headIp and headTel in
        // the state, which Confirm fills.
        edtIp->setText(ReadCommValue(QStringLiteral("IP")));
        edtTel->setText(ReadCommValue(QStringLiteral("TEL")));
    }
    // Only "0" means modem; any other transport value, an empty one included, lights the TCP/IP
    // lamp.
    lampModem->SetOn(state.transport == QLatin1String("0"));
    lampTcp->SetOn(state.transport != QLatin1String("0"));
    lampOne->SetOn(!state.multiPartner);
    lampAll->SetOn(state.multiPartner);

    connect(lampModem, &TLamp::Clicked, this, &TfrmSetup::ChooseModem);
    connect(lampTcp, &TLamp::Clicked, this, [this] {
        lampTcp->SetOn(true);
        lampModem->SetOn(false);
    });
    connect(lampOne, &TLamp::Clicked, this, &TfrmSetup::ChooseOne);
    connect(lampAll, &TLamp::Clicked, this, &TfrmSetup::ChooseAll);
    connect(cbxName, &QComboBox::currentIndexChanged, this, &TfrmSetup::ShowPartner);
    connect(btnItems, &QPushButton::clicked, this, [this] {
        TfrmZbSetup items(ini_, this);
        items.setWindowTitle(QStringLiteral("通讯数据项设置"));
        if (ExecDialog(&items) == QDialog::Accepted) {
            // The items dialog writes to the ini file and knows nothing of the state, so both
            // lists are read again once it is accepted.
            state_.headItems = ReadCommItems(ini_, kHeadItems);
            state_.branchItems = ReadCommItems(ini_, kBranchItems);
        }
    });
    connect(btnOk, &QPushButton::clicked, this, &TfrmSetup::Confirm);
    connect(btnBack, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSetup::FillPartners()
{
    // Clearing the combo can signal index -1, which ShowPartner ignores.
    cbxName->clear();
    shown_.clear();
    for (std::size_t i = 0; i < state_.partners.size(); ++i)
        if (!state_.partners[i].done) {
            // The index goes in before the name: adding the first name to an empty combo selects
            // it and signals at once, and ShowPartner then needs shown_[0]. With partner 0 done
            // and 1 and 2 open, shown_ becomes {1, 2}, so row 0 stands for partner 1.
            shown_.push_back(static_cast<int>(i));
            cbxName->addItem(state_.partners[i].name);
        }
    // With no open partner, -1 leaves the address fields as they were.
    ShowPartner(cbxName->count() > 0 ? 0 : -1);
}

void TfrmSetup::ShowPartner(int index)
{
    if (index < 0 || index >= static_cast<int>(shown_.size()))
        return;
    const TLsdRecord &p = state_.partners[shown_[index]];
    edtCode->setText(p.code);
    edtIp->setText(p.ip);
    edtTel->setText(p.telephone);
}

// The modem path needs a modem: without one the choice is refused and said so.
void TfrmSetup::ChooseModem()
{
    if (ModemDevice().isEmpty()) {
        Prompt::Message(kNoModemText, QStringLiteral("提示"), Prompt::Icon::Information);
        return;
    }
    lampModem->SetOn(true);
    lampTcp->SetOn(false);
}

void TfrmSetup::ChooseOne()
{
    const bool wasOff = !lampOne->IsOn();
    lampOne->SetOn(true);
    lampAll->SetOn(false);
    if (wasOff)
        for (QWidget *w : std::initializer_list<QWidget *>{cbxName, edtCode, edtIp, edtTel})
            w->setEnabled(true);
    // Reloads even when this lamp was already on. The new list makes the old indexes in shown_
    // stale, so FillPartners must follow, and it replaces anything typed into the fields.
    GuardSlot([&] { state_.partners = LoadPartners(ownCode_); });
    FillPartners();
}

void TfrmSetup::ChooseAll()
{
    const bool wasOff = !lampAll->IsOn();
    lampAll->SetOn(true);
    lampOne->SetOn(false);
    if (wasOff)
        for (QWidget *w : std::initializer_list<QWidget *>{cbxName, edtCode, edtIp, edtTel})
            w->setEnabled(false);
    TfrmCsSetup picker(ownCode_, state_.partners, this);
    // The result is not looked at: closing the picker either way leaves the "all" lamp on.
    ExecDialog(&picker);
}

void TfrmSetup::Confirm()
{
    state_.transport = lampModem->IsOn() ? QStringLiteral("0") : QStringLiteral("1");
    state_.multiPartner = lampAll->IsOn();
    if (!state_.headOffice) {
        state_.headIp = edtIp->text().trimmed();
        state_.headTel = edtTel->text().trimmed();
        // Goes through done, which keeps the dialog open if either field is empty.
        accept();
        return;
    }
    const int index = cbxName->currentIndex();
    if (index >= 0 && index < static_cast<int>(shown_.size())) {
        // A reference, so an edited address or telephone lands in the shared partner list itself.
        TLsdRecord &p = state_.partners[shown_[index]];
        if (edtIp->text().trimmed() != p.ip)
            p.ip = edtIp->text().trimmed();
        if (edtTel->text().trimmed() != p.telephone)
            p.telephone = edtTel->text().trimmed();
    }
    // Both dates are read before either is stored, so a bad end date leaves the old pair whole and
    // the dialog open.
    const QString start = DateOf(edtStart);
    if (start.isEmpty())
        return;
    const QString end = DateOf(edtEnd);
    if (end.isEmpty())
        return;
    state_.startDate = start;
    state_.endDate = end;
    state_.partnerCode = edtCode->text().trimmed();
    accept();
}

QString TfrmSetup::DateOf(QLineEdit *edit)
{
    const QString text = edit->text().trimmed();
    // "2026.02.05" as the picker writes it, or the eight digits alone.
    QString date = NormalizeDate(text, QStringLiteral("."));
    // Dotted dates must have all ten characters: "2026.2.5" has eight and is refused, while
    // "20260205" has no dot and skips this test.
    if (text.contains(u'.') && text.size() != 10)
        date.clear();
    if (date.isEmpty()) {
        Prompt::Message(QStringLiteral("日期格式不正确，请按“年.月.日”输入，如 2003.01.31！"),
                        QStringLiteral("提示"), Prompt::Icon::Warning);
        edit->setFocus();
        edit->selectAll();
    }
    return date;
}

// A branch cannot leave the dialog before the head office's address and
// telephone are filled in.
void TfrmSetup::done(int result)
{
    // The check sits here because accept, reject and closing the window all end in done, so 返 回 is
    // held back too. Only emptiness is tested, not the form of the address.
    if (!state_.headOffice) {
        if (edtIp->text().trimmed().isEmpty()) {
            Prompt::Message(QStringLiteral("总部IP地址还没填写！"), QStringLiteral("错误"), Prompt::Icon::Error);
            return;
        }
        if (edtTel->text().trimmed().isEmpty()) {
            Prompt::Message(QStringLiteral("总部电话还没填写！"), QStringLiteral("错误"), Prompt::Icon::Error);
            return;
        }
    }
    QDialog::done(result);
}
