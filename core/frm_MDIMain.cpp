/*
 * Builds the main frame and runs its commands. The command table becomes QActions keyed by name,
 * which the menus and tool bar share, so one change of state shows in both. A triggered action
 * goes through RunCommand, either to a method here or to a launcher, and UpdateActions then works
 * out afresh what is enabled. The first activation runs the start-up steps: navigation window,
 * database, data version and sign-on. Operator, database and period live in globals, so code that
 * changes them calls RefreshStatusBar afterwards. The navigation window is an MDI child kept
 * beneath the others and left out of window commands.
 */
#include "frm_MDIMain.h"

#include "dmd_DataModule.h"
#include "frm_FlashForm.h"
#include "frm_Login.h"
#include "frm_SearchWait.h"
#include "frm_SetDBAccess.h"
#include "frm_SetServer.h"
#include "frm_Update.h"
#include "fun_Bootstrap.h"
#include "fun_DataVersion.h"
#include "fun_Feedback.h"
#include "fun_Login.h"
#include "fun_MainCommands.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_Rights.h"
#include "fun_SQLPublic.h"
#include "fun_Startup.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {
// Set by the constructor and cleared by QPointer when the window is destroyed, so comparing it
// with this tells whether the window still exists.
QPointer<TFrmOrvaneTessik> g_mainWindow;

enum
{
    kCascade,
    kTileHorizontal,
    kTileVertical
};

// Stand-ins for the tool bar's pictures, by their image index.
QIcon ToolIcon(const QStyle *style, int index)
{
    switch (index) {
    case 0:
        return style->standardIcon(QStyle::SP_ArrowDown);
    case 1:
        return style->standardIcon(QStyle::SP_ArrowUp);
    case 8:
        return style->standardIcon(QStyle::SP_BrowserReload);
    case 5:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case 2:
        return style->standardIcon(QStyle::SP_FileDialogListView);
    case 14:
        return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 13:
        return style->standardIcon(QStyle::SP_DialogNoButton);
    case 12:
        return style->standardIcon(QStyle::SP_DialogCloseButton);
    // An index without a picture gives an empty icon; WithDisabledLook then finds no pixmaps and
    // returns an empty one too, leaving the button with its caption only.
    default:
        return {};
    }
}

// The picture with its own faded copy for the disabled button: the style's
// greying leaves some of these pictures (dark line drawings) looking enabled.
QIcon WithDisabledLook(const QIcon &icon, int size)
{
    QIcon result;
    // The double size serves high-density screens: 32 gives pixmaps of 32 and 64. The ratio 1.0
    // keeps the style from scaling the request a second time.
    for (const QSize &s : {QSize(size, size), QSize(size * 2, size * 2)}) {
        const QPixmap normal = icon.pixmap(s, 1.0, QIcon::Normal);
        if (normal.isNull())
            continue;
        QPixmap faded(normal.size());
        // A new pixmap has undefined contents; without the fill, garbage would show through the 30
        // percent drawing.
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(0.3);
        p.drawPixmap(0, 0, normal);
        // The painter has to let go of the pixmap before the icon takes its copy.
        p.end();
        result.addPixmap(normal, QIcon::Normal);
        result.addPixmap(faded, QIcon::Disabled);
    }
    return result;
}

const QString kNewAccountSet = QStringLiteral("CreateAccountSetAction");
const QString kDeleteAccountSet = QStringLiteral("DeleteAccountSetAction");
} // namespace

TFrmOrvaneTessik *FrmOrvaneTessik()
{
    return g_mainWindow;
}

TFrmOrvaneTessik::TFrmOrvaneTessik(QWidget *parent) : QMainWindow(parent)
{
    g_mainWindow = this;
    setObjectName(QStringLiteral("FrmOrvaneTessik"));
    setWindowTitle(kApplicationTitle);
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(12);
    setFont(f);

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setBackground(QColor(128, 128, 128));
    setCentralWidget(mdiArea);
    // The viewport is the area the child windows live in, so its resize, not the frame's, decides
    // their space.
    mdiArea->viewport()->installEventFilter(this);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &TFrmOrvaneTessik::NavigationActivated);

    // The order matters: menus and tool bar look up actions by name, so those must exist first,
    // and the launchers must be registered before UpdateActions asks which are live.
    BuildActions();
    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
    RegisterCoreLaunchers();

    if (IsFeedbackLibraryLoaded())
        ShowFeedbackForm(reinterpret_cast<void *>(winId()), kApplicationTitle, 1);
    ApplyLocaleAndLayout();
    UpdateActions();
}

