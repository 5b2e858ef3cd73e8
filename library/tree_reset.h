#pragma once
// Tells the models over the recovered tree when the library drops what they
// show (closing the drive forgets the tree's counts, ticks and thumbnails),
// so that views never read a node across the change.

#include <QObject>

class TreeResetNotifier : public QObject {
    Q_OBJECT

signals:
    void about_to_reset();
    void reset_done();
};

// The one notifier (interface thread).
TreeResetNotifier& tree_reset_notifier();
