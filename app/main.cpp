// Program entry. Opens the desktop database below the working folder,
// creating it with every table and the seed data on first start.
#include "dmd_DataModule.h"
#include "fun_CreateDatabase.h"
#include "fun_Public.h"
#include "fun_SysParam.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orvane仓储管理软件"));
    const QString file = QDir::current().absoluteFilePath(QStringLiteral("database/OrvaneCK.db"));
    const bool existed = QFileInfo::exists(file);
    QString error;
    if (!DM.OpenDesktop(file, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (!existed) {
        const QString period = GetServerNow().toString(QStringLiteral("yyyyMM"));
        error = CreateDatabaseContent(period, QString());
        if (!error.isEmpty()) {
            std::fprintf(stderr, "数据库建立失败,请删除数据库文件重试！\n%s\n", qPrintable(error));
            DM.Close();
            QFile::remove(file);
            return 1;
        }
    }
    try {
        LoadSysParams();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "数据库初始化失败,请删除数据库文件重试！\n%s\n", e.what());
        return 1;
    }
    std::printf("%s: %s, 当前期 %s\n", existed ? "opened" : "created", qPrintable(file),
                qPrintable(g_sCurPeriod));
    return 0;
}
