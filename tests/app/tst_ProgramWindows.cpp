// The program's entry, compiled here under another name, so the suite sees
// exactly the windows the program registers.
#define main PellamProgramMain
#include "main.cpp"
#undef main

#include "fun_MainCommands.h"
#include "fun_Navigation.h"
#include "gui_Launcher.h"
#include "TestRegistry.h"

#include <QtTest>
#include <vector>

namespace {
// Launchers the commands name whose units are still to be written. A name
// here is excused only until its unit registers it; a misspelt name fails.
// None is left; the list stays for the launchers of commands still to come.
const std::vector<const char *> kLaunchersToCome = {};

// Windows the launchers name whose libraries are still to be written.
const char *const kWindowsToCome[] = {
    "TfrmBottomStockAmountWarningStat",
    "TfrmBottomStockAmountWarningStatCondition",
    "TfrmCheckInventory",
    "TfrmDepartGetStat",
    "TfrmDepartGetStatCondition",
    "TfrmGoodsDetailAccount",
    "TfrmGoodsDetailAccountCondition",
    "TfrmInventoryBillSearch",
    "TfrmInventoryMoveProLoss",
    "TfrmJCCStat",
    "TfrmJCCStatCondition",
    "TfrmMaterialInventory",
    "TfrmQualityAssureTimeWarningStat",
    "TfrmQualityAssureTimeWarningStatCondition",
    "TfrmStoreSearch",
    "TfrmTopStockAmountWarningStat",
    "TfrmTopStockAmountWarningStatCondition",
    "Tfrmstoresearchcondition",
    "Tfrmstoretakingdownload",
};

bool Listed(const char *const *begin, const char *const *end, const QString &name)
{
    return std::any_of(begin, end, [&](const char *n) { return name == QLatin1String(n); });
}

// Every launcher naming a window that no library registered and that is not
// still to come.
QStringList MissingWindows()
{
    QStringList missing;
    for (const QString &launcher : LauncherNames())
        for (const QString &window : LauncherWindows(launcher))
            if (!IsWindowRegistered(window) &&
                !Listed(std::begin(kWindowsToCome), std::end(kWindowsToCome), window))
                missing << launcher + QStringLiteral(" names the missing window ") + window;
    return missing;
}
} // namespace

class tst_ProgramWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        RegisterCoreLaunchers();
        RegisterProgramWindows();
    }

    void everyCommandNamesARegisteredLauncher()
    {
        QStringList launchers;
        for (const TCommandDef &c : MainCommands())
            launchers << QString::fromLatin1(c.launcher);
        for (const TNavCommandDef &c : NavigationCommands())
            launchers << QString::fromLatin1(c.launcher);
        const QStringList registered = LauncherNames();
        for (const QString &name : std::as_const(launchers))
            if (!name.isEmpty() && !registered.contains(name))
                QVERIFY2(Listed(kLaunchersToCome.data(), kLaunchersToCome.data() + kLaunchersToCome.size(), name),
                         qPrintable(name + " is no launcher"));
    }

    void everyLauncherNamesExistingWindows()
    {
        QVERIFY2(MissingWindows().isEmpty(), qPrintable(MissingWindows().join(u'\n')));

        // A misspelt window is caught.
        RegisterLauncher(QStringLiteral("OpenProbe"), {}, {QStringLiteral("Tfrminputstor")});
        QCOMPARE(MissingWindows(),
                 QStringList{"OpenProbe names the missing window Tfrminputstor"});
        RegisterLauncher(QStringLiteral("OpenProbe"), {}, {});
    }
};

PELLAM_TEST(tst_ProgramWindows)
#include "tst_ProgramWindows.moc"
