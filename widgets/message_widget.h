#pragma once
// The log list of the pages that run work: one row per message, with the
// kind's icon, the time it arrived and its text, oldest first. It keeps the
// last 100 messages; a context menu empties it.

#include <QTableWidget>

class QIcon;
class QMenu;

class MessageWidget : public QTableWidget {
    Q_OBJECT

public:
    static constexpr int max_rows = 100;

    explicit MessageWidget(QWidget* parent = nullptr);

    // Appends a row (dropping the oldest when the list is full) and scrolls
    // to it once the event loop runs.
    void message(const QIcon& icon, const QString& text);

    QMenu* menu() const { return context_menu; }

public slots:
    void information(QString text);
    void warning(QString text);
    void critical(QString text);
    // Removes every row; the headers stay.
    void clear();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QMenu* context_menu;
    bool scroll_pending = false;
};
