/*
 * Ends the program on the library's fatal signal: the constructor connects to the library; the
 * slot terminates the sender, or LibTidewhistle::lib when none, shows the escaped message and
 * calls end_program(1).
 */
#include "app/tidewhistle_gui_ui.h"

#include "library/lib_tidewhistle.h"
#include "widgets/message_boxes.h"

#include <cstdio>
#include <cstdlib>

std::function<void(int status)> TidewhistleGuiUi::end_program = [](int status) {
    std::fflush(nullptr);
    std::_Exit(status);
};

TidewhistleGuiUi::TidewhistleGuiUi(LibTidewhistle& library) : QObject(nullptr)
{
    library.connect(*this);
}

void TidewhistleGuiUi::on_LibTidewhistle_fatal(const QString& message)
{
    if (auto* library = qobject_cast<LibTidewhistle*>(sender()))
        library->terminate();
    else if (LibTidewhistle::lib)
        LibTidewhistle::lib->terminate();
    critical_box(message.toHtmlEscaped());
    end_program(1);
}
