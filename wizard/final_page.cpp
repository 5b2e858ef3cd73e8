#include "wizard/final_page.h"

#include "widgets/about_box.h"
#include "widgets/web_addresses.h"
#include "widgets/widget_resources.h"

FinalPage::FinalPage()
{
    Ui::FinalPage::setupUi(wizardFrame);
    disconnect_child_signals();
    set_pixmap(leftPanel, resource_pixmap(QStringLiteral(":/widgets/verticalLabel.png")));
    urlLabel->setText(product_web_page());
    copyrightLabel->setText(QStringLiteral("<small>%1</small>").arg(AboutBox::all_copyright(false).toHtmlEscaped()));
    set_final();
}

int FinalPage::exec(const QPixmap& icon, const QString& title, const QString& text, const QString& final_text)
{
    set_pixmap(iconLabel, icon);
    set_header(title, text);
    finalLabel->setText(final_text);
    return WizardPage::exec();
}
