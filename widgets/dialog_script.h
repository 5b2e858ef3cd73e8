#pragma once
// Scripted answers for message boxes, the fatal box and the file dialogs, so
// that tests drive the interface without a person.
//
// While a script runs, a message box is really built and run (its loop, the
// paused workers, an exit() that ends it at once all behave as for a user)
// and the next answer of the queue is given as soon as its loop runs. A file
// dialog is not shown: the next file answer is returned. A box or dialog
// that finds its queue empty ends the program with a fatal message naming
// it, so a test fails at once instead of waiting for a person. A fatal box
// with no answer queued is recorded and not shown, as the program is ending.

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DialogScript {
public:
    struct Box {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        QString informative_text;
        QMessageBox::StandardButtons buttons;
        // The texts of its buttons, in the box's order.
        QStringList button_texts;
        QMessageBox::StandardButton default_button = QMessageBox::NoButton;
        QMessageBox::StandardButton escape_button = QMessageBox::NoButton;
        // The button a key queued with answer_box_with_key was pressed on.
        QMessageBox::StandardButton key_button = QMessageBox::NoButton;
        bool fatal = false;
    };
    enum class FileKind { Open, Save, Folder };
    struct FileRequest {
        FileKind kind = FileKind::Open;
        QString caption;
        QString folder;
        QString filter;
    };
    struct FileAnswer {
        QString path; // empty: the user cancelled
        QString selected_filter;
    };
    // Runs while the box is open and returns the button to press; NoButton
    // presses none (for an answer that ends the box itself, e.g. by exit()).
    using BoxAnswer = std::function<QMessageBox::StandardButton(QMessageBox& box)>;

    // Starts a script: empty queues and records. Stop ends it.
    static void start();
    static void stop();
    static bool active();

    static void answer_box(QMessageBox::StandardButton button);
    static void answer_box(BoxAnswer answer);
    // Answers the next box with `key` pressed and released on the widget
    // that has the box's focus, as a person at the keyboard would (Return
    // presses the focused, default button). A key that leaves the box open
    // ends the program, as an unanswered box does.
    static void answer_box_with_key(Qt::Key key);
    static void answer_file(const QString& path, const QString& selected_filter = {});

    // What was shown or asked since start, oldest first.
    static QList<Box> boxes();
    static QList<FileRequest> file_requests();
    // Answers queued and not used yet.
    static int pending_box_answers();
    static int pending_file_answers();

    // For the boxes and dialogs themselves: records the request and takes
    // the next answer; nothing when the queue is empty.
    static std::optional<BoxAnswer> take_box_answer(const Box& box);
    static std::optional<FileAnswer> take_file_answer(const FileRequest& request);

    // Fills the record of a box from the box itself.
    static Box describe(const QMessageBox& box);
};

// Runs the box with the script's next answer, or ends the program when
// there is none.
void run_scripted_box(QMessageBox& box, bool fatal);
