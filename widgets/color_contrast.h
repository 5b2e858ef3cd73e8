#pragma once
// How well one colour stands out from another, and shades between two, for
// the widgets that must stay readable on the user's theme, light or dark.

#include <QColor>

// The contrast ratio of two colours (1 to 21), from their relative
// luminances; 4.5 or more reads well as text, 3 as a part of a control.
double contrast_ratio(const QColor& a, const QColor& b);

// The colour `share` (0 to 1) of the way from `from` to `to`.
QColor mixed_color(const QColor& from, const QColor& to, double share);
