/*
 * Runs the editing of one table in a grid, turning key commands into cell changes, code checks and
 * row saves through the callbacks of m_def. An edit goes through CommitCell, where
 * ValidateCodeCell either refuses it or lets SaveRow write the row. A confirmed code change passes
 * from the check to the save in m_replaced, so the two run in that order. m_stored also holds
 * proposed codes whose rows are not written yet, while m_inTable holds only codes loaded from or
 * saved to the table.
 */
#include "cls_GridArchive.h"

#include "fun_SQLPublic.h"

namespace {

const QString kTitle = QStringLiteral("提示");

} // namespace

TGridArchive::TGridArchive(TGridArchiveDef def, TPrompter prompter)
    : m_def(std::move(def)), m_prompter(std::move(prompter))
{
    // One empty row makes the cursor position (0, 0) valid before the first Refresh.
    m_rows.append(QStringList(ColumnCount()));
}

QString TGridArchive::Cell(int row, int column) const
{
    return m_rows.value(row).value(column);
}

void TGridArchive::SetCell(int row, int column, const QString &text)
{
    // A position outside the grid is ignored.
    if (row >= 0 && row < m_rows.size() && column >= 0 && column < ColumnCount())
        m_rows[row][column] = text;
    // The editor has to follow a picked value, or the next command would write its old text back
    // over the pick.
    if (row == m_row && column == m_column)
        m_editor = text;
}

void TGridArchive::SetStoredCode(int row, const QString &code)
{
    // The list grows only as far as needed; the gaps get "", which StoredCode also answers for
    // rows beyond its end.
    while (m_stored.size() <= row)
        m_stored.append(QString());
    m_stored[row] = code;
}

QString TGridArchive::FormatCode(const QString &text) const
{
    const QString code = text.trimmed();
    // With width 4, "7" becomes "0007"; "12345" is not cut, and an empty code stays empty instead
    // of turning into "0000".
    if (m_def.codeWidth > 0 && !code.isEmpty() && code.size() < m_def.codeWidth)
        return code.rightJustified(m_def.codeWidth, u'0');
    return code;
}

void TGridArchive::MoveTo(int row, int column)
{
    // The clamping relies on the grid having at least one row and one column.
    m_row = qBound(0, row, int(m_rows.size()) - 1);
    m_column = qBound(0, column, ColumnCount() - 1);
    m_editor = Cell(m_row, m_column);
}

void TGridArchive::Select(int row, int column)
{
    MoveTo(row, column);
}

void TGridArchive::Refresh(bool forgetProposal)
{
    QList<QStringList> rows = m_def.load();
    // Short rows are filled up because edits index m_rows[row][column] directly.
    for (QStringList &r : rows)
        while (r.size() < ColumnCount())
            r.append(QString());
    if (rows.isEmpty())
        rows.append(QStringList(ColumnCount()));
    m_rows = rows;
    m_stored.clear();
    m_inTable.clear();
    // An empty first code means there are no stored rows, so both code lists stay empty.
    if (!Cell(0, 0).isEmpty())
        for (const QStringList &r : std::as_const(m_rows)) {
            m_stored.append(r.value(0));
            m_inTable.insert(r.value(0).trimmed());
        }
    m_replaced.clear();
    if (forgetProposal)
        m_lastProposed.clear();
    // Runs after the rows are replaced, since it also reloads the editor's text from the new cell.
    MoveTo(0, 0);
}

void TGridArchive::Revert()
{
    // Needs the text CommitCell put into m_beforeEdit, and the cursor still on the edited cell.
    m_rows[m_row][m_column] = m_beforeEdit;
    m_editor = m_beforeEdit;
}

