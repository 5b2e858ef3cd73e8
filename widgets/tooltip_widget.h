#pragma once
// The help strip: the help icon, a rich text and a small close button in a
// tool-tip coloured box. It shows itself when given a text and hides when
// the text is empty or its close button is pressed.

#include <QAbstractButton>
#include <QFrame>
#include <QString>

class QLabel;

class TooltipWidget : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE set_text)

public:
    // With ownLayout the strip is one row; without it the text goes below
    // the row of icon and button (the help pop-up's form).
    TooltipWidget(QWidget* parent, bool ownLayout, const QString& text);
    QString text() const;
    void set_text(const QString& text);

signals:
    void closed();

private:
    QLabel* label;
};

// A small cross that lights up while the pointer is over it.
class CloseButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit CloseButton(QWidget* parent);
    bool is_hovered() const { return hovered; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hovered = false;
};
