#pragma once
// Launchers of the system-maintenance menu: clearing old periods,
// reconnection, About, carry-over, system parameters and the bill-print
// designer; and, beside them, operator management and the password change.
#include <QString>

void OpenClearOldData(const QString &rightCode);
void OpenReConnected();
void OpenAbout();
void OpenCarryOver(const QString &rightCode);
void OpenSysMsg(const QString &rightCode);
void OpenPrintParam(const QString &rightCode);
void OpenOpPowerEdit(const QString &rightCode);
void OpenChangePassWord();

// The result with which the password dialog asks to be shown again.
inline constexpr int kChangePasswordAgain = 2;

void RegisterSystemFormLaunchers();

// Class names of the windows these launchers open.
inline const QString kClearOldDataWindow = QStringLiteral("TfrmClearOldData");
inline const QString kReConnectedWindow = QStringLiteral("TfrmReConnected");
inline const QString kAboutWindow = QStringLiteral("TAboutBox");
inline const QString kCarryWindow = QStringLiteral("TFrmCarry");
inline const QString kSysMsgWindow = QStringLiteral("TFrmSysMsg");
inline const QString kPrintDesignerWindow = QStringLiteral("TfrmPrintDesigner");
inline const QString kOpPowerWindow = QStringLiteral("TFrmOpPower");
inline const QString kChangePasswordWindow = QStringLiteral("TFrmChangePassWord");
