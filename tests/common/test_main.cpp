#include "TestRegistry.h"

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

// Usage: tests_<folder> <suite> [QtTest options]; without a suite, runs them all.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto &all = testing_registry::suites();
    std::vector<std::string> names;
    int firstArg = 1;
    if (argc > 1 && argv[1][0] != '-') {
        if (!all.count(argv[1])) {
            std::fprintf(stderr, "no test suite named %s\n", argv[1]);
            return 2;
        }
        names.push_back(argv[1]);
        firstArg = 2;
    } else {
        for (auto &kv : all)
            names.push_back(kv.first);
    }
    QStringList args{QString::fromLocal8Bit(argv[0])};
    for (int i = firstArg; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    int failed = 0;
    for (auto &n : names) {
        auto suite = all[n]();
        failed += QTest::qExec(suite.get(), args);
    }
    return failed ? 1 : 0;
}
