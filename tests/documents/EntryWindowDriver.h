#pragma once
// Drives an entry window by keys as an operator does, offscreen: typing into
// edits, Enter through lookups, saving with Ctrl+S, reopening with Ctrl+E and
// previewing with Ctrl+W, the preview closed as soon as it shows.
#include "fun_Prompt.h"
#include "gui_DialogRunner.h"
#include "gui_LinkList.h"
#include "gui_Print.h"
#include "gui_TitleGrids.h"

#include <QApplication>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QtTest>

template <class TWin> struct TEntryWindowDriver
{
    TEntryWindowDriver()
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    QLineEdit *Field(int field) { return w.FieldEdit(field); }
    QLineEdit *Editor() { return w.edtCELLS; }
    void Type(QLineEdit *edit, const QString &text)
    {
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
    }
    void Enter(QWidget *widget) { QTest::keyClick(widget, Qt::Key_Return); }
    // Types the text and presses Enter, taking the lookup's entry when its
    // list shows.
    void TypeEnter(QLineEdit *edit, const QString &text)
    {
        Type(edit, text);
        QMetaObject::invokeMethod(
            &w,
            [this] {
                for (TLinkListWidget *list : w.template findChildren<TLinkListWidget *>())
                    if (list->isVisible())
                        QTest::keyClick(list, Qt::Key_Return);
            },
            Qt::QueuedConnection);
        Enter(edit);
        QCoreApplication::processEvents();
    }
    // The tool-bar keys work in the active window; the offscreen platform
    // does not give the activation back after a box closed.
    void Activate()
    {
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    QPoint Cell() const { return {w.CurrentCol(), w.CurrentRow()}; }
    QString LastMessage() const
    {
        return Prompt::Shown().isEmpty() ? QString() : Prompt::Shown().last().text;
    }
    void Save()
    {
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        Activate();
        QTest::keyClick(Editor(), Qt::Key_S, Qt::ControlModifier);
    }
    // Ctrl+E with the bill number typed into the find dialog.
    void Reopen(const QString &billNo)
    {
        DialogRunner::QueueScript([billNo](QDialog &d) {
            d.findChild<QLineEdit *>()->setText(billNo);
            d.accept();
        });
        Activate();
        QTest::keyClick(Editor(), Qt::Key_E, Qt::ControlModifier);
    }
    // Ctrl+W: saved, then previewed; the pages the preview showed (-1 when
    // none showed).
    int Preview()
    {
        int pages = -1;
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget *d = QApplication::activeModalWidget();
            if (!d || d->objectName() != PrintLayer::kPreviewDialogName)
                return;
            if (auto *view = d->findChild<QPrintPreviewWidget *>())
                pages = view->pageCount();
            d->close();
            closer.stop();
        });
        closer.start();
        Prompt::QueueAnswer(Prompt::Answer::Yes);
        Activate();
        QTest::keyClick(Editor(), Qt::Key_W, Qt::ControlModifier);
        return pages;
    }

    TWin w;
};
