/*
 * Runs a fresh decoder kit for each call over the borrowed input, so no state carries over between
 * calls. identify passes identify-only arguments and copies the kit's fields and report out.
 * convert adds the half-size and thumbnail switches and sends the result to a caller's file, then
 * records the decoded size.
 */
#include "rawplugin/dcraw_image.h"

#include "rawplugin/dcraw_kit.h"
#include "rawplugin/dcraw_std.h"

#include <memory>
#include <vector>

bool DCRAWImage::identify()
{
    auto kit = std::make_unique<_DCRAW>();
    kit->fs.input = input;
    const char* arguments[] = {"dcraw", "-i", "-v", kDCRAWInputName};
    if (kit->main(4, arguments) != 0)
        return false;
    make = QString::fromLatin1(kit->make);
    model = QString::fromLatin1(kit->model);
    // Only the low 16 bits of the kit's sizes are kept.
    width = kit->width & 0xFFFF;
    height = kit->height & 0xFFFF;
    output = QString::fromLatin1(kit->fs.standard_output->text);
    if (kit->thumb_offset != 0 && kit->thumb_length != 0) {
        if (kit->thumb_is_jpeg) {
            thumbnail_format = QStringLiteral("jpeg");
            // Offset and size are handed out only when a JPEG really starts there.
            if (input && input->open()) {
                unsigned char marker[2] = {0, 0};
                if (input->seek(kit->thumb_offset, DCRAWFileInterface::FromStart)
                    && input->read(marker, 2) == 2 && marker[0] == 0xFF && marker[1] == 0xD8) {
                    thumbnail_offset = kit->thumb_offset;
                    thumbnail_size = kit->thumb_length;
                }
                input->close();
            }
        } else {
            thumbnail_format = QStringLiteral("raw");
        }
        // Thumbnail sizes are kept for both JPEG and raw thumbnails.
        thumbnail_width = kit->thumb_width;
        thumbnail_height = kit->thumb_height;
    }
    return true;
}

bool DCRAWImage::convert(DCRAWFileInterface* output_file, int target_width, int target_height, int image)
{
    auto kit = std::make_unique<_DCRAW>();
    kit->fs.input = input;
    kit->fs.output = output_file;
    kit->target_width = target_width;
    kit->target_height = target_height;
    std::vector<const char*> arguments{"dcraw"};
    // Half size ("-h") is used only when both targets are given; a single -1 decodes at full size.
    if (target_width != -1 && target_height != -1)
        arguments.push_back("-h");
    // Any value other than 1 decodes the picture.
    if (image == 1)
        arguments.push_back("-e");
    arguments.push_back(kDCRAWInputName);
    if (kit->main(int(arguments.size()), arguments.data()) != 0)
        return false;
    // A decoded width of 1539 becomes 1536.
    width = kit->output_width & ~7;
    height = kit->output_height;
    return true;
}
