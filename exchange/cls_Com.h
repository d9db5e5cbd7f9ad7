#pragma once
// The settings of an exchange: the partner store rooms, the item lists of
// Comm.ini, the exchange record Setup.Cfg the head office sends with its
// package, the head office's address kept at a branch, the ports, and the
// folders the exchange works in. GUI-free.
#include "FileResult.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// One partner store room of the current period's store-room table.
struct TLsdRecord
{
    QString code;
    QString name;
    QString manager;
    QString telephone;
    QString ip;
    bool done = false;
};
using TLsdRecords = std::vector<TLsdRecord>;

// Item kinds of Comm.ini: 0 what the head office sends down, 1 what a branch
// sends up. A side merges only the items of its partner's kind. A package
// that may be of either kind (its unpacker does not know which) is checked
// against the items of both: kAnyItems.
enum TItemKind { kAnyItems = -1, kHeadItems = 0, kBranchItems = 1 };
const QStringList &ItemsOfKind(int kind);
// Whether every item of a ";"-terminated list belongs to the kind.
bool IsItemListOfKind(const QString &list, int kind);
// The items of a ";"-terminated list, in order.
QStringList SplitItemList(const QString &list);

// The item list of the kind in Comm.ini: every checked item, each followed by
// ";". A missing file or section counts as not checked.
QString ReadCommItems(const QString &iniPath, int kind);
bool IsCommItemChecked(const QString &iniPath, const QString &item);
// Writes one item's section ("chbox_" + item) into a file readable by its
// owner only; false when the file cannot be written.
bool WriteCommItem(const QString &iniPath, const QString &item, bool checked);

// The partners: the store rooms of the current period except those whose code
// contains the exclusion code (none excluded when it is empty).
TLsdRecords LoadPartners(const QString &excludedCode);
// One store room by its code; false when there is none.
bool FindPartner(const QString &code, TLsdRecord &partner);

// The branch's record of its head office ("IP", "TEL") and the exchange's
// own settings ("ControlPort", "FilePort", "UnpackedMegabytes", "SlowestRate", "DialogueMinutes",
// "ModemDevice") in the key COMM.
inline const QString kCommKey = QStringLiteral("Software\\Orvane\\Vantry\\COMM");
QString ReadCommValue(const QString &name);
bool WriteCommValue(const QString &name, const QString &value);
int ControlPort(); // 6311 unless set
int FilePort();    // 6001 unless set
// The most bytes a received package may unpack to, all its members together
// ("UnpackedMegabytes", MiB; 2048 unless set, at most 1048576): a package
// whose members declare more is refused before anything is written.
qint64 UnpackedPackageBytes();
// The bytes a second a file must keep moving at in a dialogue: well below
// what the slowest modem line carries. 128 unless set.
int SlowestRate();
// The longest a TCP/IP dialogue may last, in minutes: long enough for a
// package at the file limit over a slow line (docs/settings.md). 360 unless
// set; a whole number out of 1 to 30 days means the nearer bound, other text
// the default, and why then tells the log line that says so.
int DialogueMinutes(QString *why = nullptr);

// The longest start of the text that takes at most bytes in GB18030, cut at
// a character boundary.
QByteArray GbPrefix(const QString &text, int bytes);

// The text as one line of plain text, for a log or a peer: every character
// that is not printable text (control characters, line and paragraph
// separators, direction and other format characters, unpaired surrogates,
// unassigned code points) stands as a blank. Of the combining marks that
// follow one another, the first kMaxCombiningMarks stay (as many as a
// language stacks on one letter) and the rest are dropped, so the line is
// drawn within its own height. Characters of private use stay: GB18030 maps
// some of its characters there.
constexpr int kMaxCombiningMarks = 3;
QString PrintableLine(const QString &text);

