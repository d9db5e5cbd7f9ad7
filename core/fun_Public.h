#pragma once
// Small shared services: delimited texts, zero padding, dates, number
// formatting by the configured decimals, the program's "now", the start date
// of the current period, an operator's store room and proposed batch numbers.
#include <QDateTime>
#include <QString>

QString GetStrField(const QString &text, QChar separator, quint8 n);
int GetFieldCount(const QString &text, const QString &separator);
QString PadZero(int width, const QString &text);
QString NormalizeDate(const QString &text, const QString &separator);
QString ExtractDigits(const QString &text);

// Precision kinds of FormatByPrecision.
enum TPrecisionKind { pkQuantity = 0, pkAmount = 2, pkPrice = 11, pkTaxPrice = 12 };
QString FormatByPrecision(int kind, double value);
// The value as FormatByPrecision shows it, as a number (0 for a value that
// is not finite): equal to the shown text read back, without the text.
double RoundByPrecision(int kind, double value);

QString GetLocalComputerName();

// The program's "now": the server's clock on a database server, the local
// clock otherwise, in whole seconds. Tests may fix it with SetTestNow.
QDateTime GetServerNow();
void SetTestNow(const QDateTime &now); // an invalid value returns to the real clock

QDate GetPeriodStartDate();
QString GetOperatorStore(const QString &operatorCode);
QString GetMaxBatchNo(const QString &prefix);
// Throws EConvertError when characters 7 to 10 are not a number.
QString NextBatchNo(const QString &batchNo);

// A text that does not convert to the number asked for.
class EConvertError : public std::runtime_error
{
public:
    explicit EConvertError(const QString &text);
    QString Text() const { return m_text; }

private:
    QString m_text;
};
