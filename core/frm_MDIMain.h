#pragma once
// The main window "Orvane仓储管理软件": the MDI frame with the main menu, the
// tool bar and the status bar, in which every other window opens. Its first
// activation opens the database, checks the data version and signs an
// operator on. The hooks the GUI-free units call into it are installed by
// TProgramHooks (gui_ProgramHooks.h).
#include <QMainWindow>
#include <QPointer>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class TFlashForm;
class TFrmLogin;

class TFrmOrvaneTessik : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmOrvaneTessik(QWidget *parent = nullptr);
    ~TFrmOrvaneTessik() override;

    QMenuBar *mnuMain = nullptr;
    QToolBar *tlbMain = nullptr;
    QStatusBar *stbMain = nullptr;
    QMdiArea *mdiArea = nullptr;
    QLabel *stbPanel[4] = {};

    // The action of the given object name ("inputinstoreAction").
    QAction *Action(const QString &name) const;
    TFlashForm *FlashForm() const;
    QMdiSubWindow *FlashSubWindow() const;

    void ApplyLocaleAndLayout();
    void RefreshStatusBar();
    // Signs on when nobody is; false when the program must end.
    bool SignOnIfNeeded();
    void SignOff();
    // Asks every child window except the navigation window to close; false
    // when one refuses (the windows after it then stay open too).
    bool CloseChildWindows();
    // The right code of an action's caption; empty for anything else, and
    // while there is no database.
    QString GetActionRightCode(QObject *sender) const;
    // Enables the commands by the sign-on state, the database and which
    // launchers can run.
    void UpdateActions();
    // The navigation window, created once by the first activation.
    void CreateNavigationWindow();
    // The start-up steps; the first activation runs them, once.
    void FirstActivation();
    bool FirstActivationDone() const { return m_activated; }

    void ExitSystem();
    void CreateAccountSet();
    void DeleteAccountSetCommand();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    void RunCommand(QAction *action);
    void PlaceNavigationWindow();
    void NavigationActivated(QMdiSubWindow *window);
    QList<QMdiSubWindow *> ChildWindows() const;
    void ArrangeWindows(int mode);
    void FillWindowMenu();

    QHash<QString, QAction *> m_actions;
    QMenu *m_windowMenu = nullptr;
    QList<QAction *> m_windowListActions;
    QPointer<TFlashForm> m_flash;
    QPointer<QMdiSubWindow> m_flashSub;
    QPointer<TFrmLogin> m_login;
    bool m_activated = false;

    friend class TProgramHooks;
};

// The main window while it exists.
TFrmOrvaneTessik *FrmOrvaneTessik();
