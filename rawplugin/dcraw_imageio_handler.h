#pragma once
// Reads one raw file for QImageReader: image 0 is the picture (decoded at half
// size and shrunk when a scaled size is set), image 1 the embedded thumbnail.
// TIFF data the raw decoder does not know is read by Qt's TIFF plug-in.

#include <QImageIOHandler>
#include <QSize>
#include <QString>

#include <memory>

class DCRAWImage;

class DCRAWImageIOHandler : public QImageIOHandler
{
public:
    DCRAWImageIOHandler();
    ~DCRAWImageIOHandler() override;

    bool canRead() const override;
    bool read(QImage* image) override;
    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant& value) override;
    bool supportsOption(ImageOption option) const override;
    bool jumpToImage(int imageNumber) override;
    int imageCount() const override;

    void reset_dcraw() const;

private:
    QString description() const;

    mutable std::unique_ptr<DCRAWImage> image;
    mutable QSize size{-1, -1};
    QSize scaled_size{-1, -1};
    mutable int image_count = 0;
    int current_image = 0;
    QString md5;
    // canRead() has looked at the data (and set the format to "raw" or "tiff").
    mutable bool probed = false;
    // `image` holds a successful identification (not a conversion).
    mutable bool identified = false;
};