bool TGridArchive::ValidateCodeCell()
{
    // A replacement belongs to one edit; one left from before must not remove a row now.
    m_replaced.clear();
    if (IsCodeColumn()) {
        const QString code = FormatCode(Cell(m_row, 0));
        m_rows[m_row][0] = code;
        m_editor = code;
    }
    // An empty code is refused without a message or Revert, so the cell keeps what was typed.
    // Where no name is needed, text in another column is accepted, but SaveRow does not store it
    // yet.
    const QString code = Cell(m_row, 0).trimmed();
    // Positions take a remark before the code; such a row is not saved yet.
    if (code.isEmpty())
        return !m_def.needsName && !IsCodeColumn() && !m_editor.trimmed().isEmpty();
    // Only a code being typed: a row stored before the rule keeps its code
    // until the operator changes it.
    if (const QString refusal = IsCodeColumn() && m_def.codeRefusal ? m_def.codeRefusal(code) : QString();
        !refusal.isEmpty()) {
        m_prompter.Message(refusal, kTitle, Prompt::Icon::Information);
        Revert();
        return false;
    }
    // The comparison uses the stored codes, so a code proposed for another unsaved row is taken as
    // well. The row itself is skipped, or leaving its code unchanged would count as a duplicate.
    for (int i = 0; i < m_stored.size(); ++i) {
        if (i != m_row && m_stored.at(i) == code) {
            m_prompter.Message(m_def.codeLabel + code + m_def.duplicateEnding, kTitle,
                            Prompt::Icon::Information);
            Revert();
            return false;
        }
    }
    // A row without a stored code replaces nothing, so it takes the new code without a question.
    const QString stored = StoredCode(m_row);
    if (stored.isEmpty()) {
        SetStoredCode(m_row, code);
        return true;
    }
    if (stored == code)
        return true;
    // The old code is tested, since that is the one existing stock data refers to.
    if (m_def.inUse(stored)) {
        m_prompter.Message(m_def.codeLabel + stored + QStringLiteral("已经发生业务，不能修改！"), kTitle,
                        Prompt::Icon::Information);
        Revert();
        return false;
    }
    if (m_prompter.Ask(m_def.changeQuestion.arg(stored), kTitle, Prompt::Buttons::YesNo,
                    Prompt::Answer::No) != Prompt::Answer::Yes) {
        Revert();
        return false;
    }
    // The old code is kept before its entry is overwritten. Changing "0003" to "0007" leaves
    // "0003" here and "0007" in m_stored; SaveRow then saves "0007" and removes "0003".
    m_replaced = stored;
    SetStoredCode(m_row, code);
    return true;
}

bool TGridArchive::SaveRow(int row)
{
    // Taken over and cleared at once, so that no later save of another row can remove this code.
    const QString replaced = m_replaced;
    m_replaced.clear();
    const QStringList cells = m_rows.value(row);
    const QString code = cells.value(0).trimmed();
    // Here true means that nothing failed, not that the row was stored: an incomplete row simply
    // waits.
    if (code.isEmpty() || (m_def.needsName && cells.value(1).trimmed().isEmpty()))
        return true;
    // A new row waits for its picks: a list closed without a choice stores
    // no row with the column it was to fill left empty.
    if (!m_inTable.contains(code))
        for (int column : m_def.pickedColumns)
            if (cells.value(column).trimmed().isEmpty())
                return true;
    QString failure;
    try {
        // The row under its new code and the removal of the row stored under
        // the code it replaced are one change: the old row goes only when the
        // new one was saved.
        TTransaction transaction;
        if (!m_def.save(cells))
            failure = m_def.codeLabel + code + QStringLiteral("保存失败！");
        else if (!replaced.isEmpty() && !m_def.remove(replaced))
            failure = m_def.codeLabel + replaced + QStringLiteral("删除失败！");
        // The commit needs both steps to have succeeded; after a refused write the block ends
        // without it.
        if (failure.isEmpty())
            transaction.Commit();
    } catch (const EConnectionLost &) {
        // Told by the slot guard, as everywhere: the operator repeats the action.
        throw;
    } catch (const EDatabaseError &e) {
        failure = m_def.codeLabel + code + QStringLiteral("保存失败！\n") + e.Text();
    }
    // The set changes only after the commit, so a new row whose save failed still has to wait for
    // its picks.
    if (failure.isEmpty()) {
        m_inTable.insert(code);
        if (!replaced.isEmpty())
            m_inTable.remove(replaced);
        return true;
    }
    m_prompter.Message(failure, QStringLiteral("错误"), Prompt::Icon::Error);
    return false;
}

bool TGridArchive::CommitCell(const QString &editor)
{
    // Must be read before the next line overwrites the cell, as Revert puts this text back.
    m_beforeEdit = Cell(m_row, m_column);
    m_rows[m_row][m_column] = editor;
    m_editor = editor;
    if (!ValidateCodeCell())
        return false;
    // The result is not passed on: true from CommitCell says that the code checks accepted the
    // edit, and a failed save has already shown its message.
    SaveRow(m_row);
    return true;
}

bool TGridArchive::Enter(const QString &editor)
{
    if (!CommitCell(editor))
        return false;
    // With three columns, Enter goes from column 0 to 1 to 2, then to column 0 of the next row; a
    // new row is considered only at the last cell of the last row.
    const int last = ColumnCount() - 1;
    if (m_column < last) {
        MoveTo(m_row, m_column + 1);
    } else if (m_row < m_rows.size() - 1) {
        MoveTo(m_row + 1, 0);
    } else if (!m_def.proposesCode) {
        AppendRow(QString());
        MoveTo(int(m_rows.size()) - 1, 0);
    } else {
        // An unsaved new row gets no successor: its code is still the
        // table's next one.
        const QString code = m_def.nextCode();
        if (code == m_lastProposed)
            return true;
        m_lastProposed = code;
        AppendRow(code);
        MoveTo(int(m_rows.size()) - 1, 0);
    }
    return true;
}

bool TGridArchive::Up(const QString &editor)
{
    // Without a row above, the command ends before the editor's text is taken over.
    if (m_row == 0)
        return true;
    if (!Leave(editor))
        return false;
    MoveTo(m_row - 1, m_column);
    return true;
}

