#pragma once
// The About box with the product's name, version, build and copyright, the
// "&Help" menu that opens it, and the version and copyright lines that other
// windows show. Every text comes from the bundle settings.

#include <QMessageBox>
#include <QString>

class QIcon;
class QMenuBar;

class AboutBox : public QMessageBox {
    Q_OBJECT

public:
    AboutBox(QWidget* parent, const QIcon& icon);

    // "%1 (Build %2)".
    static QString version_and_build();
    // The copyright line and the rights notice, a line break between them
    // for rich text, a blank otherwise.
    static QString all_copyright(bool html);
    static QString text();

    // Makes the About box for `parent` and a menu bar with its item; the bar
    // goes into the parent's layout, as a window menu bar would.
    static void initialize(QWidget* parent, const QIcon& icon, const QString& extra);
    // What initialize made: the box, and the menu bar holding its item.
    static AboutBox* box();
    static QMenuBar* menu_bar();
};

// "&About" and the application's name: the Help menu's item.
QString about_menu_text();
