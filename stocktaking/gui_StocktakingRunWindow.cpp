/*
 * Builds the shared window of the stocktaking runs and carries a click on the run button through
 * the checks to the subclass's Run. The constructor lays out the common rows, a subclass appends
 * its own with AddFieldRow, and the first showEvent turns the collected edits into the Enter and
 * Tab order, so rows must be added before the window is shown. RunClicked validates, locks the
 * button and calls Run, which can report through the function Progress returns.
 */
#include "gui_StocktakingRunWindow.h"

#include "frm_Calendar.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "gui_FocusChain.h"
#include "gui_Launcher.h"
#include "gui_SearchPublic.h"
#include "gui_WholeTextEdit.h"
#include "fun_inputpublic.h"
#include "var_GlobeUnit.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TStocktakingRunWindow::TStocktakingRunWindow(const QString &caption, const QString &runCaption,
                                             QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(caption);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    edtpdrq = named(new QLineEdit(QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")), this),
                    "edtpdrq");
    edtpdrq->setMaxLength(10);
    edtlsd = named(new QLineEdit(this), "edtlsd");
    edtsp = named(new QLineEdit(this), "edtsp");
    btnpdrq = named(new QToolButton(this), "btnpdrq");
    btnlsd = named(new QToolButton(this), "btnlsd");
    btnsp = named(new QToolButton(this), "btnsp");
    for (QToolButton *b : {btnpdrq, btnlsd, btnsp}) {
        b->setText(QStringLiteral("..."));
        b->setAutoRaise(true);
    }
    Gauge1 = named(new QProgressBar(this), "Gauge1");
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    BitBtn1 = named(new QPushButton(runCaption, this), "BitBtn1");
    BitBtn2 = named(new QPushButton(QStringLiteral("取消"), this), "BitBtn2");

    // AddFieldRow needs the grid, so it is made before the first row. Being nested in the window's
    // layout, it can still grow after this constructor, and a subclass's rows land above the
    // gauge.
    m_fields = new QGridLayout;
    // Adding the edit to the box's layout makes the box its parent; showEvent finds the button
    // through that parent.
    auto withButton = [this](QLineEdit *edit, QToolButton *button) {
        auto *box = new QWidget(this);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(edit, 1);
        row->addWidget(button);
        return box;
    };
    AddFieldRow(QStringLiteral("盘点日期："), withButton(edtpdrq, btnpdrq), edtpdrq);
    AddFieldRow(QStringLiteral("仓    库："), withButton(edtlsd, btnlsd), edtlsd);
    AddFieldRow(QStringLiteral("货物编码："), withButton(edtsp, btnsp), edtsp);
    auto *gaugeRow = new QHBoxLayout;
    gaugeRow->addWidget(new QLabel(QStringLiteral("进    度："), this));
    gaugeRow->addWidget(Gauge1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_fields);
    layout->addLayout(gaugeRow);
    layout->addLayout(buttons);

    connect(btnpdrq, &QToolButton::clicked, this, [this] {
        auto *picker = new TfrmCalendar(this, edtpdrq, true);
        picker->move(mapToGlobal(btnpdrq->geometry().topLeft()));
        picker->exec();
        delete picker;
    });
    connect(btnlsd, &QToolButton::clicked, this, [this] {
        GuardSlot([this] {
            edtlsd->setText(GetStrField(PickStoreRoom(edtlsd->text()), u' ', 1));
            edtlsd->setFocus();
        });
    });
    connect(btnsp, &QToolButton::clicked, this, [this] {
        GuardSlot([this] {
            edtsp->setText(GetStrField(PickGoods(edtsp->text()), u' ', 1));
            edtsp->setFocus();
        });
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { GuardSlot([this] { RunClicked(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    // Esc cancels, as in every other window.
    auto *escape = new QAction(this);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(escape);
    connect(escape, &QAction::triggered, BitBtn2, &QPushButton::click);
    GuardSlot([this] { edtlsd->setText(GetOperatorStoreRoom(g_sOperatorCode)); });
}

void TStocktakingRunWindow::AddFieldRow(const QString &label, QWidget *field, QWidget *edit)
{
    // An empty QGridLayout already reports one row, so the first field goes to row 1, the three
    // common ones fill 1 to 3 and a subclass starts at 4.
    const int row = m_fields->rowCount();
    auto *caption = new QLabel(label, this);
    caption->setBuddy(edit ? edit : field);
    m_fields->addWidget(caption, row, 0);
    m_fields->addWidget(field, row, 1);
    m_enterChain << (edit ? edit : field);
}

void TStocktakingRunWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing a hidden window again comes here too; without the flag a second focus chain would be
    // made and the window centred anew.
    if (m_shown)
        return;
    m_shown = true;
    // Every row is in by now, the window's own ones too.
    new TFocusChain(this, m_enterChain + QList<QWidget *>{BitBtn1}, false);
    // Tab goes down the rows as they stand, each edit before its "..."
    // button, then to the buttons: made in another order, the subclass's
    // rows would come after "取消".
    QList<QWidget *> tabs;
    for (QWidget *w : std::as_const(m_enterChain)) {
        tabs << w;
        if (w->parentWidget() != this)
            for (QToolButton *b : w->parentWidget()->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
                tabs << b;
    }
    tabs << BitBtn1 << BitBtn2;
    for (qsizetype i = 0; i + 1 < tabs.size(); ++i)
        setTabOrder(tabs.at(i), tabs.at(i + 1));
    CentreInMdiClient(this);
}

// The returned function holds this window's pointer, so it must not be called after the window is
// gone.
TStocktakingProgress TStocktakingRunWindow::Progress()
{
    return [this](qint64 done, qint64 total) {
        // Whole percent, rounded down: 199 of 200 gives 99. A total of 0 stays at 0 instead of
        // dividing by it.
        const int value = total > 0 ? static_cast<int>(done * 100 / total) : 0;
        // Events are handled only when the percentage changes, which keeps a long run cheap. User
        // input is left out of them, so a click cannot start something else in the middle of the
        // run.
        if (value == Gauge1->value())
            return;
        Gauge1->setValue(value);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

// Refusals come in this order: empty date or store room, then the subclass's fields, then store
// scope and date. That is why the common check is called twice, the second time also for the
// converted date.
void TStocktakingRunWindow::RunClicked()
{
    Gauge1->setValue(0);
    const TStocktakingInput check = CheckStocktakingInput(edtpdrq->text(), edtlsd->text(), nullptr);
    const bool empty =
        check == TStocktakingInput::EmptyDate || check == TStocktakingInput::EmptyStore;
    if (empty) {
        Prompt::Message(StocktakingInputMessage(check), QStringLiteral("警告"),
                        Prompt::Icon::Warning);
        // The button had the keyboard: the refused field takes it back.
        FocusWhole(check == TStocktakingInput::EmptyDate ? edtpdrq : edtlsd);
        return;
    }
    // No message is shown here on false, so CheckOwnFields has to tell the operator itself.
    if (!CheckOwnFields())
        return;
    QString countDate;
    if (CheckStocktakingInput(edtpdrq->text(), edtlsd->text(), &countDate) !=
        TStocktakingInput::Ok) {
        Prompt::Message(StocktakingInputMessage(check), QStringLiteral("提示"),
                        Prompt::Icon::Information);
        FocusWhole(check == TStocktakingInput::StoreScope ? edtlsd : edtpdrq);
        return;
    }
    // The destructor below enables the button again on each way out, an exception from Run
    // included.
    BitBtn1->setEnabled(false);
    struct TEnable
    {
        QPushButton *button;
        ~TEnable() { button->setEnabled(true); }
    } enable{BitBtn1};
    Run(countDate, edtsp->text().trimmed());
}
