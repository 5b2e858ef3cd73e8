#pragma once
// The widget resource folder and the naming rule by which its images and rich
// texts decorate the children of a window, and small window helpers shared by
// every window and page.
//
// Naming rule: object.png (or .html) decorates the child named object of any
// widget decorated; Class_object.png only a child of a widget of exactly that
// class; Class_object_lang.png the same in the interface language. When
// several address one child they are applied in that order, the last winning.

#include <QDir>
#include <QPixmap>
#include <QString>

class QAbstractButton;
class QFrame;
class QLabel;
class QWidget;

// The language code of the interface: "en", the code of the installed
// translation, or empty when none could be chosen.
extern QString resource_language;

// ":/widgets", or "widgets" in the working folder with the option "-widgets".
// Its files decorate in place of the embedded ones of the same name; the
// embedded pictures decorate where it has none (or none that loads).
QDir resource_root();
void init_widgets_from_resources(QWidget* widget);
// Sets the widget's "text" property to the UTF-8 rich text of the file, with
// relative image names that exist in the resource folder made absolute.
// False when the text is empty (a missing file clears the text).
bool set_html(QWidget* widget, const QString& fileName);
// A button gets the pixmap as its icon, a label as its picture.
bool set_pixmap(QWidget* widget, const QPixmap& pixmap);
// A picture from a file; our artwork is drawn at twice its size for sharp
// high-density screens and marked so, which sets its device pixel ratio.
QPixmap resource_pixmap(const QString& path);
// The text key that marks such a picture, with the ratio as its value.
inline constexpr const char* pixel_ratio_key = "Tidewhistle-Pixel-Ratio";

// The main window: the last visible top-level widget without a parent.
QWidget* main_widget();
// Centres the widget on the screen (-1 or an unknown number: the primary one).
void center_form(QWidget* widget, int screen);
// Boxes `frame` in a sunken line and hides `other`.
void panel(QFrame* frame, QFrame* other);
// A white background with dark text, also under a dark theme.
void set_white_background(QWidget* widget);
QString small_grayed_text(const QString& text);
// Indents a label that explains a radio button or check box so that it
// stands under the button's text, not under its indicator.
void indent_under_choice(QLabel* label, const QAbstractButton* choice);
// Whether the platform lets a program place its windows (Wayland does not).
bool can_place_windows();
