/*
 * Reads and writes what an exchange runs on: settings in the registry key COMM, ticked items in an
 * ini file, partner rows in the database, and the fixed-width record that goes with a package. An
 * item list is one string in which each item ends with ";": ReadCommItems builds it,
 * IsItemListOfKind checks it and SplitItemList takes it apart. The record is written by PutField
 * and read by GetField over the same table of offsets, so both sides agree on the layout. The
 * folder methods all work below one root, and Unpack empties its target before it hands over to
 * UnpackPackage. Settings are read anew at each call, so a change counts from the next one.
 */
#include "cls_Com.h"

#include "DataTransferUnit.h"
#include "GbText.h"
#include "Registry.h"
#include "WorkFolder.h"
#include "fun_SQLPublic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>

namespace {

// Joined with an item it names the ini section, so the tick of clrk is read from
// "chbox_clrk/Checked".
const QString kItemSection = QStringLiteral("chbox_");

// The fixed fields of Setup.Cfg: offset and width.
struct TField
{
    // Both numbers count bytes of GB18030, not characters.
    int offset;
    int width;
};
// The fields lie back to back: each offset is the one before plus its width (16 + 15 = 31, 31 + 20
// = 51, 51 + 200 = 251), and the last ends at 251 + 200 = 451, which is kSetupCfgSize. A changed
// width shifts all fields after it and makes records unreadable to a peer that keeps the old
// layout.
constexpr TField kStart{0, 8}, kEnd{8, 8}, kCode{16, 15}, kName{31, 20}, kBranch{51, 200},
    kHead{251, 200};

// The record must already have its full size and be filled with zeros, as EncodeSetupCfg prepares
// it; the padding is simply what is left untouched.
void PutField(QByteArray &record, TField field, const QString &value)
{
    const QByteArray bytes = GbPrefix(value, field.width);
    // Replaces exactly as many bytes as it puts in, so the record keeps its length and later
    // fields stay at their offsets.
    record.replace(field.offset, bytes.size(), bytes);
}

QString GetField(const QByteArray &record, TField field)
{
    QByteArray bytes = record.mid(field.offset, field.width);
    // A value that fills its whole width has no zero after it; indexOf then gives -1 and the full
    // width counts.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return FromGb18030(bytes);
}

bool IsEightDigits(const QString &text)
{
    if (text.size() != 8)
        return false;
    // Compares with the ASCII digits, because QChar::isDigit would also accept the digits of other
    // scripts.
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A whole number from 1 to most; fallback when it is not set or out of range.
int NumberSetting(const QString &name, int fallback, int most)
{
    bool ok = false;
    // Text that is no number, or one too large for an int, leaves ok false. Zero and values above
    // most also give the fallback here, whereas DialogueMinutes goes to the nearer bound.
    const int value = Registry::ReadString(kCommKey, name).trimmed().toInt(&ok);
    return ok && value > 0 && value <= most ? value : fallback;
}

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

// Rewrites the text one code point at a time, so "a", a line feed and "b" become "a b", and a
// carriage return with a line feed becomes two blanks.
QString PrintableLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    // Combining marks after the character they sit on: a stack of them is
    // drawn far above or below its line, over the lines around it.
    int marks = 0;
    for (qsizetype i = 0; i < text.size();) {
        // Whole code points: a character beyond the first plane is two units.
        const QChar c = text.at(i);
        // A high surrogate without its partner stays a single unit, falls under Other_Surrogate
        // below and becomes a blank.
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const qsizetype n = pair ? 2 : 1;
        const char32_t code = pair ? QChar::surrogateToUcs4(c, text.at(i + 1)) : c.unicode();
        const QChar::Category category = QChar::category(code);
        const bool mark = category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
                          category == QChar::Mark_Enclosing;
        // Anything but a mark starts the count again. A letter with five marks keeps the first
        // three and loses the fourth and fifth.
        marks = mark ? marks + 1 : 0;
        if (marks > kMaxCombiningMarks) {
            // The loop header does not advance i, so this branch must do it before it continues or
            // the loop would never end.
            i += n;
            continue;
        }
        switch (category) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            line += u' ';
            break;
        default:
            line += text.mid(i, n);
            break;
        }
        i += n;
    }
    return line;
}