TFrmOrvaneTessik::~TFrmOrvaneTessik()
{
    // The client still reports activations while the frame takes it down.
    disconnect(mdiArea, nullptr, this, nullptr);
}

void TFrmOrvaneTessik::BuildActions()
{
    for (const TCommandDef &c : MainCommands()) {
        auto *a = new QAction(QString::fromUtf8(c.caption), this);
        a->setObjectName(QLatin1String(c.action));
        a->setProperty("category", QString::fromUtf8(c.category));
        // The object name is the key for everything that follows: Action(), RunCommand and
        // FindCommand all go by it, not by the caption.
        m_actions.insert(a->objectName(), a);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { RunCommand(a); });
    }
}

TFlashForm *TFrmOrvaneTessik::FlashForm() const
{
    return m_flash;
}

QMdiSubWindow *TFrmOrvaneTessik::FlashSubWindow() const
{
    return m_flashSub;
}

QAction *TFrmOrvaneTessik::Action(const QString &name) const
{
    // An unknown name gives null, which BuildMenus relies on to tell a command from a submenu
    // caption.
    return m_actions.value(name);
}

void TFrmOrvaneTessik::BuildMenus()
{
    mnuMain = menuBar();
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    // open[d] is the menu last opened at depth d. A line of depth 2 goes into open[1]; the list is
    // then cut to two entries, and if the line starts a submenu, that becomes open[2]. A line may
    // therefore be at most one level deeper than the last menu opened, and the first line must
    // have depth 0.
    QList<QMenu *> open; // the menu at each depth
    for (const TMenuLine &line : MainMenuLayout()) {
        const QString text = QString::fromUtf8(line.text);
        if (line.depth == 0) {
            QMenu *top = mnuMain->addMenu(text);
            connect(top, &QMenu::aboutToShow, this, &TFrmOrvaneTessik::UpdateActions);
            open = {top};
            // The match is on the full caption, mnemonic included. If the layout's text changes
            // without this one, the menu no longer lists the open windows.
            if (text == u"窗口管理(&W)") {
                m_windowMenu = top;
                connect(top, &QMenu::aboutToShow, this, &TFrmOrvaneTessik::FillWindowMenu);
            }
            continue;
        }
        QMenu *parent = open.at(line.depth - 1);
        while (open.size() > line.depth)
            open.removeLast();
        if (text == u"-")
            parent->addSeparator();
        else if (QAction *a = Action(text))
            parent->addAction(a);
        else
            open.append(parent->addMenu(text));
    }
}

void TFrmOrvaneTessik::BuildToolBar()
{
    tlbMain = addToolBar(QStringLiteral("clbMain"));
    tlbMain->setObjectName(QStringLiteral("tlbMain"));
    tlbMain->setMovable(false);
    tlbMain->setIconSize(QSize(32, 32));
    for (const TToolButtonDef &b : MainToolBar()) {
        // An empty action name marks a separator. Any other name must be in the command table, as
        // the action is used without a null check.
        if (!*b.action) {
            tlbMain->addSeparator()->setObjectName(QLatin1String(b.name));
            continue;
        }
        QAction *a = Action(QLatin1String(b.action));
        // The icon text is the short caption under the button; the menu goes on showing the
        // action's own text.
        a->setIconText(QString::fromUtf8(b.caption));
        a->setIcon(WithDisabledLook(ToolIcon(style(), b.imageIndex), tlbMain->iconSize().width()));
        auto *button = new QToolButton(tlbMain);
        button->setObjectName(QLatin1String(b.name));
        button->setDefaultAction(a);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setFixedSize(55, 51);
        tlbMain->addWidget(button);
    }
}

