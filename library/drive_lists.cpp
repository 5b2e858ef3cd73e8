/*
 * Holds one process-wide drive list source. list_drives calls it, or VDriveList::fill when it is
 * empty, and then keeps only the drives that pass the filters.
 */
#include "library/drive_lists.h"

#include <utility>

namespace {

DriveListSource& source()
{
    static DriveListSource instance;
    return instance;
}

} // namespace

void set_drive_list_source(DriveListSource replacement)
{
    source() = std::move(replacement);
}

bool drive_passes_filters(const VDrive& drive, bool ejectable_only, bool analyzable_only)
{
    // A drive of no kind never passes, and each filter excludes drives only when its flag is set.
    return drive.kind != VDrive::NoDrive && (!ejectable_only || drive.ejectable)
        && (!analyzable_only || drive.is_analyzable_fs());
}

VDriveList list_drives(bool physical, bool ejectable_only, bool analyzable_only)
{
    VDriveList all;
    if (source())
        all = source()(physical);
    else
        all.fill(physical, false, false);
    VDriveList kept;
    for (const VDrive& drive : std::as_const(all))
        if (drive_passes_filters(drive, ejectable_only, analyzable_only))
            kept.append(drive);
    return kept;
}