QByteArray GbPrefix(const QString &text, int bytes)
{
    // Whole characters only: a Chinese character is never split in two.
    QByteArray out;
    for (int i = 0; i < text.size();) {
        const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        // Encoded singly because a character takes one, two or four bytes in GB18030, and only the
        // encoded size tells whether it still fits.
        const QByteArray one = ToGb18030(text.mid(i, n));
        // Stops at the first character that does not fit, even if a shorter one follows, so the
        // result is a true start of the text. With a limit of 5, three characters of two bytes
        // each give 4 bytes, since the third would make 6.
        if (out.size() + one.size() > bytes)
            break;
        out += one;
        i += n;
    }
    return out;
}

const QStringList &ItemsOfKind(int kind)
{
    // Built once and kept, so the returned reference stays valid. The order here is also the order
    // of the items in the list ReadCommItems makes.
    static const QStringList head{"clda", "gysda", "bmda", "ckda", "cwda", "clyda"};
    static const QStringList branch{"clrhj", "clyhj", "clrk", "clck", "clsy"};
    return kind == kHeadItems ? head : branch;
}

QStringList SplitItemList(const QString &list)
{
    return list.split(u';', Qt::SkipEmptyParts);
}

bool IsItemListOfKind(const QString &list, int kind)
{
    // The closing ";" is required: "clda;gysda;" passes for the head office's kind, "clda;gysda"
    // does not. An empty list passes for either kind.
    if (!list.isEmpty() && !list.endsWith(u';'))
        return false;
    for (const QString &item : SplitItemList(list))
        if (!ItemsOfKind(kind).contains(item, Qt::CaseInsensitive))
            return false;
    return true;
}

bool IsCommItemChecked(const QString &iniPath, const QString &item)
{
    if (!QFileInfo::exists(iniPath))
        return false;
    QSettings ini(iniPath, QSettings::IniFormat);
    return ini.value(kItemSection + item + QStringLiteral("/Checked"), false).toBool();
}

QString ReadCommItems(const QString &iniPath, int kind)
{
    QString list;
    for (const QString &item : ItemsOfKind(kind))
        if (IsCommItemChecked(iniPath, item))
            list += item + u';';
    return list;
}

bool WriteCommItem(const QString &iniPath, const QString &item, bool checked)
{
    // The settings are saved over the file and keep its permissions.
    Registry::MakePrivateFile(iniPath);
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(kItemSection + item);
    // Four of the branch's items get 1; clsy and the head office's items get 0.
    const bool lines = QStringList{"clrhj", "clyhj", "clrk", "clck"}.contains(item);
    ini.setValue(QStringLiteral("HB"), lines ? 1 : 0);
    ini.setValue(QStringLiteral("TableName"), item);
    ini.setValue(QStringLiteral("Checked"), checked);
    ini.endGroup();
    // Writes now, so that the status below covers the write; left to the destructor, a failure
    // would come after the result was given.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

TLsdRecords LoadPartners(const QString &excludedCode)
{
    TLsdRecords partners;
    // The table name is put into the text because a placeholder can stand only for a value, not
    // for a table.
    QString sql = QStringLiteral("SELECT f_ckbm, f_ckmc, f_fzr, f_dh, f_ip FROM %1")
                      .arg(CurTable(QStringLiteral("ckda")));
    QVariantList params;
    if (!excludedCode.isEmpty()) {
        // The code is a parameter of the pattern, its wildcards taken literally.
        sql += QStringLiteral(" WHERE f_ckbm NOT LIKE ? ESCAPE '!'");
        QString code = excludedCode;
        // The escape character is doubled first; done later, it would double the "!" just put
        // before "%" and "_". The code A_1 gives the pattern %A!_1%, which matches only a real
        // underscore.
        code.replace(u'!', QStringLiteral("!!")).replace(u'%', QStringLiteral("!%")).replace(u'_', QStringLiteral("!_"));
        params << u'%' + code + u'%';
    }
    // The order also decides which partner comes first, and the exchange window preselects that
    // one.
    sql += QStringLiteral(" ORDER BY f_ckbm");
    QSqlQuery q = ExecSql(sql, params);
    while (q.next())
        partners.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                            q.value(2).toString().trimmed(), q.value(3).toString().trimmed(),
                            q.value(4).toString().trimmed(), false});
    return partners;
}

