#pragma once
// Every test suite registers itself by name; the test executable of a folder
// runs the suite named on its command line (ctest passes the file name).
#include <QObject>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace testing_registry {
using Factory = std::function<std::unique_ptr<QObject>()>;
std::map<std::string, Factory> &suites();
struct Registrar
{
    Registrar(const char *name, Factory f) { suites()[name] = std::move(f); }
};
} // namespace testing_registry

#define PELLAM_TEST(Class)                                                                         \
    static testing_registry::Registrar registrar_##Class(                                         \
        #Class, [] { return std::unique_ptr<QObject>(new Class); });

// Marks a suite that runs once per database kind (ctest registers it twice).
#define PELLAM_DB_TEST(Class) PELLAM_TEST(Class)
