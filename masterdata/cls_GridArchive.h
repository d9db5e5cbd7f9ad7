#pragma once
// The grid-edited archives (store rooms, positions, keepers, stock-in and
// stock-out types): one archive table shown in a grid, one grid row per
// table row, each row saved as the operator leaves it. This controller holds
// the grid's rows, the code under which each row is stored, and the cursor,
// and carries out the operator's commands; the windows map keys to commands
// and draw what it holds. An archive is a description (TGridArchiveDef):
// its columns, its code format, its texts and its access to the table.
//
// Messages and questions go through the prompt unit. GUI-free.
#include "fun_Prompt.h"
#include <QString>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <functional>

struct TGridArchiveDef
{
    // The grid's columns: the editor's length limit of each; column 0 is the code.
    QList<int> limits;
    // Columns whose value is picked from a list, not typed. A row not in the
    // table yet is stored only once each of them holds its pick.
    QList<int> pickedColumns;
    // Codes of digits filled with leading "0" to this width; 0: free text.
    int codeWidth = 4;
    // The program proposes the next code on Add and after the last cell.
    bool proposesCode = true;
    // A row is saved only with a code and a name (column 1); otherwise a
    // code is enough, and a row may be filled before its code is typed.
    bool needsName = true;

    // Texts: the code label ("仓库编码："), the ending of the duplicate
    // message, the code-change question (with %1 for the code) and the
    // delete question.
    QString codeLabel;
    // Why a code typed into the code column is not taken (the message);
    // empty when it is. None: every code is.
    std::function<QString(const QString &code)> codeRefusal;
    QString duplicateEnding;
    QString changeQuestion;
    QString deleteQuestion;

    // Access to the table. They throw EDatabaseError; save and remove
    // report a refused write by false.
    std::function<QList<QStringList>()> load;     // the grid rows, cells as shown
    std::function<QString()> nextCode;           // the proposal for Add
    std::function<bool(const QStringList &row)> save;
    std::function<bool(const QString &code)> remove;
    std::function<bool(const QString &code)> inUse; // stock data refers to the code
    // Operators are bound to the code (store rooms); none when unset.
    std::function<bool(const QString &code)> operatorsBound;

    // The printed list: captions, the statement and its values, the title,
    // and whether the pages carry "第<当前页号>页，共<总页号>页".
    QStringList printCaptions;
    std::function<QPair<QString, QVariantList>()> printQuery;
    QString printTitle;
    bool printPageLine = true;
};

class TGridArchive
{
public:
    // Refusals and questions go to the operator through prompter.
    TGridArchive(TGridArchiveDef def, TPrompter prompter);

    const TGridArchiveDef &Def() const { return m_def; }

    // The grid: at least one row; an empty table shows one empty row.
    const QList<QStringList> &Rows() const { return m_rows; }
    QString Cell(int row, int column) const;
    int ColumnCount() const { return int(m_def.limits.size()); }
    int Row() const { return m_row; }
    int Column() const { return m_column; }
    // What the editor over the current cell shows after a command.
    QString EditorText() const { return m_editor; }
    // The code last proposed for a new row (empty when none was).
    QString Proposal() const { return m_lastProposed; }
    // The codes under which the rows are stored ("" for a row not stored yet).
    const QStringList &StoredCodes() const { return m_stored; }

    // Loads the table into the grid; the cursor goes to (0, 0). The last
    // proposed code stays unless forgetProposal is set.
    void Refresh(bool forgetProposal = false);
    // Places the cursor (a click, or a key the window handles itself).
    void Select(int row, int column);
    // Sets a cell the operator picked from a list.
    void SetCell(int row, int column, const QString &text);

    // The keys. editor is the editor's text; they return false when the
    // code checks refused (the cell is back to its text before the edit).
    bool Enter(const QString &editor);
    bool Up(const QString &editor);
    bool Down(const QString &editor);
    bool Right(const QString &editor, bool caretAtEnd);
    bool Left(const QString &editor, bool caretAtStart);
    // The editor loses the focus.
    bool Leave(const QString &editor);
    // The commands.
    bool Add(const QString &editor);
    void Delete();
    // Before the window closes: the current row is saved after the code checks.
    void Close(const QString &editor);

private:
    bool IsCodeColumn() const { return m_column == 0; }
    QString StoredCode(int row) const { return m_stored.value(row); }
    void SetStoredCode(int row, const QString &code);
    QString FormatCode(const QString &text) const;
    // The code checks of the current row after an edit of the current cell.
    bool ValidateCodeCell();
    // Puts the editor's text into the current cell and runs the code checks
    // there; accepted: saves the row.
    bool CommitCell(const QString &editor);
    // Saves a row and removes the row stored under a code it replaced, in
    // one transaction; a failure shows a message.
    bool SaveRow(int row);
    void Revert();
    void AppendRow(const QString &code);
    void MoveTo(int row, int column);

    TGridArchiveDef m_def;
    TPrompter m_prompter;
    QList<QStringList> m_rows;
    QStringList m_stored;
    int m_row = 0;
    int m_column = 0;
    QString m_editor;
    QString m_replaced;    // the stored code a confirmed code change replaces
    QString m_beforeEdit;  // the text a refused cell returns to
    QString m_lastProposed;
    QSet<QString> m_inTable; // the codes of the rows the table holds
};