bool FindPartner(const QString &code, TLsdRecord &partner)
{
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_ckbm, f_ckmc, f_fzr, f_dh, f_ip FROM %1 WHERE f_ckbm = ?")
                              .arg(CurTable(QStringLiteral("ckda"))),
                          {code});
    // Without a row the caller's partner stays as it was. The values below follow the order of the
    // SELECT and of the members of TLsdRecord, so all three must change together.
    if (!q.next())
        return false;
    partner = {q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
               q.value(2).toString().trimmed(), q.value(3).toString().trimmed(),
               q.value(4).toString().trimmed(), false};
    return true;
}

QString ReadCommValue(const QString &name)
{
    Registry::CreateKey(kCommKey);
    // Reading has a side effect: a value that does not exist yet is created empty, so that it can
    // be found and filled in.
    if (!Registry::ValueExists(kCommKey, name))
        Registry::WriteString(kCommKey, name, QString());
    return Registry::ReadString(kCommKey, name).trimmed();
}

bool WriteCommValue(const QString &name, const QString &value)
{
    Registry::CreateKey(kCommKey);
    return Registry::WriteString(kCommKey, name, value);
}

int ControlPort()
{
    return NumberSetting(QStringLiteral("ControlPort"), 6311, 65535);
}

int FilePort()
{
    return NumberSetting(QStringLiteral("FilePort"), 6001, 65535);
}

qint64 UnpackedPackageBytes()
{
    // Widened before it is multiplied: the default of 2048 MiB is 2147483648 bytes, one more than
    // a 32-bit int holds.
    return qint64(NumberSetting(QStringLiteral("UnpackedMegabytes"), 2048, 1024 * 1024)) * 1024 * 1024;
}

int SlowestRate()
{
    return NumberSetting(QStringLiteral("SlowestRate"), 128, 1024 * 1024 * 1024);
}

int DialogueMinutes(QString *why)
{
    // The upper bound comes to 43200 minutes.
    constexpr int kDefault = 360, kMost = 30 * 24 * 60;
    const QString text = Registry::ReadString(kCommKey, QStringLiteral("DialogueMinutes")).trimmed();
    // An unset value is no mistake, so the default holds and why is left alone.
    if (text.isEmpty())
        return kDefault;
    // A whole number out of range means the bound nearest to it; anything
    // else means nothing, so the default holds. Either way the log says so.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    int minutes = kDefault;
    QString reason;
    if (!whole.match(text).hasMatch()) {
        reason = QStringLiteral("不是整数");
    } else {
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        // The pattern has already matched, so toLongLong fails only when the number is too large
        // for it, and then the sign tells which bound is meant. "0" gives 1, "50000" gives 43200,
        // and a minus sign before thirty digits gives 1.
        const bool below = ok ? value < 1 : text.startsWith(u'-');
        const bool above = ok ? value > kMost : !below;
        minutes = below ? 1 : above ? kMost : int(value);
        if (below || above)
            reason = QStringLiteral("不在1到%1之间").arg(kMost);
    }
    // Written only when there is something to report, so the caller passes an empty text and
    // checks whether it is still empty.
    if (why && !reason.isEmpty())
        *why = QStringLiteral("通讯时限DialogueMinutes的设置“%1”%2，按%3分钟计")
                   .arg(text.left(40), reason)
                   .arg(minutes);
    return minutes;
}

QByteArray EncodeSetupCfg(const TSetupCfg &cfg)
{
    QByteArray record(kSetupCfgSize, '\0');
    PutField(record, kStart, cfg.startDate);
    PutField(record, kEnd, cfg.endDate);
    PutField(record, kCode, cfg.partnerCode);
    PutField(record, kName, cfg.partnerName);
    PutField(record, kBranch, cfg.branchItems);
    PutField(record, kHead, cfg.headItems);
    return record;
}

bool DecodeSetupCfg(const QByteArray &bytes, TSetupCfg &cfg)
{
    // Tested before any field is taken, so cfg is untouched on failure. Only the length is checked
    // here; the dates need IsDateRange and the lists IsItemListOfKind.
    if (bytes.size() != kSetupCfgSize)
        return false;
    cfg.startDate = GetField(bytes, kStart);
    cfg.endDate = GetField(bytes, kEnd);
    cfg.partnerCode = GetField(bytes, kCode);
    cfg.partnerName = GetField(bytes, kName);
    cfg.branchItems = GetField(bytes, kBranch);
    cfg.headItems = GetField(bytes, kHead);
    return true;
}

bool WriteSetupCfg(const QString &path, const TSetupCfg &cfg)
{
    QSaveFile file(path);
    // Private before a byte is in it; the rename keeps that.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly))
        return false;
    // The result need not be tested here: QSaveFile remembers a failed write, and commit then
    // returns false and leaves the old file in place.
    file.write(EncodeSetupCfg(cfg));
    return file.commit();
}

