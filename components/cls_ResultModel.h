#pragma once
// The rows of one query as the result grid shows them: read-only, sortable by
// any column, numeric columns in their display format, and a footer value per
// column (a sum or a fixed text). Column settings are kept by field name, so
// they survive running the query again.
#include "cls_ResultTable.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlRecord>
#include <QVariantList>

class TDataSet;

class TResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TFooterKind { fkNone, fkSum, fkText };

    explicit TResultModel(QObject *parent = nullptr);

    // Runs the query on DM.g_conn and shows its rows. Throws EDatabaseError;
    // the model is empty then.
    void Open(const QString &sql, const QVariantList &params = {});
    void SetRows(const TDataSet &dataSet);
    // Shows rows fetched elsewhere (a query run off the GUI thread).
    void SetTable(TResultTable table);
    const TResultTable &Table() const { return m_table; }
    // Adds rows of the same columns at the end (the rest of a result shown early).
    void AppendTable(const TResultTable &table);
    // Hands the rows over and shows none.
    TResultTable TakeTable();
    void Close();

    int FieldIndex(const QString &field) const; // -1 when there is none
    QString FieldName(int column) const;
    bool IsNumeric(int column) const;

    void SetTitle(const QString &field, const QString &title);
    QString Title(int column) const;
    // "0.00": fixed decimals, as many as zeros after the point.
    void SetDisplayFormat(const QString &field, const QString &format);
    QString DisplayFormat(int column) const;

    // Sorts a text column of bill numbers in bill-number order (CompareBillNo:
    // "100" after "99"); other text columns sort as text, so that codes keep
    // their level order.
    void SetSortAsBillNo(const QString &field, bool on = true);

    void SetFooterSum(const QString &field, bool on = true);
    // Rows whose field holds this value count in no sum (deleted bill lines).
    void SetSumSkip(const QString &field, const QString &value);
    void SetFooterText(const QString &field, const QString &text);
    void ClearFooter(const QString &field);
    TFooterKind FooterKind(int column) const;
    QString FooterText(int column) const;
    Qt::Alignment FooterAlignment(int column) const;
    double Sum(int column) const;

    // The longest display text of a column in GB bytes, from its distinct
    // texts or its extreme numbers, without walking every row.
    int LongestTextBytes(int column) const;
    // The display texts the widest of a column is among: the distinct texts
    // of a text column; the smallest and largest number of a number column in
    // its fixed decimals, or without them the longest of its numbers as shown.
    QStringList WidthCandidates(int column) const;

    // By displayed row (after sorting).
    QVariant Value(int row, int column) const;
    QString DisplayText(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // A column below 0 returns to the order of the query.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

Q_SIGNALS:
    void footersChanged();

private:
    struct TColumnSetting
    {
        QString title;
        QString format;
        TFooterKind footer = fkNone;
        QString footerText;
        bool billNoSort = false;
    };
    const TColumnSetting *Setting(int column) const;
    QString Format(int column, const QVariant &value) const;
    void Load(TResultTable table);
    void ColumnChanged(const QString &field);

    TResultTable m_table;
    QList<int> m_order; // displayed row -> row of the query
    QString m_sumSkipField;
    QString m_sumSkipValue;
    // Column -> its sum, until the rows or the rows skipped change: a footer
    // is read on every paint and every fit of the columns.
    mutable QHash<int, double> m_sums;
    QHash<QString, TColumnSetting> m_settings; // by lower-case field name
};
