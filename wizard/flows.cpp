#include "wizard/flows.h"

#include "widgets/message_boxes.h"

#include <QCoreApplication>

namespace {

// The tasks' pages are still to come; the user is told so.
void not_available_yet()
{
    information_box(QCoreApplication::translate("TidewhistleForm", "This task is not available yet."),
                    QCoreApplication::translate("TidewhistleForm", "A later version of Tidewhistle will offer it."));
}

} // namespace

void image_wizard(QStackedWidget*)
{
    not_available_yet();
}

void tool_wizard(QStackedWidget*)
{
    not_available_yet();
}
