#include "TestRegistry.h"

#include "Registry.h"
#include "TestDatabase.h"
#include "fun_Password.h"
#include "gui_EnterPressesButton.h"
#include "gui_Launcher.h"
#include "gui_ProgramApplication.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QApplication>
#include <QTest>
#include <cstdio>

namespace testing_registry {
std::map<std::string, Factory> &suites()
{
    static std::map<std::string, Factory> all;
    return all;
}
} // namespace testing_registry

// Usage: tests_<folder> [suite...] [QtTest options]; without a suite, runs them all.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Test processes run side by side (one suite on both database kinds at
    // once): each gets a temporary folder of its own, so what one leaves
    // behind or clears away by name in it never meets another's.
    QTemporaryDir processTemp(QDir::tempPath() + QStringLiteral("/pellam-test-XXXXXX"));
    if (processTemp.isValid())
        qputenv("TMPDIR", QFile::encodeName(processTemp.path()));
    // The program's own application object: a failure that escapes an event
    // handler is told and the test goes on, as the program does.
    TProgramApplication app(argc, argv);
    // The program's own key rules hold in every window a test opens.
    InstallEnterPressesButton(app);
    // Every database a test makes hashes passwords; at the program's own
    // strength that alone would take most of a run. tst_Login proves it.
    SetPasswordIterationsForTests(1000);
    auto &all = testing_registry::suites();
    std::vector<std::string> names;
    int firstArg = 1;
    // Suite names first; after one, a name that is no suite is the first of
    // QtTest's arguments (a test function).
    while (firstArg < argc && argv[firstArg][0] != '-') {
        if (!all.count(argv[firstArg]) && !names.empty())
            break;
        if (!all.count(argv[firstArg])) {
            std::fprintf(stderr, "no test suite named %s\n", argv[firstArg]);
            return 2;
        }
        names.push_back(argv[firstArg++]);
    }
    if (names.empty()) {
        for (auto &kv : all)
            names.push_back(kv.first);
    }
    QStringList args{QString::fromLocal8Bit(argv[0])};
    for (int i = firstArg; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    int failed = 0;
    for (auto &n : names) {
        // Suites run one after another in one process share the window and
        // launcher registry: what one registers must not reach the next.
        const TLauncherRegistryKeeper keep;
        // Each suite starts with empty settings, as it does in a process of
        // its own.
        const QString settings = TestDatabase::TempDir() + QStringLiteral("/registry.ini");
        QFile::remove(settings);
        Registry::SetFile(settings);
        auto suite = all[n]();
        failed += QTest::qExec(suite.get(), args);
    }
    return failed ? 1 : 0;
}