void TFrmOrvaneTessik::BuildStatusBar()
{
    stbMain = statusBar();
    stbMain->setObjectName(QStringLiteral("stbMain"));
    for (int i = 0; i < 4; ++i) {
        stbPanel[i] = new QLabel(stbMain);
        stbPanel[i]->setObjectName(QStringLiteral("stbPanel%1").arg(i));
        stbPanel[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Only the first panel has a stretch factor, so it takes up the spare width.
        stbMain->addWidget(stbPanel[i], i == 0 ? 1 : 0);
    }
}

void TFrmOrvaneTessik::ApplyLocaleAndLayout()
{
    g_iDBType = g_iEdition;
    // Qt reports the MDI client itself, without the cool bar and status bar.
    const QSize client = mdiArea->viewport()->size();
    g_iMdiWidth = client.width();
    g_iMdiHeight = client.height();
    g_iVScrollWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void TFrmOrvaneTessik::RefreshStatusBar()
{
    const TStatusTexts t = StatusBarTexts();
    // A width of 0 means no minimum: the first panel stretches instead.
    const int widths[4] = {0, 250, 116, 104};
    const QString texts[4] = {t.ready, t.company, t.period, t.operatorName};
    for (int i = 0; i < 4; ++i) {
        if (widths[i])
            stbPanel[i]->setMinimumWidth(widths[i]);
        stbPanel[i]->setText(texts[i]);
    }
    UpdateActions();
}

void TFrmOrvaneTessik::UpdateActions()
{
    const bool signedOn = IsOperatorSignedOn();
    for (QAction *a : std::as_const(m_actions)) {
        const TCommandDef *c = FindCommand(a->objectName());
        // Commands without a launcher are skipped and keep their state; those that depend on
        // sign-on or edition are set by name below.
        if (*c->launcher)
            a->setEnabled(IsLauncherLive(QLatin1String(c->launcher)));
    }
    Action(QStringLiteral("StartMyWorkAction"))->setEnabled(!signedOn);
    Action(QStringLiteral("EndMyWorkAction"))->setEnabled(signedOn);
    QAction *password = Action(QStringLiteral("ChangePassWordAction"));
    // This reads the state the loop has left and can only narrow it, so it must stay below the
    // loop: even with a live launcher the command is disabled while nobody is signed on.
    password->setEnabled(signedOn && password->isEnabled());
    Action(QStringLiteral("ReConnectedAction"))->setVisible(g_iEdition == TDM::kServer);
    Action(kNewAccountSet)->setEnabled(CanCreateAccountSet());
    Action(kDeleteAccountSet)->setEnabled(CanDeleteAccountSet());
}

QString TFrmOrvaneTessik::GetActionRightCode(QObject *sender) const
{
    auto *a = qobject_cast<QAction *>(sender);
    if (!a || g_sDBName.isEmpty() || !DM.InUse())
        return QString();
    // The right is looked up by the visible caption, so a changed caption also changes which right
    // is asked for. Without an open database the code is empty.
    return GetRightCode(a->text().trimmed());
}

void TFrmOrvaneTessik::RunCommand(QAction *action)
{
    const QString name = action->objectName();
    GuardSlot([&] {
        if (name == u"StartMyWorkAction")
            SignOnIfNeeded();
        else if (name == u"EndMyWorkAction")
            SignOff();
        else if (name == kNewAccountSet)
            CreateAccountSet();
        else if (name == kDeleteAccountSet)
            DeleteAccountSetCommand();
        else if (name == u"ExitSystemAction")
            ExitSystem();
        else if (name == u"FeedbackAction")
            ShowFeedbackForm(reinterpret_cast<void *>(winId()), kApplicationTitle, 0);
        else if (name == u"WindowCascade1")
            ArrangeWindows(kCascade);
        else if (name == u"WindowTileHorizontal1")
            ArrangeWindows(kTileHorizontal);
        else if (name == u"WindowTileVertical1")
            ArrangeWindows(kTileVertical);
        else if (name == u"WindowMinimizeAll1") {
            for (QMdiSubWindow *w : ChildWindows())
                w->showMinimized();
        } else if (name == u"WindowClose1") {
            // The navigation window can be the active child, but this command must not close it.
            if (QMdiSubWindow *w = mdiArea->activeSubWindow(); w && w != m_flashSub)
                w->close();
        } else if (const TCommandDef *c = FindCommand(name); c && *c->launcher) {
            RunLauncher(QLatin1String(c->launcher), GetActionRightCode(action));
        }
    }, kApplicationTitle);
    // A command may have destroyed this window. g_mainWindow is then null, and no member may be
    // touched any more.
    if (g_mainWindow == this)
        UpdateActions();
}

bool TFrmOrvaneTessik::SignOnIfNeeded()
{
    // An operator who is already signed on is not asked again. A login that fails or is cancelled
    // ends the program, and false tells the caller to go no further.
    if (!IsOperatorSignedOn() && !UserLogin(BoxPrompter())) {
        EndProgram();
        return false;
    }
    RefreshStatusBar();
    return true;
}

void TFrmOrvaneTessik::SignOff()
{
    // The windows write their exit times while their operator is still on.
    // A window that keeps itself open (unsaved lines the operator keeps)
    // keeps its operator signed on: it must never pass to the next one.
    if (!CloseChildWindows())
        return;
    g_sOperatorName.clear();
    g_sOperatorCode.clear();
    RefreshStatusBar();
}

QList<QMdiSubWindow *> TFrmOrvaneTessik::ChildWindows() const
{
    QList<QMdiSubWindow *> list = mdiArea->subWindowList();
    // Before the navigation window exists, or after it is gone, the pointer is null and nothing is
    // removed.
    list.removeAll(m_flashSub.data());
    return list;
}

bool TFrmOrvaneTessik::CloseChildWindows()
{
    // Stops at the first window that refuses. Of three windows where the second stays open, the
    // first is already closed, the third is untouched and the result is false.
    for (QMdiSubWindow *w : ChildWindows())
        if (!w->close())
            return false;
    return true;
}

void TFrmOrvaneTessik::ExitSystem()
{
    if (ConfirmExitSystem(BoxPrompter()))
        close();
}

void TFrmOrvaneTessik::CreateAccountSet()
{
    if (OpenOrCreateDatabase(BoxPrompter()) != TBootstrapResult::Opened)
        return;
    Action(kNewAccountSet)->setEnabled(false);
    Action(kDeleteAccountSet)->setEnabled(true);
    RefreshStatusBar();
}

void TFrmOrvaneTessik::DeleteAccountSetCommand()
{
    if (g_iEdition == TDM::kDesktop) {
        TfrmSearchWait wait(this);
        wait.Label1->setText(QStringLiteral("正在准备备份数据，请稍候......"));
        wait.amtSearch->SetActive(false);
        wait.amtSearch->hide();
        wait.show();
        // Gives the wait window a chance to paint before the backup blocks this thread, while
        // holding back clicks and keys that could start another command.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!BackupDesktopDatabase())
            Prompt::Message(QStringLiteral("数据备份失败！"), QStringLiteral("提示窗口"),
                            Prompt::Icon::Error);
        wait.close();
    }
    if (g_sOperatorCode.isEmpty() && !UserLogin(BoxPrompter())) {
        EndProgram();
        return;
    }
    // Lower case makes "Admin" and "ADMIN" pass as well; "000" is the code FormShow offers on a
    // first run.
    const QString code = g_sOperatorCode.toLower();
    if (code != u"admin" && code != u"000") {
        Prompt::Message(QStringLiteral("请用管理员登录再执行这项操作！"), QStringLiteral("信息"),
                        Prompt::Icon::Information);
        return;
    }
    const QString question = QStringLiteral("数据库删除后将无法恢复,\n确定要删除\"") +
                             g_sCompanyName + QStringLiteral("\"数据库？");
    // No is the preset answer, so deleting takes a deliberate Yes.
    if (Prompt::Ask(question, QStringLiteral("信息"), Prompt::Buttons::YesNo, Prompt::Answer::No,
                    Prompt::Icon::Question) != Prompt::Answer::Yes)
        return;
    DM.Close();
    if (!DeleteAccountSet(QStringLiteral("OrvaneCK"), BoxPrompter()))
        return;
    // The globals still describe the deleted database. Once they are cleared, GetActionRightCode
    // returns an empty code, and the refresh shows the state without database and operator.
    g_sDBName.clear();
    g_sCompanyName.clear();
    g_sCurPeriod.clear();
    g_sOperatorCode.clear();
    g_sOperatorName.clear();
    RefreshStatusBar();
}

void TFrmOrvaneTessik::CreateNavigationWindow()
{
    if (m_flash)
        return;
    m_flash = new TFlashForm;
    m_flash->setAttribute(Qt::WA_DeleteOnClose);
    QPalette pal = m_flash->palette();
    pal.setColor(QPalette::Window, palette().color(QPalette::Window));
    m_flash->setPalette(pal);
    m_flash->setAutoFillBackground(true);
    // The area wraps the form in a subwindow that becomes its parent, so the form needs no owner
    // of its own.
    m_flashSub = mdiArea->addSubWindow(m_flash, Qt::FramelessWindowHint);
    m_flashSub->setObjectName(QStringLiteral("FlashFormFrame"));
    m_flashSub->setAttribute(Qt::WA_DeleteOnClose);
    PlaceNavigationWindow();
    // Whatever raises it (a click activates it), it goes back to the bottom.
    m_flashSub->installEventFilter(this);
    m_flashSub->show();
    m_flashSub->lower();
}

bool TFrmOrvaneTessik::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mdiArea->viewport() && event->type() == QEvent::Resize) {
        // Maximised children follow the client when the frame changes size.
        ApplyLocaleAndLayout();
        PlaceNavigationWindow();
    }
    if (watched == m_flashSub && event->type() == QEvent::ZOrderChange) {
        // Children are kept in stacking order, lowest first. lower() changes that order and so
        // raises this event again; the test for first place ends the cycle.
        const QObjectList &siblings = m_flashSub->parentWidget()->children();
        if (!siblings.isEmpty() && siblings.first() != m_flashSub)
            m_flashSub->lower();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFrmOrvaneTessik::PlaceNavigationWindow()
{
    // The area is also resized before the start-up has created the navigation window.
    if (!m_flashSub)
        return;
    m_flashSub->setGeometry(0, 0, g_iMdiWidth, g_iMdiHeight);
}

void TFrmOrvaneTessik::NavigationActivated(QMdiSubWindow *window)
{
    // The navigation window never covers another child window.
    if (window && window == m_flashSub) {
        PlaceNavigationWindow();
        m_flashSub->lower();
    }
}

void TFrmOrvaneTessik::ArrangeWindows(int mode)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : ChildWindows())
        if (w->isVisible() && !w->isMinimized())
            windows << w;
    if (windows.isEmpty())
        return;
    const QSize area = mdiArea->viewport()->size();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *w = windows.at(i);
        // A maximised window must return to its normal state first, or it would go on filling the
        // area.
        w->showNormal();
        if (mode == kCascade) {
            // Each window sits 26 pixels further right and down and takes two thirds of the area.
            // In an area of 900 by 600 the third one starts at 52, 52 and measures 600 by 400.
            // Raising them in turn leaves the last on top.
            const int step = 26;
            w->setGeometry(i * step, i * step, area.width() * 2 / 3, area.height() * 2 / 3);
            w->raise();
        } else if (mode == kTileHorizontal) {
            // Integer division may leave a few pixels free at the bottom: three windows in a
            // height of 1000 get 333 each, at 0, 333 and 666.
            const int h = area.height() / n;
            w->setGeometry(0, i * h, area.width(), h);
        } else {
            const int wdt = area.width() / n;
            w->setGeometry(i * wdt, 0, wdt, area.height());
        }
    }
}