bool TGridArchive::Down(const QString &editor)
{
    if (m_row >= m_rows.size() - 1)
        return true;
    if (!Leave(editor))
        return false;
    MoveTo(m_row + 1, m_column);
    return true;
}

bool TGridArchive::Right(const QString &editor, bool caretAtEnd)
{
    // The code is checked and saved even when the caret only moves inside the text; other columns
    // just take the text, and the row is saved by a later command.
    if (IsCodeColumn()) {
        if (!CommitCell(editor))
            return false;
    } else {
        SetCell(m_row, m_column, editor.trimmed());
    }
    if (caretAtEnd && m_column < ColumnCount() - 1)
        MoveTo(m_row, m_column + 1);
    return true;
}

bool TGridArchive::Left(const QString &editor, bool caretAtStart)
{
    // A code being typed is left alone, since there is no column further left to move to.
    if (!IsCodeColumn())
        SetCell(m_row, m_column, editor.trimmed());
    if (caretAtStart && m_column > 0)
        MoveTo(m_row, m_column - 1);
    return true;
}

bool TGridArchive::Leave(const QString &editor)
{
    if (IsCodeColumn())
        return CommitCell(editor.trimmed());
    SetCell(m_row, m_column, editor.trimmed());
    SaveRow(m_row);
    return true;
}

void TGridArchive::AppendRow(const QString &code)
{
    QStringList row(ColumnCount());
    row[0] = code;
    m_rows.append(row);
    // Recording the proposal lets the duplicate check see it, and lets the row's own check accept
    // it unchanged without a question.
    if (!code.isEmpty())
        SetStoredCode(int(m_rows.size()) - 1, code);
}

bool TGridArchive::Add(const QString &editor)
{
    // The row being edited is saved after the same code checks as Enter, so
    // a code typed over another row's code never overwrites that row.
    if (IsCodeColumn() && !editor.trimmed().isEmpty()) {
        if (!CommitCell(editor.trimmed()))
            return false;
    } else {
        SetCell(m_row, m_column, editor.trimmed());
        if (!IsCodeColumn())
            SaveRow(m_row);
    }
    // Read after the editor's text is in the cell, so a code just typed into the only row is not
    // overwritten by the proposal.
    const bool onlyEmptyRow = m_rows.size() == 1 && Cell(0, 0).trimmed().isEmpty();
    if (!m_def.proposesCode) {
        // A new row still without a code is the place for the next one.
        if (!Cell(int(m_rows.size()) - 1, 0).trimmed().isEmpty())
            AppendRow(QString());
        MoveTo(int(m_rows.size()) - 1, 0);
        return true;
    }
    const QString code = m_def.nextCode();
    // The same proposal again means its row is still unsaved, so no second row gets that code.
    if (code == m_lastProposed)
        return true;
    m_lastProposed = code;
    if (onlyEmptyRow) {
        m_rows[0][0] = code;
        SetStoredCode(0, code);
    } else {
        AppendRow(code);
    }
    MoveTo(int(m_rows.size()) - 1, 0);
    return true;
}

void TGridArchive::Delete()
{
    const QString code = Cell(m_row, 0).trimmed();
    if (code.isEmpty())
        return;
    if (m_prompter.Ask(m_def.deleteQuestion, kTitle, Prompt::Buttons::YesNo, Prompt::Answer::No) !=
        Prompt::Answer::Yes)
        return;
    if (m_def.inUse(code)) {
        m_prompter.Message(m_def.codeLabel + code + QStringLiteral("已经发生业务，不能删除！"), kTitle,
                        Prompt::Icon::Information);
        return;
    }
    // An operator bound to a store room that is gone would see every store
    // room's bills, or none; the binding has to go first.
    if (m_def.operatorsBound && m_def.operatorsBound(code)) {
        m_prompter.Message(m_def.codeLabel + code + QStringLiteral("已有所属操作员，不能删除！"), kTitle,
                        Prompt::Icon::Information);
        return;
    }
    // Declared outside the block so that the transaction has ended before a message waits for the
    // operator or Refresh reads the table.
    bool removed = false;
    {
        TTransaction transaction;
        removed = m_def.remove(code);
        if (removed)
            transaction.Commit();
    }
    if (!removed) {
        m_prompter.Message(m_def.codeLabel + code + QStringLiteral("删除失败！"), QStringLiteral("错误"),
                        Prompt::Icon::Error);
        return;
    }
    // With proposals on, the last one is forgotten: if nextCode gives the same code again after
    // the deletion, Add would otherwise do nothing.
    Refresh(m_def.proposesCode);
}

void TGridArchive::Close(const QString &editor)
{
    // A row left without a code has nothing to check or save.
    if (IsCodeColumn() && editor.trimmed().isEmpty())
        return;
    Leave(editor);
}
