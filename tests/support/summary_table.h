#pragma once
// Reads the test summary's table: a row by its label, the colour of its
// value cell ("none" when it has none) and the value.

#include <QRegularExpression>
#include <QString>

namespace test_support {

// The table row whose first cell is `label`, or empty.
inline QString row_of(const QString& html, const QString& label)
{
    const QRegularExpression row(
        QStringLiteral("<tr><td[^>]*><font[^>]*>%1</font></td>.*?</tr>").arg(QRegularExpression::escape(label)));
    return row.match(html).captured(0);
}

// The colour of a row's value cell ("none" without one) and its value.
inline QString colour_of(const QString& row)
{
    const QRegularExpression cell(QStringLiteral("<td align=right(?: bgcolor=\"#([0-9a-f]{6})\")?>"));
    const QRegularExpressionMatch match = cell.match(row);
    return match.hasMatch() && !match.captured(1).isEmpty() ? match.captured(1) : QStringLiteral("none");
}

inline QString value_of(const QString& row)
{
    const QRegularExpression cell(
        QStringLiteral("<td align=right[^>]*>(?:<b><font[^>]*>)?([^<]*)(?:</font></b>)?</td>"));
    return cell.match(row).captured(1);
}

} // namespace test_support
