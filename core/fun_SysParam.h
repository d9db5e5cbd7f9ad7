#pragma once
// System parameters (tbSysMsg) and the per-workstation connection settings
// (the DBConfig key of the settings).
#include <QString>

// Value of a parameter, empty when it was never written. Throws EDatabaseError.
QString GetSysParam(const QString &name);
// Replaces the parameter; name and value are stored upper-cased. Opens no
// transaction of its own. Throws EDatabaseError.
bool SetSysParam(const QString &name, const QString &value);
// Loads the parameters into the process-wide state. All or nothing: a value
// that does not convert throws EConvertError naming the parameter, and the
// state stays as it was. Throws EDatabaseError on a database error.
void LoadSysParams();

// The settings key that holds the connection settings.
inline const QString kDBConfigKey = QStringLiteral("Software\\Orvane\\Vantry\\DBConfig");
QString ReadDBConfig(const QString &name);
void WriteDBConfig(const QString &name, const QString &value);
// Reads the connection settings into the process-wide state.
void LoadDBConfig();
// The server password: kept sealed in the settings, handed out in the clear.
void WriteDBPassword(const QString &password);

// Settings of the deployment (not values of the database).
inline const QString kDeploymentKey = QStringLiteral("Software\\Orvane\\Vantry\\Deployment");
// The administrator password accepted while PWD is empty, in its stored
// form: "QW487" unless set (an empty value counts as unset); a value the
// deployer set in the clear is replaced in the settings by its salted hash
// (of its upper-case form) on first read.
QString DefaultAdminPassword();
// The password operator "000" gets in a new database, in its stored form as
// above: "000" unless set (an empty value counts as unset); a value set in
// the clear is replaced in the settings by its salted hash (of the value as
// written) on first read.
QString InitialOperatorPassword();