bool WriteIdentityFile(const QString &path, const QString &unitCode)
{
    // Made anew, so an older one left open to others goes with its mode.
    QFile::remove(path);
    QFile file(path);
    const QByteArray text = ('@' + unitCode + '@' + '\n').toUtf8();
    // NewOnly fails when something still stands at the path, so the code is never written into a
    // file with another mode. The size comparison catches a short write.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly) &&
           file.write(text) == text.size();
}

QString IdentityCode(const QByteArray &text)
{
    const QString first = QString::fromUtf8(text.left(text.indexOf('\n'))).trimmed();
    // More than two characters are needed, so "@" and "@@" claim no code, while "@017@" gives 017.
    return first.size() > 2 && first.startsWith(u'@') && first.endsWith(u'@') ? first.mid(1, first.size() - 2)
                                                                              : QString();
}

bool ReadSetupCfg(const QString &path, TSetupCfg &cfg)
{
    QFile file(path);
    // The size is compared before reading, so a file of another length is never loaded;
    // DecodeSetupCfg then checks how many bytes really came.
    if (!file.open(QIODevice::ReadOnly) || file.size() != kSetupCfgSize)
        return false;
    return DecodeSetupCfg(file.read(kSetupCfgSize), cfg);
}

bool IsDateRange(const QString &start, const QString &end)
{
    // Eight digits with the year first sort as text just as they do as dates, which is why the
    // digits are checked first. A single day is a valid range; whether the day exists in the
    // calendar is not checked.
    return IsEightDigits(start) && IsEightDigits(end) && start <= end;
}

QString GetTextField(const QString &text, QChar separator, int n)
{
    // A text without the separator gives nothing even for n = 1. With "a,b,c" and a comma, 3 gives
    // c and 4 gives an empty text.
    if (n < 1 || !text.contains(separator))
        return QString();
    const QStringList fields = text.split(separator);
    return n <= fields.size() ? fields.at(n - 1) : QString();
}

bool ClearFolder(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return false;
    dir.removeRecursively();
    return true;
}

bool TExchangeFolders::Create() const
{
    // A folder comes before the ones inside it, and the first failure ends the work.
    for (const QString &folder : {root, SendFile(), SendTables(), Receive(), RecvFile(), RecvTables(), Identity()})
        if (!MakePrivatePath(folder))
            return false;
    QFile::remove(RecvTables() + QStringLiteral("/ddd.txt"));
    return true;
}

void TExchangeFolders::RemoveTemporary() const
{
    // The root itself stays, and with it Setup.Cfg and Comm.ini. Folders already gone are passed
    // over, so a second call does no harm.
    for (const QString &folder : {RecvTables(), SendTables(), SendFile(), RecvFile(), Receive(), Identity()})
        ClearFolder(folder);
    QFile::remove(IdentityFile());
}

TFileResult TExchangeFolders::Unpack(const QString &archiveFolder, int kind, const QString &askedStart,
                                     const QString &askedEnd) const
{
    ClearFolder(RecvTables());
    return UnpackPackage(archiveFolder, RecvTables(), kind, askedStart, askedEnd);
}

TFileResult TExchangeFolders::UnpackReceived(const std::function<void(const QString &line)> &log, int kind,
                                             const QString &askedStart, const QString &askedEnd) const
{
    // The empty error text lets a caller tell a package that never came from one that was refused.
    if (!QFile::exists(ReceivedPackage()))
        return TFileResult::Fail(QString());
    // A refused package says why: a member its list does not name, a file
    // this side does not merge, a damaged archive.
    const TFileResult r = Unpack(Receive(), kind, askedStart, askedEnd);
    // An empty function is allowed as log; calling it untested would throw.
    if (!r && log)
        log(r.error);
    return r;
}

QString ModemDevice()
{
    const QString device = Registry::ReadString(kCommKey, QStringLiteral("ModemDevice")).trimmed();
    // Looked up at each call, so a device that was unplugged counts as no modem from then on.
    return !device.isEmpty() && QFileInfo::exists(device) ? device : QString();
}

QString DefaultExchangeRoot()
{
    // Taken from the current directory of the process, so the answer changes if that directory
    // does.
    return QDir::current().absoluteFilePath(QStringLiteral("database/exchange"));
}
