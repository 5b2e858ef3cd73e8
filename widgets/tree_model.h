#pragma once
// The recovered tree as an item model: the drive as the single top row, the
// folders and files below it, each with its name, icon, tick mark and
// thumbnail. Ticks stay consistent between folders and their contents, and
// the library's count of ticked files with them. Everything lives in the
// tree and the library; the model keeps nothing of its own.
//
// Workers change ticks and the hidden flag of files (a picture that failed
// to render); those changes reach the model as the queued file_thumbnailed
// signal, never by reading worker state behind the views' back. Closing the
// drive resets the model.

#include "library/thumbnail_cache.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QString>

class QAbstractItemView;
class dir_t;

class VTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Column { FileColumn = 0, ThumbnailColumn = 1 };

    // The view (may be null) becomes the parent and shows the model.
    explicit VTreeModel(QAbstractItemView* view = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QModelIndex drive_dir() const;
    // The folder of files found by their signature; invalid when none.
    QModelIndex recovery_dir() const;
    bool is_file(const QModelIndex& index) const;
    bool is_folder(const QModelIndex& index) const;
    bool is_hidden(const QModelIndex& index) const;
    QImage thumbnail(const QModelIndex& index) const;
    VThumbnailType thumbtype(const QModelIndex& index) const;
    // The "tidewhistle:" tree path of the entry, and back.
    QString tw_path(const QModelIndex& index) const;
    QModelIndex index(const QString& path) const;

    void set_checked(const QModelIndex& index, bool ticked);
    void update_children_checked(const QModelIndex& index);
    void update_parents_checked(const QModelIndex& index);
    // Ticks or unticks the whole tree (hidden files stay unticked).
    void check_all(bool ticked);

public slots:
    // A thumbnail was made (or failed) for the entry that the path names.
    void file_thumbnailed(QString file_arg, QImage thumbnail);

private:
    static dir_t* node(const QModelIndex& index);
    QModelIndex index_of(const dir_t* node, int column = FileColumn) const;
};
