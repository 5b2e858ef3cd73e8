#include "widgets/about_box.h"

#include "widgets/executable_settings.h"
#include "widgets/message_boxes.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {
QString extra_copyright;
QPointer<AboutBox> about_box;
QPointer<QMenuBar> about_menu_bar;
} // namespace

AboutBox::AboutBox(QWidget* parent, const QIcon& icon)
    : QMessageBox(QMessageBox::NoIcon, ExecutableSettings().application(), text(), QMessageBox::NoButton, parent,
                  Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setTextFormat(Qt::RichText);
    setStandardButtons(QMessageBox::Ok);
    name_standard_buttons(*this);
    // actualSize gives the icon's own size when that is no larger than 64 by 64, and the pixmap is
    // rendered at the screen's pixel ratio.
    setIconPixmap(icon.pixmap(icon.actualSize(QSize(64, 64)), devicePixelRatioF()));
    setObjectName(QStringLiteral("aboutBox"));
}

QString AboutBox::version_and_build()
{
    const ExecutableSettings settings;
    return tr("%1 (Build %2)", "the version, then the build number").arg(settings.version(), settings.build());
}

QString AboutBox::all_copyright(bool html)
{
    return QStringLiteral("%1%2.%3%4.")
        .arg(ExecutableSettings().copyright(),
             extra_copyright.isEmpty() ? QString() : QStringLiteral(" - ") + extra_copyright,
             html ? QStringLiteral("<br>") : QStringLiteral(" "), tr("All rights reserved"));
}

QString AboutBox::text()
{
    // The name heads the box: window managers may show no title.
    return QStringLiteral("<h3>%1</h3><small>%2<br><br>%3</small>")
        .arg(ExecutableSettings().application().toHtmlEscaped(), tr("Version %1").arg(version_and_build()),
             all_copyright(true));
}

void AboutBox::initialize(QWidget* parent, const QIcon& icon, const QString& extra)
{
    // Set before the box is made, because the constructor reads it through text() and
    // all_copyright.
    extra_copyright = extra;
    about_box = new AboutBox(parent, icon);
    auto* bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("menuBar"));
    QMenu* menu = bar->addMenu(tr("&Help"));
    auto* action = new QAction(about_menu_text(), parent);
    action->setObjectName(QStringLiteral("aboutAction"));
    action->setMenuRole(QAction::AboutRole);
    QObject::connect(action, &QAction::triggered, about_box.data(), &QDialog::exec);
    menu->addAction(action);
    // Without a layout the bar is still made and kept, but it is placed nowhere.
    if (parent->layout())
        parent->layout()->setMenuBar(bar);
    about_menu_bar = bar;
}

AboutBox* AboutBox::box()
{
    return about_box;
}

QMenuBar* AboutBox::menu_bar()
{
    return about_menu_bar;
}

QString about_menu_text()
{
    // With a letter of its own, as every item of an open menu has.
    QString name = ExecutableSettings().application();
    // A lone & would mark the next letter as a shortcut; doubled, it shows as itself.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QCoreApplication::translate("AboutBox", "&About %1", "the item of the Help menu: About Tidewhistle")
        .arg(name);
}