// The exchange record, 451 bytes: dates, the partner's code and name and both
// item lists in GB18030, each cut at a character boundary to its width and
// padded with zero bytes.
struct TSetupCfg
{
    QString startDate;
    QString endDate;
    QString partnerCode;
    QString partnerName;
    QString branchItems;
    QString headItems;
};
constexpr int kSetupCfgSize = 451;
QByteArray EncodeSetupCfg(const TSetupCfg &cfg);
// False when the bytes are not a whole record.
bool DecodeSetupCfg(const QByteArray &bytes, TSetupCfg &cfg);
// Written whole under a temporary name and renamed, readable by its owner
// only; false when it cannot be.
bool WriteSetupCfg(const QString &path, const TSetupCfg &cfg);
// The branch's identity file ("@code@"), owner-only from its first byte;
// false when it cannot be written whole.
bool WriteIdentityFile(const QString &path, const QString &unitCode);
// The code an identity file's text claims: its first line between the two
// "@"; empty when there is none.
QString IdentityCode(const QByteArray &text);
// False when the file is missing or not a whole record; cfg then stays as it was.
bool ReadSetupCfg(const QString &path, TSetupCfg &cfg);
// The dates of a record read from a peer are eight digits each, in order.
bool IsDateRange(const QString &start, const QString &end);

// The n-th field (1-based) between separators; the last runs to the end of the
// text; empty when there are fewer fields or no separator.
QString GetTextField(const QString &text, QChar separator, int n);
// Deletes the folder with everything in it; false when it did not exist.
bool ClearFolder(const QString &folder);

// The folders of the exchange, all below one root in the data folder: files a
// peer sends land only here.
struct TExchangeFolders
{
    QString root;
    QString SendFile() const { return root + QStringLiteral("/SendFile"); }
    QString SendTables() const { return root + QStringLiteral("/SendFile/Tables"); }
    QString Receive() const { return root + QStringLiteral("/Receive"); }
    QString RecvFile() const { return root + QStringLiteral("/RecvFile"); }
    QString RecvTables() const { return root + QStringLiteral("/RecvFile/Tables"); }
    // Where the head office receives a calling branch's identity file.
    QString Identity() const { return root + QStringLiteral("/Identity"); }
    QString SetupCfg() const { return root + QStringLiteral("/Setup.Cfg"); }
    QString CommIni() const { return root + QStringLiteral("/Comm.ini"); }
    QString IdentityFile() const { return root + QStringLiteral("/qmr.txt"); }
    QString Package() const { return SendFile() + QStringLiteral("/SendDataFile.Vrx"); }
    QString ReceivedPackage() const { return Receive() + QStringLiteral("/SendDataFile.Vrx"); }
    // Creates the working folders; false when one cannot be made.
    bool Create() const;
    // Removes the working folders and the identity file, keeping the settings.
    void RemoveTemporary() const;
    // Unpacks archiveFolder/SendDataFile.Vrx into RecvTables(), emptied whole
    // first: an unpack killed part-way leaves its staging folder (".vrx-…")
    // there with all it had written.
    // The package is of kind, and of the range asked for where the caller
    // gives one (UnpackPackage).
    TFileResult Unpack(const QString &archiveFolder, int kind = kAnyItems, const QString &askedStart = QString(),
                       const QString &askedEnd = QString()) const;
    // Unpacks the received package (ReceivedPackage()) so; fails when there
    // is none (with no text) or it is refused, the reason then told to log.
    TFileResult UnpackReceived(const std::function<void(const QString &line)> &log, int kind = kAnyItems,
                               const QString &askedStart = QString(), const QString &askedEnd = QString()) const;
};
// What the exchange window and its settings dialogs share.
struct TExchangeState
{
    bool headOffice = false;
    QString transport = QStringLiteral("1"); // "0" modem, "1" TCP/IP
    bool multiPartner = false;
    TLsdRecords partners;
    QString partnerCode;
    QString partnerIp;
    QString partnerTel;
    QString startDate;
    QString endDate;
    QString headItems;
    QString branchItems;
    // A branch: the head office's address and telephone.
    QString headIp;
    QString headTel;
};

// The serial device of the modem ("ModemDevice" in COMM); empty when none is
// set or the device does not exist.
QString ModemDevice();
inline const QString kNoModemText = QStringLiteral("没有找到调制解调器设备，不能使用MODEM方式通讯");

// The exchange's root in the data folder (the folder the database lives below).
QString DefaultExchangeRoot();
