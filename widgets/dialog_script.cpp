/*
 * Holds one process-wide script in a function-local static: FIFO queues of box and file answers,
 * plus records of the boxes and file requests seen. Tests fill the queues between start() and
 * stop(), and each of those replaces the whole script with an empty one. Boxes and dialogs call
 * take_box_answer or take_file_answer, which record the request first and then pop the oldest
 * answer, if one is queued. run_scripted_box runs a real QMessageBox and delivers the answer from
 * inside the box's own event loop.
 */
#include "widgets/dialog_script.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QtDebug>

#include <deque>

namespace {

struct Script {
    bool active = false;
    std::deque<DialogScript::BoxAnswer> box_answers;
    std::deque<DialogScript::FileAnswer> file_answers;
    QList<DialogScript::Box> boxes;
    QList<DialogScript::FileRequest> file_requests;
};

Script& script()
{
    static Script instance;
    return instance;
}

} // namespace

void DialogScript::start()
{
    // A fresh Script drops any answers and records left over from an earlier run.
    script() = Script();
    script().active = true;
}

void DialogScript::stop()
{
    script() = Script();
}

bool DialogScript::active()
{
    return script().active;
}

void DialogScript::answer_box(QMessageBox::StandardButton button)
{
    answer_box([button](QMessageBox&) { return button; });
}

void DialogScript::answer_box(BoxAnswer answer)
{
    script().box_answers.push_back(std::move(answer));
}

void DialogScript::answer_box_with_key(Qt::Key key)
{
    answer_box([key](QMessageBox& box) {
        QWidget* target = box.focusWidget() ? box.focusWidget() : &box;
        // The box being answered is the last one recorded, because take_box_answer appends it
        // before handing out this answer.
        if (auto* button = qobject_cast<QAbstractButton*>(target); button && !script().boxes.isEmpty())
            script().boxes.last().key_button = box.standardButton(button);
        // The key press may close and destroy the box, so the release and the check below run only
        // while it still exists.
        QPointer<QMessageBox> guard(&box);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        if (guard)
            QCoreApplication::sendEvent(target, &release);
        if (guard && guard->isVisible())
            qFatal("Scripted key %d left the message box open: %s", int(key), qPrintable(guard->text()));
        // The key has already answered; NoButton keeps run_scripted_box from clicking.
        return QMessageBox::NoButton;
    });
}

void DialogScript::answer_file(const QString& path, const QString& selected_filter)
{
    script().file_answers.push_back({path, selected_filter});
}

QList<DialogScript::Box> DialogScript::boxes()
{
    return script().boxes;
}

QList<DialogScript::FileRequest> DialogScript::file_requests()
{
    return script().file_requests;
}

int DialogScript::pending_box_answers()
{
    return static_cast<int>(script().box_answers.size());
}

int DialogScript::pending_file_answers()
{
    return static_cast<int>(script().file_answers.size());
}

std::optional<DialogScript::BoxAnswer> DialogScript::take_box_answer(const Box& box)
{
    Script& s = script();
    // Recorded even when no answer is queued, so boxes() also lists an unanswered box.
    s.boxes.append(box);
    if (s.box_answers.empty())
        return std::nullopt;
    BoxAnswer answer = std::move(s.box_answers.front());
    s.box_answers.pop_front();
    return answer;
}

std::optional<DialogScript::FileAnswer> DialogScript::take_file_answer(const FileRequest& request)
{
    Script& s = script();
    s.file_requests.append(request);
    if (s.file_answers.empty())
        return std::nullopt;
    FileAnswer answer = s.file_answers.front();
    s.file_answers.pop_front();
    return answer;
}

DialogScript::Box DialogScript::describe(const QMessageBox& box)
{
    Box record;
    record.icon = box.icon();
    record.title = box.windowTitle();
    record.text = box.text();
    record.informative_text = box.informativeText();
    record.buttons = box.standardButtons();
    for (QAbstractButton* button : box.buttons())
        record.button_texts.append(button->text());
    // standardButton gives NoButton for a button that is not a standard one.
    if (auto* button = box.defaultButton())
        record.default_button = box.standardButton(button);
    if (auto* button = box.escapeButton())
        record.escape_button = box.standardButton(button);
    return record;
}

void run_scripted_box(QMessageBox& box, bool fatal)
{
    DialogScript::Box record = DialogScript::describe(box);
    record.fatal = fatal;
    std::optional<DialogScript::BoxAnswer> answer = DialogScript::take_box_answer(record);
    if (!answer) {
        // A fatal box with no answer is recorded but never shown.
        if (fatal)
            return;
        qFatal("Unanswered message box: %s", qPrintable(record.text));
    }
    // Answered once the box's own loop runs, as a person would.
    QPointer<QMessageBox> guard(&box);
    // A zero-delay timer fires only once exec below is running its loop; with the box as the
    // context object, the call is dropped if the box is destroyed first.
    QTimer::singleShot(0, &box, [guard, answer = std::move(*answer)] {
        if (!guard)
            return;
        const QMessageBox::StandardButton button = answer(*guard);
        // The answer itself may destroy the box, so the guard is checked again.
        if (!guard || button == QMessageBox::NoButton)
            return;
        QAbstractButton* pressed = guard->button(button);
        if (!pressed)
            qFatal("Scripted answer %d is not a button of the box: %s", int(button), qPrintable(guard->text()));
        pressed->click();
    });
    box.exec();
}
