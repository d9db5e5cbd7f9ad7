#pragma once
// The shared archive routines that talk to the operator: input checks,
// confirmations, the folder browser, the one-line input dialog and the
// placement of a grid's cell editor, the proposed code.
#include <QString>

class QAbstractItemView;
class QLineEdit;
class QWidget;

// Trimmed text empty: "输入信息不完整，请检查", focus to the edit, false.
bool CheckInputFilled(QLineEdit *edit);
// "是否保存输入的信息？"; false only for No.
bool ConfirmSave();
// A folder chosen under root (the working folder when empty): true and its
// path; false and an empty path when nothing was chosen.
bool SelectFolder(const QString &title, const QString &root, QString &path);
// A modal one-line input ("确定" / "退出", at most 255 characters, the value
// preset and selected): true and the edited value on OK, false and the value
// unchanged otherwise. The dialog's object name is "InputQueryDlg".
bool InputQueryDlg(const QString &caption, const QString &prompt, QString &value);
// A code the program proposes, shown selected in its edit so that a code
// typed there replaces it; whenever the edit takes the focus again (after
// other windows were used) with the proposal unchanged, it is selected again.
void ShowProposedCode(QLineEdit *edit, const QString &code);
// Lays the edit over the grid's cell (column, row), shows and focuses it with
// the cell's text and the caret after the last character.
void PlaceCellEditor(QAbstractItemView *grid, QLineEdit *edit, int column, int row);