void TFrmOrvaneTessik::FillWindowMenu()
{
    // The list is built anew at each opening. Only the entries recorded here are removed, so the
    // menu's fixed commands stay.
    for (QAction *a : std::as_const(m_windowListActions)) {
        m_windowMenu->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow *> windows = ChildWindows();
    if (windows.isEmpty())
        return;
    // The separator is recorded with the entries, or one more would pile up at every opening.
    m_windowListActions << m_windowMenu->addSeparator();
    int i = 1;
    for (QMdiSubWindow *w : windows) {
        QAction *a =
            m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(i++).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == mdiArea->activeSubWindow());
        // The window may close before its entry is chosen; the guarded pointer is then null and
        // the click does nothing.
        connect(a, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(w)] {
            if (w)
                mdiArea->setActiveSubWindow(w);
        });
        m_windowListActions << a;
    }
}

bool TFrmOrvaneTessik::event(QEvent *event)
{
    // The base class finishes the activation first, because the start-up below can show dialogs
    // with event loops of their own.
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate && !m_activated)
        FirstActivation();
    return handled;
}

void TFrmOrvaneTessik::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    RefreshStatusBar();
}

void TFrmOrvaneTessik::FirstActivation()
{
    if (m_activated)
        return;
    // Set before the steps run: each start-up dialog that closes can activate this window again,
    // which would otherwise start the sequence a second time.
    m_activated = true;
    // The steps are handed over as callbacks: RunFirstActivation drives them and reports the
    // outcome, while this window supplies only the work that needs its members or a prompter.
    TStartupSteps steps;
    steps.createNavigation = [this] { CreateNavigationWindow(); };
    steps.openOrCreateDatabase = [] { return OpenOrCreateDatabase(BoxPrompter()); };
    steps.checkDataVersion = [] { return CheckDataVersion(BoxPrompter()); };
    steps.signOnIfNeeded = [this] { return SignOnIfNeeded(); };
    const TStartupResult result = RunFirstActivation(steps, BoxPrompter());
    if (result.outcome == TStartupOutcome::Stopped)
        ShowApplicationError(result.error, BoxPrompter());
    if (g_mainWindow == this)
        RefreshStatusBar();
    // Without a window manager nobody hands the keyboard back once the
    // start-up dialogs have closed; take it, so the menu answers its keys.
    activateWindow();
}
