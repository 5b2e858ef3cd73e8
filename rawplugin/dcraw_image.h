#pragma once
// Front end of the raw decoder: each call runs a fresh decoder over `input`,
// either to identify the file or to convert it into `output`.

#include <QString>

class DCRAWFileInterface;

class DCRAWImage
{
public:
    explicit DCRAWImage(DCRAWFileInterface* input) : input(input) {}

    // Keeps maker, model, size, thumbnail data and the decoder's report.
    bool identify();
    // image 0 is the picture, 1 the embedded thumbnail; width and height -1
    // decode at full size, anything else at half size shrunk to that target.
    // On success width becomes the decoded width rounded down to a multiple
    // of 8 and height the decoded height.
    bool convert(DCRAWFileInterface* output, int width, int height, int image);

    DCRAWFileInterface* input;
    QString make;
    QString model;
    QString thumbnail_format;
    QString output;
    int width = -1;
    int height = -1;
    int thumbnail_width = 0;
    int thumbnail_height = 0;
    qint64 thumbnail_offset = -1;
    qint64 thumbnail_size = 0;
};
