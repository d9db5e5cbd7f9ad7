#pragma once
// Reads a PDF back with poppler's pdftotext and pdfinfo, page by page, as a
// reader copies or searches it: the text is the PDF's own text layer.
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStringList>

namespace PdfText {

inline QString Run(const QString &program, const QStringList &args, QString *error)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + QStringLiteral(": ") + p.errorString() +
                 QString::fromUtf8(p.readAllStandardError());
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page count of pdfinfo, -1 with the error kept when it fails.
inline int PageCount(const QString &pdf, QString *error)
{
    const QString info = Run(QStringLiteral("pdfinfo"), {pdf}, error);
    const auto m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of each page, in layout mode so a table row stays on one line.
inline QStringList Pages(const QString &pdf, QString *error)
{
    QString text = Run(QStringLiteral("pdftotext"),
                       {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                        pdf, QStringLiteral("-")},
                       error);
    QStringList pages = text.split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Where a word lies on a page, in millimetres from the top left corner
// (pdftotext -bbox); an empty rectangle when the word is not on the page.
inline QRectF WordBox(const QString &pdf, int page, const QString &word, QString *error)
{
    const QString html =
        Run(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")},
            error);
    const QRegularExpression re(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const double mm = 25.4 / 72.0;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(5) == word)
            return QRectF(QPointF(m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm),
                          QPointF(m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm));
    }
    return QRectF();
}

// Every word of every page with where it lies (pdftotext -bbox), one
// "page x0 y0 x1 y1 word" text each in the order pdftotext reads them.
inline QStringList Words(const QString &pdf, QString *error)
{
    const QString html =
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}, error);
    QStringList words;
    int page = 0;
    const QRegularExpression re(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
        "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        words << QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(page)
                     .arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5));
    }
    return words;
}

} // namespace PdfText
